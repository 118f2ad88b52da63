// An abort from another thread, as the engine's export thread sends it to the job thread:
// it reaches a task that writes and one that waits for the recorder.
#include <gtest/gtest.h>

#include <future>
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

TEST(WriteTaskThreads, AnAbortFromAnotherThreadEndsTheTask) {
  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  for (const bool whileWaiting : {false, true}) {
    FakeRecorder recorder(Code::kDVDPlusR);
    // The job thread stops at a point of the recorder's until the other thread has aborted.
    std::promise<void> arrived, aborted;
    std::shared_future<void> abortDone = aborted.get_future().share();
    bool once = false;
    auto stop = [&] {
      if (once) return;
      once = true;
      arrived.set_value();
      abortDone.wait();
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
    arrived.get_future().wait();
    task->Abort();
    aborted.set_value();
    job.join();
    EXPECT_EQ(result, VX_ABORTED_BY_USER) << whileWaiting;
    if (!whileWaiting) {
      EXPECT_LE(recorder.writes.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace jobtest
