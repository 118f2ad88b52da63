// The row-job queue with the engine's events given by hand: which rows start a job, when the
// next one starts, and what each row's result and the run's end are made of.
#include "discbrowser/row_jobs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace discbrowser {
namespace {

// A queue over rows whose jobs only count their starts; the test plays the engine.
struct Queue {
  Queue() : queue([this] { ++aborts; }) {
    QObject::connect(&queue, &RowJobQueue::Finished, [this](bool failed) { finished = failed; });
  }
  RowJob Job(int code = 0, QString output = {}) {
    RowJob job;
    job.start = [this, code] {
      ++starts;
      return code;
    };
    job.output = std::move(output);
    return job;
  }
  RowJobQueue queue;
  int starts = 0;
  int aborts = 0;
  std::optional<bool> finished;
};

struct RowEnding {
  const char* what;
  QString burnDone;
  QStringList infoTexts;
  bool outputMade;
  RowOutcome outcome;
};

TEST(RowJobQueueTest, EachRowEndsWithWhatTheEngineAndItsOutputTell) {
  const std::vector<RowEnding> endings = {
      {"a good job", {}, {QStringLiteral("Extracting file")}, true, RowOutcome::Done},
      {"BurnDone's text", QStringLiteral("Disk full"), {}, true, RowOutcome::Failed},
      {"a file named unreadable",
       {},
       {QStringLiteral("Unrecovered read error: \\data\\a.bin")},
       true,
       RowOutcome::Failed},
      {"nothing written", {}, {}, false, RowOutcome::Failed},
  };
  for (const RowEnding& ending : endings) {
    SCOPED_TRACE(ending.what);
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("a.bin"));
    Queue q;
    ASSERT_TRUE(q.queue.Start(1, [&](int) {
      if (ending.outputMade) {
        QFile made(output);
        made.open(QIODevice::WriteOnly);
      }
      return RowStep::Run(q.Job(0, output));
    }));
    for (const QString& line : ending.infoTexts) q.queue.OnInfoText(line);
    q.queue.OnBurnDone(ending.burnDone);
    q.queue.OnJobDone();
    ASSERT_EQ(q.queue.Results().size(), 1u);
    const RowResult& result = q.queue.Results()[0];
    EXPECT_EQ(result.outcome, ending.outcome);
    EXPECT_EQ(q.finished, std::optional<bool>(ending.outcome != RowOutcome::Done));
    if (!ending.infoTexts.isEmpty() && ending.outcome == RowOutcome::Failed) {
      EXPECT_EQ(result.unreadable, QStringList{QStringLiteral("\\data\\a.bin")});
    }
  }
}

TEST(RowJobQueueTest, NextJobStartsOnlyFromTheJobDoneOfThePreviousOne) {
  Queue q;
  std::vector<int> planned;
  ASSERT_TRUE(q.queue.Start(5, [&](int row) {
    planned.push_back(row);
    return row % 2 == 0 ? RowStep::Run(q.Job()) : RowStep::Skip();
  }));
  EXPECT_EQ(q.starts, 1);
  // BurnDone is not the end: the engine is busy until JobDone.
  q.queue.OnBurnDone({});
  EXPECT_EQ(q.starts, 1);
  EXPECT_EQ(q.queue.Current(), 0);
  q.queue.OnJobDone();
  EXPECT_EQ(q.starts, 2);
  EXPECT_EQ(q.queue.Current(), 2);
  q.queue.OnJobDone();
  EXPECT_EQ(q.starts, 3);
  EXPECT_EQ(q.queue.Current(), 4);
  q.queue.OnJobDone();
  // A JobDone after the run belongs to no row of it and starts nothing.
  q.queue.OnJobDone();
  EXPECT_EQ(q.starts, 3);
  EXPECT_EQ(planned, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(q.finished, std::optional<bool>(false));
  EXPECT_EQ(q.queue.Results()[1].outcome, RowOutcome::Skipped);
  EXPECT_EQ(q.queue.Results()[4].outcome, RowOutcome::Done);
}

TEST(RowJobQueueTest, RefusedStartFailsTheRunOrGoesOnAsAsked) {
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "goes on" : "stops");
    Queue q;
    q.queue.SetGoOnAfterRefusal(goOn);
    ASSERT_TRUE(q.queue.Start(3, [&](int row) { return RowStep::Run(q.Job(row == 0 ? 3 : 0)); }));
    EXPECT_EQ(q.queue.Results()[0].outcome, RowOutcome::Refused);
    EXPECT_EQ(q.queue.Results()[0].startCode, 3);
    if (!goOn) {
      // No event comes for a job that never started: the run does not wait for one.
      EXPECT_EQ(q.finished, std::optional<bool>(true));
      EXPECT_EQ(q.queue.Results()[1].outcome, RowOutcome::Pending);
      EXPECT_EQ(q.starts, 1);
      continue;
    }
    EXPECT_EQ(q.starts, 2);
    q.queue.OnJobDone();
    q.queue.OnJobDone();
    EXPECT_EQ(q.finished, std::optional<bool>(true));
    EXPECT_EQ(q.queue.Results()[2].outcome, RowOutcome::Done);
  }
}

TEST(RowJobQueueTest, CancelAbortsTheJobAndStartsNoFurtherRow) {
  Queue q;
  ASSERT_TRUE(q.queue.Start(3, [&](int) { return RowStep::Run(q.Job()); }));
  q.queue.Cancel();
  EXPECT_EQ(q.aborts, 1);
  EXPECT_TRUE(q.queue.Running());
  q.queue.OnBurnDone(QStringLiteral("Aborted by user"));
  q.queue.OnJobDone();
  EXPECT_EQ(q.starts, 1);
  EXPECT_EQ(q.queue.Results()[0].outcome, RowOutcome::Cancelled);
  EXPECT_EQ(q.finished, std::optional<bool>(true));

  // The user's Cancel in a question before a row's job: nothing more starts.
  Queue asked;
  ASSERT_TRUE(asked.queue.Start(
      3, [&](int row) { return row == 1 ? RowStep::Stop() : RowStep::Run(asked.Job()); }));
  asked.queue.OnJobDone();
  EXPECT_EQ(asked.starts, 1);
  EXPECT_TRUE(asked.queue.Cancelled());
  EXPECT_EQ(asked.finished, std::optional<bool>(true));
}

TEST(RowJobQueueTest, UnreadableSectorsOfNoNamedFileAreLocatedByASecondJob) {
  Queue q;
  int locates = 0;
  ASSERT_TRUE(q.queue.Start(2, [&](int) {
    RowJob job = q.Job();
    job.locate = [&] {
      ++locates;
      return 0;
    };
    return RowStep::Run(std::move(job));
  }));
  q.queue.OnBurnDone(QStringLiteral("Unrecovered read error"));
  q.queue.OnJobDone();
  EXPECT_EQ(locates, 1);
  EXPECT_EQ(q.starts, 1);
  q.queue.OnVerifyError(QStringLiteral("\\data\\b.bin"), QStringLiteral("Reading error"));
  q.queue.OnBurnDone({});
  q.queue.OnJobDone();
  const RowResult& first = q.queue.Results()[0];
  EXPECT_EQ(first.outcome, RowOutcome::Failed);
  EXPECT_EQ(first.error, QStringLiteral("Unrecovered read error"));
  EXPECT_EQ(first.unreadable, QStringList{QStringLiteral("\\data\\b.bin")});
  EXPECT_EQ(q.starts, 2);
  // A failure of another kind is not read back.
  q.queue.OnBurnDone(QStringLiteral("Invalid path"));
  q.queue.OnJobDone();
  EXPECT_EQ(locates, 1);
  EXPECT_EQ(q.finished, std::optional<bool>(true));
}

}  // namespace
}  // namespace discbrowser
