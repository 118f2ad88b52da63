#pragma once
// KMemFile: a file in memory that grows in whole growth steps, so that many small writes (log
// lines) reallocate rarely. Bytes between the end of the content and a later write or size
// are zero.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/seek_origin.h"

class KMemFile {
 public:
  // A step of 0 grows the buffer to exactly what is needed.
  explicit KMemFile(size_t growthStep = 1024) : growthStep_(growthStep) {}

  uint64_t Tell() const { return position_; }
  uint64_t GetSize() const { return size_; }
  uint64_t GetCapacity() const { return buffer_.size(); }
  std::span<const uint8_t> Data() const { return {buffer_.data(), static_cast<size_t>(size_)}; }

  // Moves the position; past the end the capacity grows to it, the size stays. False, and
  // nothing moves, for a position before the start, past the end from SeekOrigin::End, or
  // one that memory cannot hold.
  bool Seek(int64_t offset, SeekOrigin origin);
  // Sets the size (growing the capacity as needed) and pulls the position back into it.
  bool SetSize(uint64_t size);
  // Copies from the position; the count, 0 at or past the end.
  size_t Read(std::span<uint8_t> out);
  // Writes at the position and moves it; false, and nothing written, when memory cannot
  // hold the data. Growing takes at least the data plus twice the position.
  bool Write(std::span<const uint8_t> data);
  // Empties the file; the growth step stays.
  void Clear();
  // Hands out the content and empties the file; the growth step stays.
  std::vector<uint8_t> Detach();

 private:
  bool Reserve(uint64_t capacity);

  size_t growthStep_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;  // its size is the capacity
};
