#include "jobs/job_progress.h"

#include <algorithm>
#include <chrono>

#include "core/callbacks.h"
#include "devices/medium_type.h"
#include "jobs/write_task_base.h"

namespace Projects {
namespace {

// Whole seconds of the engine's clock: the generators count time as the user sees it pass.
int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             platform::GetClock().Now().time_since_epoch())
      .count();
}

class DefaultGenerator final : public ProgressGenerator {
 public:
  float GetProgress(float recorderFraction) override { return recorderFraction; }
};

// Elapsed time over an estimate that grows by 40 % each time it is passed.
class SimpleGenerator final : public ProgressGenerator {
 public:
  explicit SimpleGenerator(uint32_t estimate)
      : start_(NowSeconds()), estimate_(std::max<int64_t>(estimate, 1)) {}

  float GetProgress(float) override {
    const int64_t elapsed = NowSeconds() - start_;
    if (elapsed > estimate_) estimate_ = std::max<int64_t>(estimate_ * 14 / 10, estimate_ + 1);
    return static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(estimate_));
  }

 private:
  int64_t start_;
  int64_t estimate_;
};

// Waits a few seconds for the recorder to tell its own progress; follows it once it does,
// else shows the elapsed time over the estimate (which grows by a third when passed).
class IntelligentGenerator final : public ProgressGenerator {
 public:
  explicit IntelligentGenerator(uint32_t estimate)
      : mode_(estimate <= kShortEstimate ? Mode::kTimed : Mode::kWaiting),
        start_(NowSeconds()),
        estimate_(std::max<int64_t>(estimate, 1)) {}

  float GetProgress(float f) override {
    switch (mode_) {
      case Mode::kFollowing:
        return f;
      case Mode::kWaiting: {
        const int64_t elapsed = NowSeconds() - start_;
        if (elapsed > kWaitSeconds) {
          mode_ = Mode::kTimed;
          estimate_ = std::max<int64_t>(estimate_ - elapsed, 1);
          start_ = NowSeconds();
          return Timed(f);
        }
        if (f > 0.0f && f != 1.0f) {
          mode_ = Mode::kFollowing;
          return f;
        }
        return 0.0f;
      }
      case Mode::kTimed:
        return Timed(f);
    }
    return f;
  }

 private:
  enum class Mode { kWaiting, kFollowing, kTimed };
  static constexpr uint32_t kShortEstimate = 5;
  static constexpr int64_t kWaitSeconds = 4;

  float Timed(float f) {
    const int64_t elapsed = NowSeconds() - start_;
    if (elapsed > estimate_) estimate_ += estimate_ / 3;
    const float timed =
        static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(estimate_));
    if (f == 1.0f || !(f > timed)) return timed;
    mode_ = Mode::kFollowing;
    return f;
  }

  Mode mode_;
  int64_t start_;
  int64_t estimate_;
};

// Seconds of closing at single speed, scaled by the speed actually used; no speed, no estimate.
uint32_t AtSpeed(double seconds, uint32_t speedKBs, double oneX) {
  if (speedKBs == 0) return 0;
  return static_cast<uint32_t>(seconds / (speedKBs / oneX));
}

}  // namespace

std::unique_ptr<ProgressGenerator> DefaultProgressGen() {
  return std::make_unique<DefaultGenerator>();
}

std::unique_ptr<ProgressGenerator> SimpleProgressGenerator(uint32_t estimateSeconds) {
  return std::make_unique<SimpleGenerator>(estimateSeconds);
}

std::unique_ptr<ProgressGenerator> IntelligentProgressGenerator(uint32_t estimateSeconds) {
  return std::make_unique<IntelligentGenerator>(estimateSeconds);
}

uint32_t EstimateClosingSeconds(uint8_t mediumCode, uint64_t taskBytes, bool firstSession,
                                uint32_t speedKBs) {
  constexpr double kCDOneX = 176.4;
  constexpr int64_t kDVDOneX = 1385;
  // A DVD-R's lead-out fills what the data left of the first 1.2 GB, 90 s at the least.
  constexpr int64_t kDVDLeadOutKiB = 1228800;
  constexpr int64_t kDVDLeadOutMinimum = 90;
  constexpr uint32_t kBDSeconds = 10;
  if (DrvLib::IsCD(mediumCode)) return AtSpeed(firstSession ? 360 : 180, speedKBs, kCDOneX);
  if (mediumCode == DrvLib::MediumType::kDVDR ||
      mediumCode == DrvLib::MediumType::kDVDRWSequential) {
    const int64_t k = std::max<int64_t>(
        (kDVDLeadOutKiB - static_cast<int64_t>(taskBytes / 1024)) / kDVDOneX, kDVDLeadOutMinimum);
    return AtSpeed(static_cast<double>(k), speedKBs, kDVDOneX);
  }
  if (DrvLib::IsBD(mediumCode)) return kBDSeconds;
  return 0;
}

uint32_t EstimateSessionAtOnceClosingSeconds(uint32_t speedKBs) {
  return AtSpeed(240, speedKBs, 176.4);
}

void JobProgress::AddTask(ITask& task) {
  auto* writeTask = dynamic_cast<WriteTaskBase*>(&task);
  if (!writeTask) return;
  writeTask->SetJobProgress(this);
  parts_.push_back({writeTask->GetSize(), false});
  total_ += writeTask->GetSize();
}

void JobProgress::AddTaskFront(ITask& task) {
  auto* writeTask = dynamic_cast<WriteTaskBase*>(&task);
  if (!writeTask) return;
  writeTask->SetJobProgress(this);
  parts_.insert(parts_.begin(), {writeTask->GetSize(), false});
  total_ += writeTask->GetSize();
}

void JobProgress::Report(float fraction, float recorderFill, float cacheFill, uint64_t bytes) {
  const uint64_t x = bytes + closingBytes_;
  const bool closing = running_ < parts_.size() && parts_[running_].closing;
  if (!closing && total_ != 0) {
    fraction = static_cast<float>(static_cast<double>(x) / static_cast<double>(total_));
  } else if (running_ + 1 < parts_.size()) {
    return;  // an earlier part closing: the bar waits for the next part's data
  }
  callbacks_.SetProgress(fraction, recorderFill, cacheFill, static_cast<double>(x),
                         static_cast<double>(total_));
}

void JobProgress::BeginClosing(const WriteTaskBase&) {
  if (running_ >= parts_.size()) return;
  if (running_ + 1 == parts_.size()) callbacks_.PostFinalize();
  if (!parts_[running_].closing) {
    parts_[running_].closing = true;
    closingBytes_ += parts_[running_].size;
  }
}

void JobProgress::NextPart() { ++running_; }

}  // namespace Projects
