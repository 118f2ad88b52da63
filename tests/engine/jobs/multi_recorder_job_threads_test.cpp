// A job over several recorders written at once: its abort reaches the writer threads, so a
// recorder that stays busy is not waited for, and a recorder given up fails the job, named in
// BurnDone, even where the task took no notice.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "../devices/fake_recorders.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/multi_device.h"
#include "jobs/task_list.h"
#include "jobs/threaded_job.h"
#include "platform/clock.h"
#include "scripted_tasks.h"
#include "vxdata.h"

namespace {

using DrvLib::fake::PacketData;
using DrvLib::fake::Recorder;
using jobtest::Narrow;

// Writes a few packets and flushes them, as a write task does; its answer is the flush's, or
// VX_OK whatever the flush says.
class PacketTask final : public Projects::ITask {
 public:
  explicit PacketTask(bool heedsFlush) : heedsFlush_(heedsFlush) {}
  int32_t Run(DrvLib::MMDevice& device) override {
    written_ = true;
    for (int32_t k = 0; k < 3; ++k) {
      const auto data = PacketData(k * 32, 32);
      while (!device.Write10(k * 32, 32, data)) {
        if (device.GetSenseCode() != DrvLib::SenseCode{0x02, 0x04, 0x08}) break;
      }
    }
    const bool flushed = device.FlushCache(DrvLib::Milliseconds(300000), false);
    return flushed || !heedsFlush_ ? VX_OK : VX_ABORTED_BY_USER;
  }
  bool HasWrittenMedium() const override { return written_; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override {}

 private:
  const bool heedsFlush_;
  bool written_ = false;
};

class Owner final : public Projects::IThreadedJobCallback {
 public:
  void OnJobStarted(Projects::ThreadedJob&) override {}
  void OnJobDone(Projects::ThreadedJob& job) override { failed = job.GetFailedRecorderName(); }
  KWideString failed;
};

class MultiRecorderJob : public ::testing::Test {
 protected:
  void SetUp() override {
    using R = CallBacks::Registrations;
    callbacks_.Set<&R::burnDone>(
        +[](const vx_char* text, void* user) { *static_cast<std::string*>(user) = Narrow(text); },
        &burnDone_);
  }

  // A job of one PacketTask over D:, E: and F:; `setUp` prepares E:.
  std::unique_ptr<Projects::ThreadedJob> Job(bool heedsFlush,
                                             const std::function<void(Recorder&)>& setUp) {
    auto set = std::make_unique<DrvLib::MultiDevice>(log_);
    for (const char16_t* name : {u"D:", u"E:", u"F:"}) {
      auto recorder = std::make_unique<Recorder>(name);
      if (name[0] == u'E') setUp(*recorder);
      set->AddDevice(std::move(recorder));
    }
    auto tasks = std::make_unique<Projects::TaskList>(false, false, callbacks_);
    tasks->AddTask(std::make_unique<PacketTask>(heedsFlush));
    return std::make_unique<Projects::ThreadedJob>(owner_, std::move(set), std::move(tasks),
                                                   callbacks_);
  }
  std::string Text(int32_t code) { return Narrow(callbacks_.Texts().GetText(code).str().c_str()); }

  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  KLogger log_;
  CallBacks callbacks_{log_};
  Owner owner_;
  std::string burnDone_ = "none";
};

TEST_F(MultiRecorderJob, AnAbortEndsTheWritersRetries) {
  std::promise<void> tried, aborted;
  const auto abortDone = aborted.get_future().share();
  std::atomic<int> tries{0};
  auto job = Job(true, [&](Recorder& e) {
    e.busyWrites = -1;
    e.beforeWrite = [&](int32_t) {
      if (tries++ != 0) return;
      tried.set_value();
      abortDone.wait();
    };
  });
  ASSERT_EQ(job->Start(), VX_OK);
  tried.get_future().wait();
  job->Abort();
  aborted.set_value();
  job->Join();
  callbacks_.DeliverPass();
  EXPECT_EQ(tries, 1);  // not one try more after the abort
  EXPECT_EQ(burnDone_, Text(VX_ABORTED_BY_USER));
  EXPECT_EQ(owner_.failed, u"");
}

TEST_F(MultiRecorderJob, AGivenUpRecorderFailsTheJobAndIsNamed) {
  auto job = Job(false, [](Recorder& e) { e.failingWrites = -1; });
  ASSERT_EQ(job->Start(), VX_OK);
  job->Join();
  callbacks_.DeliverPass();
  EXPECT_EQ(burnDone_, Text(VX_WRITE_ERROR) + " (E:)");
  EXPECT_EQ(owner_.failed, u"E:");
}

}  // namespace
