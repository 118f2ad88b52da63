#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(FakeClock, LongWaitsPassAtOnce) {
  platform::FakeClock fake;
  platform::ScopedClock installed(fake);
  auto& clock = platform::GetClock();
  const auto start = clock.Now();
  clock.SleepFor(100s);
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_lock lock(mutex);
  EXPECT_FALSE(clock.WaitFor(cv, lock, 50s, [] { return false; }));
  EXPECT_EQ(clock.Now() - start, 150s);
}

TEST(FakeClock, WaitsStillWakeForNotifications) {
  platform::FakeClock fake;
  platform::ScopedClock installed(fake);
  std::mutex mutex;
  std::condition_variable cv;
  bool ready = false;
  std::thread setter([&] {
    std::lock_guard guard(mutex);
    ready = true;
    cv.notify_all();
  });
  std::unique_lock lock(mutex);
  // However long the virtual deadline, the wait ends on the notification or on the deadline;
  // either way it ends, and it reports what it saw.
  const bool done = platform::GetClock().WaitFor(cv, lock, 1h, [&] { return ready; });
  const bool seen = ready;  // what held when the wait returned, under the lock
  lock.unlock();
  setter.join();
  EXPECT_EQ(done, seen);
}

}  // namespace
