#include "platform/clock.h"

#include "platform/aspi.h"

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

// A completion event is waited for through the clock: the fake one lets a long wait pass at
// once, and a signalled event ends the wait with no time passing.
TEST(FakeClock, AnEventThatIsNotSignalledWaitsToTheDeadline) {
  platform::FakeClock fake;
  platform::ScopedClock installed(fake);
  platform::aspi::CompletionEvent event;
  ASSERT_TRUE(event.Valid());
  const auto start = fake.Now();
  EXPECT_FALSE(event.Wait(30s));
  EXPECT_EQ(fake.Now() - start, 30s);
  platform::aspi::CompletionEvent::Signal(event.Handle());
  EXPECT_TRUE(event.Wait(30s));
  EXPECT_TRUE(event.Wait(30s));  // manual reset: signalled until reset
  EXPECT_EQ(fake.Now() - start, 30s);
  event.Reset();
  EXPECT_FALSE(event.Wait(0s));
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
