#pragma once
// The time a burn has left, from the bytes written against the total: a running mean of the
// rate over one-second samples. Times are milliseconds of a steady clock, handed in by the
// caller.
#include <QString>
#include <cstdint>

namespace dialogs {

// "%02d:%02d:%02d" of whole hours, minutes within the hour and seconds within the minute.
QString ClockText(int64_t seconds);

class RemainingTime {
 public:
  // The text of the remaining time after a progress report of `written` of `total` bytes at
  // `nowMs`: "..." while nothing is written, "00:00:00" once all of it is, "infinity..." while
  // the mean rate is 500 bytes per second or less, else the time at the mean rate.
  QString Update(int64_t total, int64_t written, int64_t nowMs);

  // Forgets the samples: the next report starts afresh.
  void Reset();

 private:
  void Restart(int64_t nowMs, int64_t written);

  bool started_ = false;
  int64_t lastSampleMs_ = 0;
  int64_t lastBytes_ = 0;
  int64_t sampleCount_ = 0;
  double meanRate_ = 0;  // bytes per second
};

}  // namespace dialogs
