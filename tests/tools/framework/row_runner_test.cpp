// The row runner: each probe on a worker, each result on the main thread in row order before
// the next probe starts, a cancel that stops after the row in progress, and a main thread that
// keeps running its events while a probe works.
#include "framework/row_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "tools_test_support.h"

namespace framework {
namespace {

using toolstest::RunUntil;

// A gate a probe waits at until the main thread opens it; the main thread hears of its arrival
// through a queued call to `context`.
class Gate {
 public:
  explicit Gate(QObject* context) : context_(context) {}
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    QMetaObject::invokeMethod(
        context_, [this] { reached_ = true; }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }
  // Runs the main thread's events until a probe waits at the gate.
  void RunUntilReached() {
    RunUntil([this] { return reached_; });
  }

 private:
  QObject* context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool reached_ = false;  // on the main thread
};

struct Rows {
  std::mutex mutex;
  std::vector<int> probed;  // on the worker
  std::vector<std::pair<int, QString>> delivered;
  std::optional<bool> cancelled;
  bool offMainThread = true;
  bool onMainThread = true;
};

TEST(RowRunnerTest, ResultsComeInOrderOnTheMainThreadBeforeTheNextProbe) {
  QObject window;
  RowRunner<QString> runner(&window);
  Rows run;
  QThread* const main = QThread::currentThread();
  ASSERT_TRUE(runner.Start(
      4,
      [&](int row) {
        std::lock_guard lock(run.mutex);
        run.offMainThread = run.offMainThread && QThread::currentThread() != main;
        // The previous row's result was handed over before this probe began.
        EXPECT_EQ(run.delivered.size(), static_cast<size_t>(row));
        run.probed.push_back(row);
        return QStringLiteral("row %1").arg(row);
      },
      [&](int row, QString result) {
        std::lock_guard lock(run.mutex);
        run.onMainThread = run.onMainThread && QThread::currentThread() == main;
        run.delivered.emplace_back(row, result);
      },
      [&](bool cancelled) { run.cancelled = cancelled; }));
  EXPECT_TRUE(runner.Running());
  EXPECT_FALSE(runner.Start(
      1, [](int) { return QString(); }, [](int, QString) {}, nullptr));
  RunUntil([&] { return run.cancelled.has_value(); });
  EXPECT_FALSE(*run.cancelled);
  EXPECT_FALSE(runner.Running());
  EXPECT_TRUE(run.offMainThread);
  EXPECT_TRUE(run.onMainThread);
  EXPECT_EQ(run.probed, (std::vector<int>{0, 1, 2, 3}));
  const std::vector<std::pair<int, QString>> expected = {
      {0, "row 0"}, {1, "row 1"}, {2, "row 2"}, {3, "row 3"}};
  EXPECT_EQ(run.delivered, expected);

  // A runner serves one run after another; an empty list ends at once.
  run.cancelled.reset();
  ASSERT_TRUE(runner.Start(
      0, [](int) { return QString(); }, [](int, QString) {},
      [&](bool cancelled) { run.cancelled = cancelled; }));
  RunUntil([&] { return run.cancelled.has_value(); });
  EXPECT_FALSE(*run.cancelled);
}

// Cancelled while row 1 is probed, from the main thread, whose events keep coming meanwhile:
// row 1 is still handed over, row 2 never starts. Cancelled from the handler of a row: no later
// row starts either.
TEST(RowRunnerTest, CancelStopsAfterTheRowInProgress) {
  QObject window;
  RowRunner<int> runner(&window);
  Gate gate(&window);
  Rows run;
  ASSERT_TRUE(runner.Start(
      5,
      [&](int row) {
        {
          std::lock_guard lock(run.mutex);
          run.probed.push_back(row);
        }
        if (row == 1) gate.Wait();
        return row * 10;
      },
      [&](int row, int result) { run.delivered.emplace_back(row, QString::number(result)); },
      [&](bool cancelled) { run.cancelled = cancelled; }));
  // The main thread is free while the probe works: the gate's call gets through.
  gate.RunUntilReached();
  runner.Cancel();
  gate.Open();
  RunUntil([&] { return run.cancelled.has_value(); });
  EXPECT_TRUE(*run.cancelled);
  EXPECT_EQ(run.probed, (std::vector<int>{0, 1}));
  const std::vector<std::pair<int, QString>> both = {{0, "0"}, {1, "10"}};
  EXPECT_EQ(run.delivered, both);

  Rows again;
  ASSERT_TRUE(runner.Start(
      5,
      [&](int row) {
        std::lock_guard lock(again.mutex);
        again.probed.push_back(row);
        return row;
      },
      [&](int row, int) {
        if (row == 2) runner.Cancel();
      },
      [&](bool cancelled) { again.cancelled = cancelled; }));
  RunUntil([&] { return again.cancelled.has_value(); });
  EXPECT_TRUE(*again.cancelled);
  EXPECT_EQ(again.probed, (std::vector<int>{0, 1, 2}));
}

// A window closed during a probe: the runner waits for that probe and hands nothing over.
TEST(RowRunnerTest, DestructionWaitsForTheProbeAndHandsNothingOver) {
  QObject context;
  Gate gate(&context);
  bool delivered = false;
  bool finished = false;
  std::vector<int> probed;
  {
    QObject window;
    RowRunner<int> runner(&window);
    ASSERT_TRUE(runner.Start(
        3,
        [&](int row) {
          probed.push_back(row);
          gate.Wait();
          return row;
        },
        [&](int, int) { delivered = true; }, [&](bool) { finished = true; }));
    gate.RunUntilReached();
    gate.Open();
  }
  QCoreApplication::processEvents();  // whatever was queued for the window is gone with it
  EXPECT_EQ(probed, std::vector<int>{0});
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace framework
