// The job runner with a fake engine whose events come from another thread, as the engine's
// do, and the recording desktop.
#include "framework/job_runner.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <atomic>

#include "framework/desktop.h"
#include "tools_test_support.h"

namespace framework {
namespace {

using toolstest::RunUntil;

class JobRunnerTest : public ::testing::Test {
 protected:
  JobRunnerTest() : runner_(desktop_, [this] { ++aborts_; }) {
    QObject::connect(&runner_, &JobRunner::Finished, [this](const JobResult& result) {
      results_.push_back(result);
      awakeAtFinish_ = desktop_.Awake();
    });
    QObject::connect(&runner_, &JobRunner::ReadyToClose, [this] { ++closes_; });
    QObject::connect(&runner_, &JobRunner::Started, [this] { ++started_; });
  }

  // Posts an event to the runner as the engine's callback thread does.
  template <typename F>
  void Post(F event) {
    QMetaObject::invokeMethod(&runner_, event, Qt::QueuedConnection);
  }

  RecordingDesktop desktop_;
  int aborts_ = 0;
  int closes_ = 0;
  int started_ = 0;
  bool awakeAtFinish_ = true;
  std::vector<JobResult> results_;
  JobRunner runner_;
};

// A start that the engine refuses ends the job at once: nothing else will ever come.
TEST_F(JobRunnerTest, RefusedStartFinishesAtOnce) {
  ASSERT_TRUE(runner_.Start([] { return 23; }));
  EXPECT_TRUE(runner_.Busy());
  RunUntil([&] { return !results_.empty(); });
  EXPECT_FALSE(results_[0].started);
  EXPECT_EQ(results_[0].startCode, 23);
  EXPECT_FALSE(results_[0].Succeeded());
  EXPECT_FALSE(runner_.Busy());
  EXPECT_EQ(desktop_.Calls(), QStringList({"KeepAwake 1", "KeepAwake 0"}));
}

// Events only store; the job ends at JobDone, which follows BurnDone.
TEST_F(JobRunnerTest, JobEndsAtJobDoneWithWhatTheEventsStored) {
  ASSERT_TRUE(runner_.Start([] { return 0; }));
  RunUntil([&] { return started_ == 1; });
  Post([this] { runner_.OnProcess(42.5f, 80, 90, 1000, 4000); });
  Post([this] { runner_.OnFinalize(); });
  Post([this] { runner_.OnBurnDone(QStringLiteral("Write error")); });
  bool sawBurnDone = false;
  Post([&] { sawBurnDone = results_.empty() && runner_.Busy(); });
  Post([this] { runner_.OnJobDone(); });
  RunUntil([&] { return !results_.empty(); });
  EXPECT_TRUE(sawBurnDone) << "the job must not end at BurnDone";
  EXPECT_TRUE(results_[0].started);
  EXPECT_EQ(results_[0].error, QStringLiteral("Write error"));
  EXPECT_EQ(runner_.Progress().percent, 42.5f);
  EXPECT_EQ(runner_.Progress().imageSize, 4000);
  EXPECT_TRUE(runner_.Progress().finalizing);
  EXPECT_FALSE(awakeAtFinish_);
  EXPECT_EQ(aborts_, 0);
}

// A short job's events may overtake the worker's answer that it started.
TEST_F(JobRunnerTest, JobDoneBeforeTheStartAnswerStillEndsTheJob) {
  ASSERT_TRUE(runner_.Start([this] {
    Post([this] { runner_.OnBurnDone(QString()); });
    Post([this] { runner_.OnJobDone(); });
    return 0;
  }));
  RunUntil([&] { return !results_.empty(); });
  EXPECT_TRUE(results_[0].Succeeded());
  EXPECT_FALSE(runner_.Busy());
  // The next job may start from the Finished handler's turn.
  EXPECT_TRUE(runner_.Start([] { return 0; }));
}

TEST_F(JobRunnerTest, CancelWhileStartingAbortsOnceStarted) {
  std::atomic<bool> release{false};
  ASSERT_TRUE(runner_.Start([&] {
    while (!release) std::this_thread::yield();
    return 0;
  }));
  EXPECT_TRUE(runner_.Cancel());
  EXPECT_EQ(aborts_, 0);
  release = true;
  RunUntil([&] { return aborts_ == 1; });
  EXPECT_FALSE(runner_.Start([] { return 0; })) << "one job at a time";
  Post([this] { runner_.OnBurnDone(QStringLiteral("Aborted by user")); });
  Post([this] { runner_.OnJobDone(); });
  RunUntil([&] { return !results_.empty(); });
  EXPECT_TRUE(results_[0].cancelled);
  EXPECT_FALSE(results_[0].Succeeded());
  EXPECT_EQ(aborts_, 1);
}

// Closing during a job cancels it and keeps the window until the engine is done.
TEST_F(JobRunnerTest, CloseDuringAJobCancelsAndWaitsForTheEnd) {
  EXPECT_TRUE(runner_.RequestClose());
  ASSERT_TRUE(runner_.Start([] { return 0; }));
  RunUntil([&] { return started_ == 1; });
  EXPECT_FALSE(runner_.RequestClose());
  EXPECT_FALSE(runner_.RequestClose());
  EXPECT_EQ(closes_, 0);
  Post([this] { runner_.OnJobDone(); });
  RunUntil([&] { return closes_ == 1; });
  EXPECT_EQ(aborts_, 1);
  EXPECT_EQ(results_.size(), 1u);
  EXPECT_FALSE(runner_.Cancel());
  // The job ended before the abort reached it: it succeeded, cancel or not.
  EXPECT_TRUE(results_[0].cancelled);
  EXPECT_TRUE(results_[0].Succeeded());
}

TEST_F(JobRunnerTest, KeepsAwakeOnlyWhenTheSettingAllows) {
  runner_.SetKeepAwake(false);
  ASSERT_TRUE(runner_.Start([] { return 1; }));
  RunUntil([&] { return !results_.empty(); });
  EXPECT_TRUE(desktop_.Calls().isEmpty());
}

}  // namespace
}  // namespace framework
