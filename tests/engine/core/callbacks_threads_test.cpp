// The dispatcher with its thread, against threads that post and register meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/callbacks.h"

namespace {

using Slots = CallBacks::Registrations;

// A clock at which no deadline ever comes: whatever the callback thread delivers, it delivers
// because it was woken, not because a pass was due.
class FrozenClock final : public platform::Clock {
 public:
  platform::TimePoint Now() override { return {}; }
  void SleepFor(platform::Duration) override {}
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 platform::TimePoint, const std::function<bool()>& done) override {
    cv.wait(lock, done);
    return true;
  }
};

// What the callbacks saw, and a way to wait until they have seen enough.
struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> calls;

  void Add(std::string call) {
    std::lock_guard guard(lock);
    calls.push_back(std::move(call));
    changed.notify_all();
  }
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return calls.size() >= count; });
    return calls;
  }
  static Seen& Of(void* userData) { return *static_cast<Seen*>(userData); }
};

class DispatcherThread : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(callbacks.Start()); }
  void TearDown() override { callbacks.Stop(); }

  KLogger log;
  CallBacks callbacks{log};
  Seen seen;
};

// Records Process (as its percentage), InfoText, BurnFile, VerifyFile and VerifySector calls
// in `seen`.
void RecordProcessAndEvents(CallBacks& callbacks, Seen& seen) {
  callbacks.Set<&Slots::process>(
      +[](float percent, float, float, double, double, void* user) {
        Seen::Of(user).Add("Process " + std::to_string(static_cast<int>(percent)));
      },
      &seen);
  callbacks.Set<&Slots::infoText>(
      +[](const vx_char*, int32_t, void* user) { Seen::Of(user).Add("InfoText"); }, &seen);
  callbacks.Set<&Slots::burnFile>(
      +[](const vx_char*, void* user) { Seen::Of(user).Add("BurnFile"); }, &seen);
  callbacks.Set<&Slots::verifyFile>(
      +[](const vx_char*, void* user) { Seen::Of(user).Add("VerifyFile"); }, &seen);
  callbacks.Set<&Slots::verifySector>(
      +[](double, double, uint8_t, void* user) { Seen::Of(user).Add("VerifySector"); }, &seen);
}

TEST_F(DispatcherThread, EventsAreDeliveredAtOnceAndAJobsEndAfterTheProgressBeforeIt) {
  callbacks.Stop();
  FrozenClock frozen;
  platform::ScopedClock installed(frozen);
  ASSERT_TRUE(callbacks.Start());
  RecordProcessAndEvents(callbacks, seen);
  callbacks.Set<&Slots::jobDone>(
      +[](void* user) { Seen::Of(user).Add("JobDone"); }, &seen);
  callbacks.SetProgress(0.5f, 0, 0, 0, 0);
  callbacks.PostInfoText(u"a", 0);
  EXPECT_EQ(seen.WaitFor(1), std::vector<std::string>{"InfoText"});  // no pass was due
  callbacks.PostJobDone();
  const auto calls = seen.WaitFor(3);
  callbacks.Stop();  // while its clock is still there
  EXPECT_EQ(calls, (std::vector<std::string>{"InfoText", "Process 50", "JobDone"}));
}

// The events a job raises for every file or sector do not wake the thread: with a clock at
// which no pass is ever due they go out with the next event that does, in their order.
TEST_F(DispatcherThread, PerFileEventsGoOutWithTheNextWakingEventInOrder) {
  callbacks.Stop();
  FrozenClock frozen;
  platform::ScopedClock installed(frozen);
  ASSERT_TRUE(callbacks.Start());
  RecordProcessAndEvents(callbacks, seen);
  callbacks.PostBurnFile(u"a");
  callbacks.PostVerifySector(1, 2, true);
  callbacks.PostVerifyFile(u"a");
  callbacks.PostInfoText(u"b", 0);
  EXPECT_EQ(seen.WaitFor(4),
            (std::vector<std::string>{"BurnFile", "VerifySector", "VerifyFile", "InfoText"}));
  // Once that pass took the queue, the next waking event brings the next ones.
  callbacks.PostBurnFile(u"c");
  callbacks.PostInfoText(u"d", 0);
  const auto calls = seen.WaitFor(6);
  callbacks.Stop();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()),
            (std::vector<std::string>{"BurnFile", "InfoText"}));
}

// With the real clock they come with the next pass, without any other event.
TEST_F(DispatcherThread, PerFileEventsAloneComeWithTheNextPass) {
  RecordProcessAndEvents(callbacks, seen);
  callbacks.PostBurnFile(u"a");
  EXPECT_EQ(seen.WaitFor(1), std::vector<std::string>{"BurnFile"});
}

// However many events wake the thread, progress goes out only when a pass is due, or with a
// job's end; with a clock at which no pass is ever due, only the job's end brings it.
TEST_F(DispatcherThread, EventsDoNotMultiplyProgressCalls) {
  callbacks.Stop();
  FrozenClock frozen;
  platform::ScopedClock installed(frozen);
  ASSERT_TRUE(callbacks.Start());
  RecordProcessAndEvents(callbacks, seen);
  callbacks.Set<&Slots::burnDone>(
      +[](const vx_char*, void* user) { Seen::Of(user).Add("BurnDone"); }, &seen);
  constexpr size_t kEvents = 200;
  for (size_t i = 1; i <= kEvents; ++i) {
    callbacks.SetProgress(static_cast<float>(i) / kEvents, 0, 0, 0, 0);
    callbacks.PostInfoText(u"a", 0);
    seen.WaitFor(i);  // each event is its own pass
  }
  callbacks.PostBurnDone(u"");
  const auto calls = seen.WaitFor(kEvents + 2);
  callbacks.Stop();
  ASSERT_EQ(calls.size(), kEvents + 2);
  EXPECT_EQ(calls[kEvents], "Process 100");
  EXPECT_EQ(calls[kEvents + 1], "BurnDone");
}

TEST_F(DispatcherThread, ProgressAloneComesWithTheNextPass) {
  platform::FakeClock fake;  // passes come as soon as the thread waits
  platform::ScopedClock installed(fake);
  callbacks.Set<&Slots::videoScanner>(
      +[](float percent, const vx_char*, void* user) {
        Seen::Of(user).Add("VideoScanner " + std::to_string(static_cast<int>(percent)));
      },
      &seen);
  callbacks.SetVideoScannerProgress(0.25f, u"v.mpg");
  const auto calls = seen.WaitFor(1);
  callbacks.Stop();
  EXPECT_EQ(calls, (std::vector<std::string>{"VideoScanner 25"}));
}

// A callback that blocks until the posting thread has finished: posting never waits for a
// delivery, so the poster is not held up by the callback it caused.
TEST_F(DispatcherThread, ASlowCallbackHoldsUpNoPoster) {
  struct Context {
    std::latch posted{1};
    std::atomic<int> progress{0};
    Seen* seen;
  } context{.seen = &seen};
  callbacks.Set<&Slots::burnFile>(
      +[](const vx_char*, void* user) {
        auto& c = *static_cast<Context*>(user);
        c.posted.wait();
        c.seen->Add("BurnFile");
      },
      &context);
  callbacks.Set<&Slots::process>(
      +[](float, float, float, double, double, void* user) {
        ++static_cast<Context*>(user)->progress;
      },
      &context);
  constexpr int kEvents = 500;
  for (int i = 0; i < kEvents; ++i) {
    callbacks.PostBurnFile(u"a");
    callbacks.SetProgress(static_cast<float>(i) / kEvents, 0, 0, i, kEvents);
  }
  context.posted.count_down();
  EXPECT_EQ(seen.WaitFor(kEvents).size(), size_t{kEvents});
  callbacks.Set<&Slots::jobDone>(
      +[](void* user) { Seen::Of(user).Add("JobDone"); }, &seen);
  callbacks.PostJobDone();
  seen.WaitFor(kEvents + 1);
  callbacks.Stop();
  // The job's end brings the last values, if no pass brought them before.
  EXPECT_GE(context.progress, 1);
}

// Callbacks that post: what they post comes after them, in order. The first callback waits
// until both events are posted, so what it posts queues behind the second whether the thread
// took the events one by one or together.
TEST_F(DispatcherThread, ACallbackMayPostEvents) {
  struct Context {
    CallBacks* callbacks;
    Seen* seen;
    std::latch bothPosted{1};
  } context{&callbacks, &seen};
  callbacks.Set<&Slots::verifyFile>(
      +[](const vx_char*, void* user) {
        auto& c = *static_cast<Context*>(user);
        c.seen->Add("VerifyFile");
        c.bothPosted.wait();
        c.callbacks->PostVerifyDone(7);
      },
      &context);
  callbacks.Set<&Slots::verifyDone>(
      +[](int32_t errors, void* user) {
        static_cast<Context*>(user)->seen->Add("VerifyDone " + std::to_string(errors));
      },
      &context);
  callbacks.PostVerifyFile(u"a");
  callbacks.PostVerifyFile(u"b");
  context.bothPosted.count_down();
  EXPECT_EQ(seen.WaitFor(4),
            (std::vector<std::string>{"VerifyFile", "VerifyFile", "VerifyDone 7", "VerifyDone 7"}));
}

// Events from several threads keep each thread's order.
TEST_F(DispatcherThread, EachPostersOrderIsKept) {
  callbacks.Set<&Slots::verifySector>(
      +[](double sector, double poster, uint8_t, void* user) {
        Seen::Of(user).Add(std::to_string(static_cast<int>(poster)) + " " +
                           std::to_string(static_cast<int>(sector)));
      },
      &seen);
  constexpr int kPosters = 3;
  constexpr int kEach = 300;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) callbacks.PostVerifySector(i, p, true);
    });
  }
  for (auto& poster : posters) poster.join();
  const auto calls = seen.WaitFor(kPosters * kEach);
  std::vector<int> next(kPosters, 0);
  for (const std::string& call : calls) {
    const int p = std::stoi(call);
    EXPECT_EQ(std::stoi(call.substr(call.find(' ') + 1)), next[p]++) << call;
  }
}

// Registrations change while events are delivered: each call gets its own registration's user
// data, never the other's.
TEST_F(DispatcherThread, APairIsNeverSplitAcrossRegistrations) {
  struct Tag {
    int id;
    std::atomic<int>* wrong;
    Seen* seen;
  };
  std::atomic<int> wrong{0};
  Tag one{1, &wrong, &seen}, two{2, &wrong, &seen};
  const VxJobDoneEventCallback first = +[](void* user) {
    auto& tag = *static_cast<Tag*>(user);
    if (tag.id != 1) ++*tag.wrong;
    tag.seen->Add("");
  };
  const VxJobDoneEventCallback second = +[](void* user) {
    auto& tag = *static_cast<Tag*>(user);
    if (tag.id != 2) ++*tag.wrong;
    tag.seen->Add("");
  };
  callbacks.Set<&Slots::jobDone>(first, &one);
  constexpr int kEvents = 2000;
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    for (int i = 0; !done; ++i) {
      if (i % 2) {
        callbacks.Set<&Slots::jobDone>(first, &one);
      } else {
        callbacks.Set<&Slots::jobDone>(second, &two);
      }
    }
  });
  for (int i = 0; i < kEvents; ++i) callbacks.PostJobDone();
  seen.WaitFor(kEvents);
  done = true;
  registrar.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
