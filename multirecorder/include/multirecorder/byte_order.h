#pragma once
// Multi-byte fields of command blocks and replies, which MMC keeps big-endian. A field of a
// record is one of these, so no offset arithmetic reaches the logic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace multirecorder {

template <size_t N>
struct BigEndian {
  std::array<uint8_t, N> bytes{};

  constexpr BigEndian() = default;
  constexpr BigEndian(uint32_t value) { *this = value; }  // NOLINT: a field takes a number
  constexpr BigEndian& operator=(uint32_t value) {
    for (size_t i = 0; i < N; ++i) bytes[N - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    return *this;
  }
  constexpr uint32_t value() const {
    uint32_t v = 0;
    for (const auto b : bytes) v = (v << 8) | b;
    return v;
  }
};
using Be16 = BigEndian<2>;
using Be24 = BigEndian<3>;
using Be32 = BigEndian<4>;
static_assert(sizeof(Be16) == 2 && sizeof(Be24) == 3 && sizeof(Be32) == 4);

// Writes `value` big-endian into `out` (its size is the field's width).
constexpr void StoreBigEndian(std::span<uint8_t> out, uint32_t value) {
  for (size_t i = 0; i < out.size(); ++i)
    out[out.size() - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace multirecorder
