// The engine raises events from inside, as its jobs do, while callbacks call its exports and
// the engine is shut down under them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>

#include "api/pravik.h"
#include "engine_jobs.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

NewSDK::Pravik& Engine() { return *NewSDK::GetEngineInstance(); }

// Counts callbacks and lets a test wait for them.
struct Counter {
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;
  void Add() {
    std::lock_guard guard(lock);
    ++count;
    changed.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return count >= n; });
  }
};

class EngineThreads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK); }
  void TearDown() override { DeInitialize(); }
};

// The exports a callback calls: with the engine lock (ForceDeInitialize) and without it.
void CallExports() {
  EXPECT_EQ(ForceDeInitialize(0), VX_OK);
  int32_t length = 0;
  EXPECT_EQ(GetText(VX_OK, nullptr, &length), VX_BUFFER_TOO_SMALL);
  EXPECT_NE(GetBurnFileEventCallback(nullptr), nullptr);
  EXPECT_EQ(SetFinalizeEventCallback(nullptr, nullptr), VX_OK);
}

// A job's end posts under the engine lock, here while a callback waits for that very lock:
// the post must not wait for the callback, nor the callback for the post.
TEST_F(EngineThreads, CallbacksCallExportsWhileEventsArePostedUnderTheEngineLock) {
  struct Context {
    std::latch entered{1};
    Counter delivered;
  } context;
  ASSERT_EQ(SetBurnFileEventCallback(
                +[](const vx_char*, void* user) {
                  auto& c = *static_cast<Context*>(user);
                  c.entered.count_down();
                  CallExports();
                  c.delivered.Add();
                },
                &context),
            VX_OK);
  ASSERT_EQ(SetProcessEventCallback(
                +[](float, float, float, double, double, void*) { CallExports(); }, nullptr),
            VX_OK);
  constexpr int kEvents = 200;
  std::thread job([&] {
    KScopedLock lock(Engine().Lock());
    Engine().Callbacks().PostBurnFile(u"first");
    context.entered.wait();  // a callback now runs and wants the engine lock
    for (int i = 1; i < kEvents; ++i) {
      Engine().Callbacks().PostBurnFile(u"next");
      Engine().Callbacks().SetProgress(static_cast<float>(i) / kEvents, 0.5f, 0.5f, i, kEvents);
    }
  });
  job.join();
  context.delivered.WaitFor(kEvents);
}

// A job whose task reports until it is asked to stop, while every event it posts makes a
// callback take the engine lock, which the job takes itself at its end.
using EngineJobThreads = simdrives::WithDrives<>;

TEST_F(EngineJobThreads, DeInitializeStopsARunningJobWhileCallbacksTakeTheEngineLock) {
  Start({"cd-r"});
  static Counter sectors;
  ASSERT_EQ(SetVerifySectorEventCallback(
                +[](double, double, uint8_t, void*) {
                  EXPECT_EQ(ForceDeInitialize(1), VX_OK);
                  sectors.Add();
                },
                nullptr),
            VX_OK);
  NewSDK::Pravik& engine = Engine();
  auto probe = std::make_shared<jobtest::Probe>();
  int sector = 0;  // used on the job thread only
  const auto report = [&engine, &sector] {
    engine.Callbacks().PostVerifySector(sector, 1e6, true);
    engine.Callbacks().SetProgress(static_cast<float>(sector) / 1e6f, 0, 0, sector, 1e6);
    ++sector;
  };
  ASSERT_EQ(enginejobs::StartTaskJob(engine, enginejobs::UntilAborted(probe, report)), VX_OK);
  EXPECT_TRUE(engine.IsBusy());
  EXPECT_EQ(enginejobs::StartTaskJob(engine, enginejobs::UntilAborted()), VX_BUSY_BURNING);
  sectors.WaitFor(20);
  EXPECT_EQ(DeInitialize(), VX_OK);
  EXPECT_TRUE(probe->IsAborted());
  EXPECT_TRUE(probe->IsFinished());
  EXPECT_EQ(NewSDK::GetEngineInstance(), nullptr);
}

// An engine thread cannot wait for itself: DeInitialize from a callback is refused and the
// engine stays.
TEST_F(EngineThreads, DeInitializeFromACallbackIsRefused) {
  static std::atomic<VxResult> answer{VX_OK};
  static Counter done;
  ASSERT_EQ(SetJobDoneEventCallback(
                +[](void*) {
                  answer = DeInitialize();
                  done.Add();
                },
                nullptr),
            VX_OK);
  Engine().Callbacks().PostJobDone();
  done.WaitFor(1);
  EXPECT_EQ(answer, VX_NOT_ALLOWED);
  ASSERT_NE(NewSDK::GetEngineInstance(), nullptr);
  EXPECT_EQ(DeInitialize(), VX_OK);
}

}  // namespace
