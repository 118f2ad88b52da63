// One progress over the write tasks of a job; the fractions shown while a task closes; how
// long closing takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/job_progress.h"
#include "jobs/write_tasks.h"
#include "platform/clock.h"

namespace jobtest {
namespace {

using namespace std::chrono_literals;
using DrvLib::MediumType::Code;
using Slots = CallBacks::Registrations;

constexpr uint64_t kMB = 1000000;

struct Events {
  std::vector<float> percents;
  std::vector<double> written;
  int finalizes = 0;
};

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks.Set<&Slots::process>(
        +[](float percent, float, float, double written, double, void* user) {
          static_cast<Events*>(user)->percents.push_back(percent);
          static_cast<Events*>(user)->written.push_back(written);
        },
        &events);
    callbacks.Set<&Slots::finalize>(
        +[](void* user) { ++static_cast<Events*>(user)->finalizes; }, &events);
  }
  // A write task of `bytes` bytes (nothing is run).
  std::unique_ptr<Projects::WriteTaskBase> Task(uint64_t bytes) {
    auto cacher = std::make_unique<FakeCacher>(std::vector<uint8_t>{});
    cacher->totalSize_ = bytes;
    return Projects::CreateTAOTask(Code::kDVDPlusR, std::move(cacher), {}, callbacks);
  }
  // The progress delivered since the last look, or -1.
  float Delivered() {
    events.percents.clear();
    callbacks.DeliverPass();
    return events.percents.empty() ? -1.0f : events.percents.back();
  }

  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  Events events;
};

TEST_F(Progress, TheBarRunsOverEveryWriteTask) {
  Projects::JobProgress job(callbacks);
  auto first = Task(100 * kMB);
  auto second = Task(300 * kMB);
  job.AddTask(*first);
  job.AddTask(*second);
  job.Report(0.9f, 0.5f, 0.5f, 50 * kMB);
  EXPECT_FLOAT_EQ(Delivered(), 12.5f);
  job.NextPart();
  job.Report(0.1f, 0.5f, 0.5f, 100 * kMB);
  EXPECT_FLOAT_EQ(Delivered(), 25.0f);  // 100 MB of 400, the first task not yet counted done
  // While the first of two tasks closes nothing is shown; the finished part then counts whole.
  Projects::JobProgress two(callbacks);
  two.AddTask(*first);
  two.AddTask(*second);
  two.BeginClosing(*first);
  two.Report(0.7f, 0.0f, 0.0f, 0);
  EXPECT_EQ(Delivered(), -1.0f);
  callbacks.DeliverPass();
  EXPECT_EQ(events.finalizes, 0);
  two.NextPart();
  two.Report(0.0f, 0.0f, 0.0f, 100 * kMB);
  EXPECT_FLOAT_EQ(Delivered(), 50.0f);  // 100 MB closed and 100 MB written of 400
  // The last task closing: the disc is being finalized, and its own fraction is shown.
  two.BeginClosing(*second);
  callbacks.DeliverPass();
  EXPECT_EQ(events.finalizes, 1);
  two.Report(0.3f, 0.0f, 0.0f, 0);
  EXPECT_FLOAT_EQ(Delivered(), 30.0f);
  // Tasks that write nothing have no part: an erase before the writing changes nothing.
  Projects::JobProgress empty(callbacks);
  empty.Report(0.4f, 0.0f, 0.0f, 0);
  EXPECT_FLOAT_EQ(Delivered(), 40.0f);
}

TEST_F(Progress, GeneratorsFollowTimeAndTheRecorder) {
  auto simple = Projects::SimpleProgressGenerator(100);
  clock.Advance(50s);
  EXPECT_FLOAT_EQ(simple->GetProgress(0.9f), 0.5f);
  clock.Advance(100s);
  EXPECT_FLOAT_EQ(simple->GetProgress(0.0f), 150.0f / 140.0f);  // the estimate grew by 40 %

  auto intelligent = Projects::IntelligentProgressGenerator(60);
  clock.Advance(4s);
  EXPECT_EQ(intelligent->GetProgress(0.0f), 0.0f);
  clock.Advance(1s);
  // No word from the recorder after 4 s: time over the 55 s left, counted from now.
  EXPECT_EQ(intelligent->GetProgress(0.0f), 0.0f);
  clock.Advance(11s);
  EXPECT_FLOAT_EQ(intelligent->GetProgress(0.0f), 11.0f / 55.0f);
  // The recorder overtakes the clock: from then on its fraction is shown.
  EXPECT_FLOAT_EQ(intelligent->GetProgress(0.5f), 0.5f);
  clock.Advance(100s);
  EXPECT_FLOAT_EQ(intelligent->GetProgress(0.6f), 0.6f);

  auto following = Projects::IntelligentProgressGenerator(60);
  EXPECT_FLOAT_EQ(following->GetProgress(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(Projects::DefaultProgressGen()->GetProgress(0.75f), 0.75f);
}

TEST_F(Progress, ClosingTakesByMediumAndSpeed) {
  struct Case {
    uint8_t medium;
    uint64_t bytes;
    bool first;
    uint32_t speed;
    uint32_t seconds;
  };
  const Case cases[] = {
      {Code::kCDR, 0, true, 1764, 36},
      {Code::kCDRW, 0, false, 1764, 18},
      {Code::kCDR, 0, true, 0, 0},  // no speed, no estimate
      {Code::kDVDR, 4ull << 30, true, 1385, 90},
      {Code::kDVDR, 100 * 1024 * 1024, true, 2770, 406},  // (1228800 - 102400) / 1385 = 813
      {Code::kDVDRWSequential, 0, true, 0, 0},
      {Code::kDVDPlusR, 0, true, 1385, 0},
      {Code::kBDR, 0, true, 4495, 10},
      {Code::kBDRE, 0, false, 0, 10},
      {Code::kHDDVDR, 0, true, 1385, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Projects::EstimateClosingSeconds(c.medium, c.bytes, c.first, c.speed), c.seconds)
        << int{c.medium} << " " << c.speed;
  }
  EXPECT_EQ(Projects::EstimateSessionAtOnceClosingSeconds(1764), 24u);
  EXPECT_EQ(Projects::EstimateSessionAtOnceClosingSeconds(0), 0u);
}

// A task reports through the job it was added to, and closes at 100 %.
TEST_F(Progress, AWriteTaskReportsItsBytes) {
  FakeRecorder recorder(Code::kDVDPlusR);
  Projects::WriteTaskParams params;
  params.startAddress = 0;
  auto task = Projects::CreateTAOTask(Code::kDVDPlusR, std::make_unique<FakeCacher>(Pattern(96)),
                                      params, callbacks);
  Projects::JobProgress job(callbacks);
  job.AddTask(*task);
  ASSERT_EQ(task->Run(recorder), 0);
  EXPECT_FLOAT_EQ(Delivered(), 100.0f);
  EXPECT_EQ(events.finalizes, 1);
}

}  // namespace
}  // namespace jobtest
