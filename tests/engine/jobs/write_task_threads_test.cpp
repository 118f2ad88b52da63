// An abort from another thread, as the engine's export thread sends it to the job thread:
// it reaches a task that writes and one that waits for the recorder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/write_tasks.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using DrvLib::MediumType::Code;

// The job thread stops at a point of the recorder's until the other thread has aborted.
class Gate {
 public:
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return opened_; });
  }
  void WaitForArrival() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    opened_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false, opened_ = false;
};

TEST(WriteTaskThreads, AnAbortFromAnotherThreadEndsTheTask) {
  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  for (const bool whileWaiting : {false, true}) {
    FakeRecorder recorder(Code::kDVDPlusR);
    Gate gate;
    bool once = false;
    auto stop = [&] {
      if (once) return;
      once = true;
      gate.ArriveAndWait();
    };
    if (whileWaiting) {
      recorder.notReady = -1;
      recorder.onNotReady = stop;
    } else {
      recorder.onWrite = stop;
    }
    Projects::WriteTaskParams params;
    params.startAddress = 0;
    auto task = Projects::CreateTAOTask(Code::kDVDPlusR, std::make_unique<FakeCacher>(Pattern(700)),
                                        params, callbacks);
    int32_t result = -1;
    std::thread job([&] { result = task->Run(recorder); });
    gate.WaitForArrival();
    task->Abort();
    gate.Open();
    job.join();
    EXPECT_EQ(result, VX_ABORTED_BY_USER) << whileWaiting;
    if (!whileWaiting) {
      EXPECT_LE(recorder.writes.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace jobtest
