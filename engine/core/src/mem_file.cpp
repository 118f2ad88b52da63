#include "core/mem_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr uint64_t kMaxCapacity = std::numeric_limits<size_t>::max() / 2;

}  // namespace

bool KMemFile::Reserve(uint64_t capacity) {
  if (capacity <= buffer_.size()) return true;
  const uint64_t step = std::max<uint64_t>(growthStep_, 1);
  if (capacity > kMaxCapacity - step) return false;
  const uint64_t rounded = (capacity + step - 1) / step * step;
  try {
    buffer_.resize(static_cast<size_t>(rounded));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

bool KMemFile::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Begin     ? 0
                       : origin == SeekOrigin::Current ? static_cast<int64_t>(position_)
                                                       : static_cast<int64_t>(size_);
  if (origin == SeekOrigin::End && offset > 0) return false;
  if (offset < -base || (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
    return false;
  }
  const auto target = static_cast<uint64_t>(base + offset);
  if (target > size_ && !Reserve(target)) return false;
  position_ = target;
  return true;
}

bool KMemFile::SetSize(uint64_t size) {
  if (!Reserve(size)) return false;
  if (size > size_) std::fill(buffer_.begin() + size_, buffer_.begin() + size, uint8_t{0});
  size_ = size;
  position_ = std::min(position_, size_);
  return true;
}

size_t KMemFile::Read(std::span<uint8_t> out) {
  if (out.empty() || position_ >= size_) return 0;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(out.size(), size_ - position_));
  std::memcpy(out.data(), buffer_.data() + position_, count);
  position_ += count;
  return count;
}

bool KMemFile::Write(std::span<const uint8_t> data) {
  if (data.empty()) return true;
  if (position_ > kMaxCapacity || data.size() > kMaxCapacity - position_) return false;
  const uint64_t end = position_ + data.size();
  if (end > buffer_.size()) {
    const uint64_t wanted = data.size() + std::min(2 * position_, kMaxCapacity - data.size());
    if (!Reserve(std::max(end, wanted)) && !Reserve(end)) return false;
  }
  // A gap left by a seek past the end reads as zeros, not as earlier content.
  if (position_ > size_)
    std::fill(buffer_.begin() + size_, buffer_.begin() + position_, uint8_t{0});
  std::memcpy(buffer_.data() + position_, data.data(), data.size());
  position_ = end;
  size_ = std::max(size_, end);
  return true;
}

void KMemFile::Clear() {
  buffer_ = {};
  position_ = size_ = 0;
}

std::vector<uint8_t> KMemFile::Detach() {
  buffer_.resize(static_cast<size_t>(size_));
  std::vector<uint8_t> content = std::move(buffer_);
  Clear();
  return content;
}
