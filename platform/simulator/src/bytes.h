#pragma once
// Byte-order field types for the records of the command set, and the one bounds-checked view
// through which bytes from the host are read. MMC and SPC records are big-endian throughout.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

namespace platform::simulator {

// An unsigned big-endian field of N bytes.
template <size_t N>
struct BeField {
  uint8_t bytes[N];

  uint64_t Get() const {
    uint64_t v = 0;
    for (size_t i = 0; i < N; ++i) v = (v << 8) | bytes[i];
    return v;
  }
  void Set(uint64_t v) {
    for (size_t i = N; i-- > 0; v >>= 8) bytes[i] = static_cast<uint8_t>(v);
  }
  // A two's-complement address: CD lead-in and pre-gap addresses are negative.
  int64_t Signed() const {
    const uint64_t v = Get();
    const uint64_t sign = uint64_t{1} << (8 * N - 1);
    return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
  }
};
using Be16 = BeField<2>;
using Be24 = BeField<3>;
using Be32 = BeField<4>;
static_assert(sizeof(Be32) == 4 && sizeof(Be24) == 3);

// Reads host bytes; any read past the end throws, and the command is refused with
// INVALID FIELD IN PARAMETER LIST.
class View {
 public:
  explicit View(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }
  uint8_t operator[](size_t at) const { return slice(at, 1)[0]; }

  std::span<const uint8_t> slice(size_t at, size_t length) const {
    if (at > bytes_.size() || length > bytes_.size() - at) throw std::out_of_range("host data");
    return bytes_.subspan(at, length);
  }
  template <typename T>
  T read(size_t at) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, slice(at, sizeof(T)).data(), sizeof(T));
    return value;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// A reply under construction.
class Reply {
 public:
  template <typename T>
  void Append(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
  }
  void Append(std::span<const uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void Append(const std::vector<uint8_t>& data) { Append(std::span<const uint8_t>(data)); }
  void AppendZeros(size_t count) { bytes_.resize(bytes_.size() + count); }
  void Put(uint8_t byte) { bytes_.push_back(byte); }
  // Writes a field that was appended earlier, such as a length known only at the end.
  template <typename T>
  void Patch(size_t at, const T& record) {
    std::memcpy(bytes_.data() + at, &record, sizeof(T));
  }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline Be16 MakeBe16(uint64_t v) {
  Be16 f;
  f.Set(v);
  return f;
}
inline Be24 MakeBe24(uint64_t v) {
  Be24 f;
  f.Set(v);
  return f;
}
inline Be32 MakeBe32(uint64_t v) {
  Be32 f;
  f.Set(v);
  return f;
}

// Fields of a command block, which is always 16 bytes long.
inline uint32_t Cdb16(const uint8_t* cdb, size_t at) {
  return static_cast<uint32_t>(cdb[at] << 8 | cdb[at + 1]);
}
inline uint32_t Cdb24(const uint8_t* cdb, size_t at) {
  return static_cast<uint32_t>(cdb[at] << 16 | cdb[at + 1] << 8 | cdb[at + 2]);
}
inline uint32_t Cdb32(const uint8_t* cdb, size_t at) {
  return static_cast<uint32_t>(cdb[at]) << 24 | static_cast<uint32_t>(cdb[at + 1]) << 16 |
         static_cast<uint32_t>(cdb[at + 2]) << 8 | cdb[at + 3];
}

}  // namespace platform::simulator
