/*
 * Turns reports of bytes written into a remaining-time text. Update samples the rate at most once
 * a second, folds it into a running mean and divides the bytes left by that mean. Reset makes the
 * next report begin a new series of samples, and Restart begins one at a given time and byte
 * count.
 */
#include "dialogs/remaining_time.h"

namespace dialogs {
namespace {

constexpr int64_t kSampleMs = 1000;
// The mean forgets its oldest samples after this many, keeping the weight of two.
constexpr int64_t kSamplesKept = 13;
constexpr int64_t kWeightKept = 2;
constexpr double kSlowestRate = 500;  // bytes per second

}  // namespace

// Hours are not wrapped into days: 3725 gives 01:02:05 and 360000 gives 100:00:00.
QString ClockText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                           static_cast<long long>(seconds / 60 % 60),
                           static_cast<long long>(seconds % 60));
}

void RemainingTime::Reset() { started_ = false; }

void RemainingTime::Restart(int64_t nowMs, int64_t written) {
  started_ = true;
  lastSampleMs_ = nowMs;
  lastBytes_ = written;
  sampleCount_ = 0;
  meanRate_ = 0;
}

QString RemainingTime::Update(int64_t total, int64_t written, int64_t nowMs) {
  if (written <= 0) {
    Restart(nowMs, 0);
    return QStringLiteral("...");
  }
  if (written >= total) {
    Restart(nowMs, 0);
    return ClockText(0);
  }
  // A report without one of nothing written before it starts the samples from here.
  if (!started_) Restart(nowMs, written);
  const int64_t elapsedMs = nowMs - lastSampleMs_;
  if (elapsedMs >= kSampleMs) {
    const int64_t bytes = written > lastBytes_ ? written - lastBytes_ : 0;
    // The test above makes the whole-second divisor at least 1.
    const double rate = static_cast<double>(bytes) / static_cast<double>(elapsedMs / kSampleMs);
    meanRate_ = (static_cast<double>(sampleCount_) * meanRate_ + rate) /
                static_cast<double>(sampleCount_ + 1);
    ++sampleCount_;
    lastSampleMs_ = nowMs;
    lastBytes_ = written;
    if (sampleCount_ >= kSamplesKept || rate == 0) {
      // With the count cut from 13 to 2, the next sample weighs one third; with 0 it replaces the
      // mean outright.
      sampleCount_ = meanRate_ <= kSlowestRate ? 0 : kWeightKept;
    }
  }
  if (meanRate_ <= kSlowestRate) return QStringLiteral("infinity...");
  return ClockText(static_cast<int64_t>(static_cast<double>(total - written) / meanRate_));
}

}  // namespace dialogs
