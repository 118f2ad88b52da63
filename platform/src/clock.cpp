/*
 * Gives the program a replaceable source of time: GetClock returns the steady system clock until
 * SetClock installs another. The fake clock keeps virtual time under its own mutex and jumps to
 * the deadline when nothing real happens, so long timeouts pass quickly. Calendar time is separate
 * and ignores the installed clock.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// How long a fake clock gives real events before it lets virtual time run to a deadline.
constexpr auto kRealSlice = std::chrono::milliseconds(1);

class SystemClock final : public Clock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void SleepFor(Duration d) override { std::this_thread::sleep_for(d); }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 TimePoint deadline, const std::function<bool()>& done) override {
    return cv.wait_until(lock, deadline, done);
  }
};

SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};

}  // namespace

bool Clock::PollUntil(TimePoint deadline, const std::function<bool(Duration)>& poll) {
  for (;;) {
    const Duration left = deadline - Now();
    // Polls at least once, with a zero wait if the deadline has passed. The callback does the
    // waiting; one that returns at once makes this loop spin.
    if (poll(left > Duration::zero() ? left : Duration::zero())) return true;
    if (Now() >= deadline) return false;
  }
}

Clock& GetClock() { return *gClock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) {
  // The pointer is only borrowed, so the clock must outlive its use; null brings back the system
  // clock.
  gClock.store(clock ? clock : &gSystemClock, std::memory_order_release);
}

TimePoint FakeClock::Now() {
  std::lock_guard guard(mutex_);
  return now_;
}

void FakeClock::SleepFor(Duration d) { Advance(d); }

void FakeClock::Advance(Duration d) {
  std::lock_guard guard(mutex_);
  now_ += d;
}

bool FakeClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          TimePoint deadline, const std::function<bool()>& done) {
  // Give real notifications a moment, then let virtual time run to the deadline.
  while (!done()) {
    if (Now() >= deadline) return false;
    if (cv.wait_for(lock, kRealSlice, done)) return true;
    std::lock_guard guard(mutex_);
    // Time only moves forward here, as another thread may have advanced it further. The loop then
    // tests done() once more before giving up.
    if (now_ < deadline) now_ = deadline;
  }
  return true;
}

bool FakeClock::PollUntil(TimePoint deadline, const std::function<bool(Duration)>& poll) {
  for (;;) {
    if (poll(kRealSlice)) return true;
    std::lock_guard guard(mutex_);
    // Reads now_ directly because Now() would lock mutex_ again. After the jump, poll gets one
    // last try.
    if (now_ >= deadline) return false;
    now_ = deadline;
  }
}

std::optional<LocalTime> TryToLocalTime(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  // tm_year counts from 1900 and tm_mon from 0; the offset goes from seconds to minutes, 7200 to
  // 120.
  return LocalTime{tm.tm_year + 1900,
                   tm.tm_mon + 1,
                   tm.tm_mday,
                   tm.tm_hour,
                   tm.tm_min,
                   tm.tm_sec,
                   static_cast<int>(tm.tm_gmtoff / 60)};
}

LocalTime ToLocalTime(int64_t unixSeconds) {
  // What a zeroed broken-down time reads as.
  return TryToLocalTime(unixSeconds).value_or(LocalTime{1900, 1, 0, 0, 0, 0, 0});
}

int64_t UnixTimeNow() { return static_cast<int64_t>(std::time(nullptr)); }

LocalTime GetLocalTime() { return ToLocalTime(UnixTimeNow()); }

}  // namespace platform
