#pragma once
// The one clock through which every delay and deadline of the suite goes, so that a test can
// replace it and a 100-second retry limit runs in milliseconds.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace platform {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() = 0;
  virtual void SleepFor(Duration d) = 0;
  // Waits on `cv` until `done` holds or `deadline` has passed; true when `done` holds.
  // `lock` must hold the mutex that guards what `done` reads.
  virtual bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         TimePoint deadline, const std::function<bool()>& done) = 0;

  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d,
               const std::function<bool()>& done) {
    return WaitUntil(cv, lock, Now() + d, done);
  }
  // A pause of `d` that another thread can cut short: it makes `wake` true and notifies `cv`
  // under the mutex that `lock` holds. True when `wake` holds. A test's clock tells it from a
  // wait for work.
  virtual bool SleepUnless(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           Duration d, const std::function<bool()>& wake) {
    return WaitFor(cv, lock, d, wake);
  }
  // Waits for something that cannot notify a condition (a socket): `poll(slice)` looks for
  // it, blocking for up to `slice` of real time, and answers whether it is there. True when it
  // came before `deadline`. As given, it polls for the time left by Now().
  virtual bool PollUntil(TimePoint deadline, const std::function<bool(Duration)>& poll);
};

// The clock in force: the system's steady clock unless a test installed another.
Clock& GetClock();
// Installs `clock` (not owned) for the whole process; null restores the system clock.
void SetClock(Clock* clock);

// A clock whose time moves only when something waits on it: a sleep or an expired wait
// advances it at once. Waits still wake for real notifications.
class FakeClock final : public Clock {
 public:
  TimePoint Now() override;
  void SleepFor(Duration d) override;
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint deadline, const std::function<bool()>& done) override;
  bool PollUntil(TimePoint deadline, const std::function<bool(Duration)>& poll) override;
  void Advance(Duration d);

 private:
  std::mutex mutex_;
  TimePoint now_{};
};

// Installs a clock for the life of the guard.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

// Local wall-clock time, for log lines and file dates.
struct LocalTime {
  int year, month, day, hour, minute, second;
  int utcOffsetMinutes;
};
LocalTime GetLocalTime();
// Seconds since 1970 UTC.
int64_t UnixTimeNow();
// The broken-down local time of a moment given in seconds since 1970 UTC.
LocalTime ToLocalTime(int64_t unixSeconds);
// As ToLocalTime; nothing when the moment lies outside what the system can convert.
std::optional<LocalTime> TryToLocalTime(int64_t unixSeconds);

}  // namespace platform
