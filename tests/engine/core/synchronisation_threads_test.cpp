/*
 * Exercises the thread class, the locks, the events and the ring buffer with real threads running
 * against each other. The tests avoid sleeps: they force an order with joins, gate events or loops
 * that yield until a counter moves, so they do not depend on timing. The thread classes here do
 * their work in Run and publish what they saw in members, which the tests read through atomics or
 * after a Join.
 */
#include "core/threads.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A thread that waits to be woken or stopped and counts how it was woken.
class Waiter final : public KThread {
 public:
  explicit Waiter(platform::Duration patience) : patience_(patience) {}
  // The thread must end here and not in the base destructor, because by then patience_ and the
  // counters that Run uses would already be destroyed.
  ~Waiter() override { Stop(); }

  // Atomic because the test polls the counters while the thread is still changing them.
  std::atomic<int> wakes{0};
  std::atomic<int> timeouts{0};

 protected:
  void Run() override {
    while (!IsStopRequested()) {
      // The deadline is worked out anew on each pass from the clock in force, so every wait gets
      // the full patience.
      if (WaitForWake(platform::GetClock().Now() + patience_)) {
        ++wakes;
      } else {
        ++timeouts;
      }
    }
  }

 private:
  const platform::Duration patience_;
};

TEST(KThread, StopWakesAWaitLongBeforeItsDeadline) {
  // With a day of patience, a Wake or Stop that failed to end the wait would hang the test instead
  // of passing by a timeout.
  Waiter waiter(24h);
  ASSERT_TRUE(waiter.Start());
  EXPECT_TRUE(waiter.IsRunning());
  EXPECT_FALSE(waiter.Start());  // not joined yet
  waiter.Wake();
  while (waiter.wakes == 0) KThread::Yield();
  waiter.Stop();  // ends the next wait, or finds the thread before it
  EXPECT_FALSE(waiter.IsRunning());
  // Only the timeouts are compared: if Stop ends a wait, that wait counts as one more wake, so the
  // number of wakes may be 1 or 2.
  EXPECT_EQ(waiter.timeouts, 0);
}

TEST(KThread, WaitsEndAtTheirDeadlineOnTheClockInForce) {
  platform::FakeClock fake;
  // The order of these locals matters. They are destroyed in reverse, so the waiter's thread has
  // ended before the clock it reads goes away.
  platform::ScopedClock installed(fake);
  const auto start = fake.Now();
  Waiter waiter(1h);
  ASSERT_TRUE(waiter.Start());
  while (waiter.timeouts < 3) KThread::Yield();
  waiter.Stop();
  // Nothing here moves the fake clock by hand, so the waits themselves must carry it forward:
  // three timeouts of one hour each make at least 3h.
  EXPECT_GE(fake.Now() - start, 3h);
}

// A wake that comes before the thread waits is kept for its next wait.
class WokenEarly final : public KThread {
 public:
  ~WokenEarly() override { Stop(); }
  KEvent woke;
  KEvent mayWait;
  KCondition condition;
  // A plain bool is enough, since the test reads it only after Join.
  bool sawWake = false;

 protected:
  void Run() override {
    // Holds the thread back until the test has called Wake, so that the wake surely comes before
    // the wait below.
    KWaitForAnyEvent({&mayWait}, condition);
    sawWake = WaitForWake(platform::GetClock().Now() + 24h);
  }
};

TEST(KThread, AWakeBeforeTheWaitIsNotLost) {
  WokenEarly thread;
  // The event has to know the condition the thread waits on, so they are tied together before the
  // thread starts.
  thread.mayWait.AddCondition(thread.condition);
  ASSERT_TRUE(thread.Start());
  // Wake must come before Set. The other way round, the thread could already be waiting and the
  // test would prove nothing about early wakes.
  thread.Wake();
  thread.mayWait.Set();
  thread.Join();
  EXPECT_TRUE(thread.sawWake);
}

class Once final : public KThread {
 public:
  ~Once() override { Stop(); }
  std::atomic<int> runs{0};
  std::atomic<bool> wasCurrent{false};

 protected:
  void Run() override {
    ++runs;
    wasCurrent = IsCurrent();
  }
};

TEST(KThread, RunsAgainAfterAJoinAndKnowsItsOwnThread) {
  Once once;
  EXPECT_FALSE(once.IsRunning());
  // The second Start on the same object works because Join has ended the first run. Without it,
  // Start would answer false.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(once.Start(KThreadAttributes().SetPriority(KThreadPriority::High)));
    once.Join();
  }
  EXPECT_EQ(once.runs, 2);
  EXPECT_TRUE(once.wasCurrent);
  // The question is asked from the test's own thread this time, so the answer differs from the one
  // stored in Run.
  EXPECT_FALSE(once.IsCurrent());
}

TEST(KCriticalSection, RecursiveNestsAndNormalExcludesOthers) {
  KRecursiveMutex recursive;
  KScopedLock outer(recursive);
  EXPECT_TRUE(recursive.TryLock());
  // Gives back only the inner lock. The outer one is released by KScopedLock at the end of the
  // test.
  recursive.Unlock();

  KMutex plain;
  // Starts as true, so the check below passes only if the other thread really tried and was
  // refused.
  bool otherGotIt = true;
  {
    KScopedLock held(plain);
    std::thread([&] { otherGotIt = plain.TryLock(); }).join();
  }
  EXPECT_FALSE(otherGotIt);
  std::thread([&] {
    otherGotIt = plain.TryLock();
    // The thread that took the lock also releases it, before it ends.
    if (otherGotIt) plain.Unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(KBarrier, ReleasesAllThreadsTogetherCycleAfterCycle) {
  constexpr int kThreads = 4;
  constexpr int kCycles = 50;
  KBarrier barrier(kThreads);
  std::atomic<int> arrived{0};
  std::atomic<bool> early{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // Counted before the wait, so once the barrier opens in cycle 3, for example, at least 12
        // arrivals must be visible.
        ++arrived;
        barrier.Wait();
        // Nobody passes before everyone of this cycle has arrived.
        if (arrived.load() < cycle * kThreads) early = true;
        // Keeps everyone in this cycle until all have made the check. Without it, a fast thread
        // could count itself for the next cycle and hide a barrier that opened too early.
        barrier.Wait();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(early);
  EXPECT_EQ(arrived, kThreads * kCycles);
}

TEST(KSemaphore, CountsUnitsUpToItsMaximum) {
  KSemaphore semaphore(3, 2);  // starts at the maximum, 2
  EXPECT_TRUE(semaphore.IsSet());
  EXPECT_TRUE(semaphore.IsSet());
  EXPECT_FALSE(semaphore.IsSet());
  // A release that would pass the maximum is refused as a whole. The next line proves it: had even
  // one unit been added, releasing 2 more would exceed the maximum of 2.
  EXPECT_FALSE(semaphore.Release(3));
  EXPECT_TRUE(semaphore.Release(2));
  EXPECT_TRUE(semaphore.IsSet());
  EXPECT_TRUE(semaphore.IsSet());
  EXPECT_FALSE(semaphore.IsSet());
}

TEST(KWaitForAnyEvent, AnswersTheFirstSetEventAndWakesForALaterOne) {
  KEvent first;
  KEvent second(true);
  // The maximum leaves room for all 200 units released below, even if the releaser finishes before
  // the first wait.
  KSemaphore third(0, 1000);
  KCondition condition;
  for (KEvent* event : std::initializer_list<KEvent*>{&first, &second, &third}) {
    event->AddCondition(condition);
  }
  EXPECT_EQ(KWaitForAnyEvent({&first, &second, &third}, condition), 1u);
  first.Set();
  EXPECT_EQ(KWaitForAnyEvent({&first, &second, &third}, condition), 0u);
  // Both plain events must be clear for the next part, or the waits would answer 0 or 1 and never
  // reach the semaphore.
  first.Reset();
  second.Reset();

  // Each unit released by another thread is taken by exactly one wait.
  constexpr int kUnits = 200;
  std::thread releaser([&] {
    for (int i = 0; i < kUnits; ++i) EXPECT_TRUE(third.Release());
  });
  for (int i = 0; i < kUnits; ++i) {
    EXPECT_EQ(KWaitForAnyEvent({&first, &second, &third}, condition), 2u);
  }
  releaser.join();
  EXPECT_FALSE(third.IsSet());
}

class RingBuffer : public ::testing::Test {
 protected:
  static constexpr size_t kCapacity = 16;
  void SetUp() override { ring.Allocate(kCapacity); }
  KCircularBuffer ring;
};

TEST_F(RingBuffer, HoldsOneByteLessThanItsCapacity) {
  std::array<uint8_t, kCapacity> in{};
  std::iota(in.begin(), in.end(), uint8_t{1});
  ASSERT_TRUE(ring.Write(in.data(), kCapacity - 1));
  // Full: with the end of data set, the last byte is dropped instead of waited for.
  ring.SetEndOfData();
  // Write still answers true although the byte is lost, so only TotalWritten, which stays at 15,
  // shows that it was dropped.
  EXPECT_TRUE(ring.Write(in.data() + kCapacity - 1, 1));
  EXPECT_EQ(ring.TotalWritten(), kCapacity - 1);
  std::array<uint8_t, kCapacity> out{};
  EXPECT_EQ(ring.Read(out.data(), out.size(), false), static_cast<int32_t>(kCapacity - 1));
  EXPECT_TRUE(std::equal(out.begin(), out.end() - 1, in.begin()));
}

TEST_F(RingBuffer, AFullBufferWaitsForTheReader) {
  std::array<uint8_t, 3 * kCapacity> in{};
  std::iota(in.begin(), in.end(), uint8_t{1});
  // 48 bytes go through a ring that holds 15, so the write can finish only while the other side
  // reads.
  std::thread producer([&] { EXPECT_TRUE(ring.Write(in.data(), in.size())); });
  std::array<uint8_t, 3 * kCapacity> out{};
  EXPECT_EQ(ring.Read(out.data(), out.size(), true), static_cast<int32_t>(out.size()));
  producer.join();
  EXPECT_EQ(in, out);
}

TEST_F(RingBuffer, TheEndOfDataComesAfterTheRemainingBytes) {
  const std::array<uint8_t, 10> in{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    bool waitForAll;
    std::vector<int32_t> answers;  // one Read of 100 bytes each
  };
  // Only 10 of the 100 bytes asked for will ever come. A read that takes what there is gets 10 and
  // then -1, while one that insists on all of them gets -1 at once.
  for (const Case& c : {Case{false, {10, -1}}, Case{true, {-1}}}) {
    ring.Allocate(kCapacity);
    ASSERT_TRUE(ring.Write(in.data(), in.size()));
    ring.SetEndOfData();
    EXPECT_TRUE(ring.IsEndOfData());
    std::array<uint8_t, 100> out{};
    for (const int32_t answer : c.answers) {
      EXPECT_EQ(ring.Read(out.data(), out.size(), c.waitForAll), answer) << c.waitForAll;
    }
  }
}

TEST_F(RingBuffer, AnAbortReleasesBothSidesForGood) {
  std::array<uint8_t, 64> bytes{};
  std::thread writer([&] { EXPECT_FALSE(ring.Write(bytes.data(), bytes.size())); });
  while (ring.TotalWritten() < kCapacity - 1) KThread::Yield();  // the writer waits for room
  // The loop above ends when 15 of the 64 bytes are in, so the writer can no longer finish by
  // itself and only the abort can release it.
  ring.Abort();
  writer.join();

  KCircularBuffer empty;
  empty.Allocate(kCapacity);
  std::thread reader([&] { EXPECT_EQ(empty.Read(bytes.data(), bytes.size(), false), -1); });
  // The abort may come before the reader waits or during its wait. The answer must be -1 either
  // way.
  empty.Abort();
  reader.join();

  // A new allocation does not lift the abort: the ring has room again, yet both sides are still
  // refused.
  ring.Allocate(kCapacity);
  EXPECT_FALSE(ring.Write(bytes.data(), 1));
  EXPECT_EQ(ring.Read(bytes.data(), 1, false), -1);
}

TEST_F(RingBuffer, CarriesAStreamInOrderAcrossTheWrap) {
  std::vector<uint8_t> in(100'000);
  // The term i / 251 shifts the pattern as it goes. Without it the bytes would repeat every 256,
  // and a lost block of that size could go unnoticed.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::thread producer([&] {
    // Pieces of 37 written and up to 23 read share no factor with each other or with the 16 of the
    // ring, so the wrap falls at ever different places within a piece. The last piece is 26 bytes.
    for (size_t offset = 0; offset < in.size(); offset += 37) {
      ASSERT_TRUE(ring.Write(in.data() + offset, std::min<size_t>(37, in.size() - offset)));
    }
    ring.SetEndOfData();
  });
  std::vector<uint8_t> out;
  std::array<uint8_t, 23> chunk{};
  // Ends on the -1 that follows SetEndOfData, after the remaining bytes have been read.
  for (int32_t got; (got = ring.Read(chunk.data(), chunk.size(), false)) > 0;) {
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  producer.join();
  EXPECT_EQ(out, in);
  EXPECT_EQ(ring.TotalWritten(), in.size());
}

}  // namespace
