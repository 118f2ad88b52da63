#pragma once
// The one way bytes from outside (a drive's reply, a disc sector, an image file, a server's
// answer) are read: a view that knows its length and throws instead of reading past it.
// Structures are read as whole structs whose fields carry their byte order (core/byte_order.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "core/exception.h"
#include "vxdata.h"

namespace core {

class ByteView {
 public:
  ByteView() = default;
  ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}  // NOLINT: implicit by design

  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::span<const uint8_t> bytes() const { return bytes_; }

  // Whether `length` bytes at `offset` lie inside the view.
  bool Holds(size_t offset, size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  // A copy of the struct at `offset`.
  template <typename T>
  T read(size_t offset) const {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) == 1,
                  "read only structs made of bytes and byte-order fields");
    Check(offset, sizeof(T));
    T value;
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  uint8_t operator[](size_t offset) const {
    Check(offset, 1);
    return bytes_[offset];
  }

  ByteView slice(size_t offset, size_t length) const {
    Check(offset, length);
    return ByteView(bytes_.subspan(offset, length));
  }
  // From `offset` to the end.
  ByteView slice(size_t offset) const {
    Check(offset, 0);
    return ByteView(bytes_.subspan(offset));
  }
  // The first `length` bytes, or all of them when the view is shorter: for a length field
  // that a drive or a file claims and that must not reach past what is really there.
  ByteView first(size_t length) const {
    return ByteView(bytes_.first(length < bytes_.size() ? length : bytes_.size()));
  }

 private:
  void Check(size_t offset, size_t length) const {
    if (!Holds(offset, length)) throw KException(VX_GENERAL_ERROR);
  }

  std::span<const uint8_t> bytes_;
};

}  // namespace core
