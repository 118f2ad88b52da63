#pragma once
// A cacher over bytes in memory, for the write tasks' tests. It hands out blocks as the data
// cacher does (whole 64 KiB blocks, the short last one only once caching has finished) and
// can fail the ways a cacher fails: a read error in the middle or at the end of the stream, a
// source that was padded, a worker that finishes just after it was asked for a block.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "jobs/cacher.h"

namespace jobtest {

// Bytes that tell their sector and offset, so that a misplaced sector shows.
inline std::vector<uint8_t> Pattern(uint32_t sectors, uint32_t unitSize = 2048, uint8_t seed = 0) {
  std::vector<uint8_t> data(size_t{sectors} * unitSize);
  for (size_t i = 0; i < data.size(); ++i) {
    const size_t sector = i / unitSize;
    data[i] = static_cast<uint8_t>(sector * 7 + (i % unitSize) * 13 + seed);
  }
  return data;
}

class FakeCacher : public Projects::ICacher {
 public:
  explicit FakeCacher(std::vector<uint8_t> data, uint32_t unitSize = 2048)
      : totalSize_(data.size()), data_(std::move(data)), unitSize_(unitSize) {}

  // Knobs.
  uint64_t totalSize_;
  // The worker has not finished until the consumer asks for the short last block (and gets
  // nothing): it finishes right then, as a worker may between two questions of the consumer.
  bool finishesLate = false;
  // A reader fails once this many units were handed out (the data cached before stays).
  int64_t readErrorAtUnit = -1;
  // The last read of the stream fails: the error shows only once the data ran out.
  bool failsAtEnd = false;
  int32_t dataError = 0;
  float fill = 1.0f;                            // once the consumer has taken a block; full before
  std::function<void(int released)> onRelease;  // after each block given back

  // What the task did.
  int starts = 0, stops = 0;
  uint32_t startAddress = 0;
  std::vector<uint32_t> pollIntervals;

  void Start(uint32_t address) override {
    ++starts;
    startAddress = address;
  }
  void Stop() override { ++stops; }
  uint64_t GetTotalSize() const override { return totalSize_; }
  float GetFillRatio() const override { return asked_ ? fill : 1.0f; }
  Projects::CacheBlock GetBlock() override {
    asked_ = true;
    const uint64_t unitsPerBlock = kBlockBytes / unitSize_;
    uint64_t left = Units() - position_;
    if (readErrorAtUnit >= 0) {
      left = std::min<uint64_t>(
          left, uint64_t(std::max<int64_t>(readErrorAtUnit, position_)) - position_);
    }
    if (left == 0) {
      if (failsAtEnd) readError_ = true;
      finished_ = true;
      return {nullptr, 0, unitSize_};
    }
    if (left < unitsPerBlock && !IsFinished()) {
      if (finishesLate) finished_ = true;
      return {nullptr, 0, unitSize_};
    }
    return {data_.data() + position_ * unitSize_, std::min(left, unitsPerBlock), unitSize_};
  }
  void ReleaseBlock(const Projects::CacheBlock& block) override {
    position_ += block.units;
    if (onRelease) onRelease(++released_);
  }
  void SetPollInterval(uint32_t milliseconds) override { pollIntervals.push_back(milliseconds); }
  bool IsFinished() const override { return !finishesLate || finished_; }
  bool HasReadError() const override {
    return readError_ || (readErrorAtUnit >= 0 && int64_t(position_) >= readErrorAtUnit);
  }
  int32_t GetDataError() const override { return dataError; }

 private:
  uint64_t Units() const { return data_.size() / unitSize_; }

  std::vector<uint8_t> data_;
  uint32_t unitSize_;
  uint64_t position_ = 0;
  bool finished_ = false;
  bool readError_ = false;
  bool asked_ = false;
  int released_ = 0;
};

}  // namespace jobtest
