#pragma once
// Byte order of disc structures and command blocks. A field of an on-disc struct is declared
// with the type that carries its byte order (Le32, Be16, ...), so that the struct can be read
// or written as bytes and no offset arithmetic or swapping is scattered through the logic.
// The types hold bytes only: alignment 1, no padding, trivially copyable.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr uint16_t SwapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

constexpr uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

namespace core {

// An unsigned integer stored as sizeof(T) bytes in the byte order `order`.
template <typename T, std::endian order>
class EndianInt {
  static_assert(std::is_unsigned_v<T>, "an on-disc field is an unsigned integer");

 public:
  using value_type = T;

  // Trivial, so that the type stays usable in structs that are filled from bytes; write
  // `Le32 x{}` for a zero.
  EndianInt() = default;
  constexpr EndianInt(T value) { Store(value); }  // NOLINT: implicit by design

  constexpr operator T() const { return Load(); }  // NOLINT
  constexpr T value() const { return Load(); }
  constexpr EndianInt& operator=(T value) {
    Store(value);
    return *this;
  }

 private:
  static constexpr size_t kSize = sizeof(T);

  constexpr void Store(T value) {
    for (size_t i = 0; i < kSize; ++i) {
      const size_t shift = 8 * (order == std::endian::little ? i : kSize - 1 - i);
      bytes_[i] = static_cast<uint8_t>(value >> shift);
    }
  }
  constexpr T Load() const {
    T value = 0;
    for (size_t i = 0; i < kSize; ++i) {
      const size_t shift = 8 * (order == std::endian::little ? i : kSize - 1 - i);
      value = static_cast<T>(value | static_cast<T>(T{bytes_[i]} << shift));
    }
    return value;
  }

  std::array<uint8_t, kSize> bytes_;
};

}  // namespace core

using Le16 = core::EndianInt<uint16_t, std::endian::little>;
using Le32 = core::EndianInt<uint32_t, std::endian::little>;
using Le64 = core::EndianInt<uint64_t, std::endian::little>;
using Be16 = core::EndianInt<uint16_t, std::endian::big>;
using Be32 = core::EndianInt<uint32_t, std::endian::big>;
using Be64 = core::EndianInt<uint64_t, std::endian::big>;

static_assert(sizeof(Le16) == 2 && alignof(Le16) == 1 && std::is_trivially_copyable_v<Le16>);
static_assert(sizeof(Be32) == 4 && alignof(Be32) == 1 && std::is_trivially_copyable_v<Be32>);
static_assert(sizeof(Le64) == 8 && alignof(Le64) == 1 && std::is_standard_layout_v<Le64>);
