#pragma once
// One engine job per row, one row after the other. The next row's job is started from the
// handler of the previous job's JobDone, on the main thread: the engine is free by then, and
// nothing waits on a timer or polls. Each row keeps its own result, as the engine tells it
// (the start's code, BurnDone's text, the entries it names as unreadable) and as the row's
// output shows it (a job that wrote nothing where the row's file was to be has failed), and a
// run with one failed row ends failed.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace discbrowser {

enum class RowOutcome {
  Pending,    // not reached (yet)
  Done,       // the job ended without an error
  Skipped,    // passed over: not selected, "..", or the user said No
  Failed,     // the job ended with an error, named entries as unreadable, or wrote nothing
  Refused,    // the engine did not start the job
  Cancelled,  // the user stopped the run during this row's job
};

struct RowResult {
  RowOutcome outcome = RowOutcome::Pending;
  int startCode = 0;       // Refused: the engine's code
  QString error;           // Failed or Cancelled: BurnDone's text, or what is missing
  QStringList unreadable;  // disc paths the engine could not read whole, as it named them
  bool Good() const { return outcome == RowOutcome::Done || outcome == RowOutcome::Skipped; }
};

// The job of one row.
struct RowJob {
  // Starts the engine's job on the main thread; answers the start's code (0: it runs).
  std::function<int()> start;
  // A path that a job which ended well must have made; empty: none is looked at.
  QString output;
  // When the job ends with an error while no entry was named as unreadable: a second job
  // (a verify of the same entry) whose verify errors name them. Empty: none.
  std::function<int()> locate;
};

// What becomes of the row that is reached.
struct RowStep {
  enum class Kind { Run, Skip, Stop, Fail };
  Kind kind = Kind::Skip;
  RowJob job;
  QString why;  // Fail: what the row's line says
  static RowStep Run(RowJob job) { return {Kind::Run, std::move(job), {}}; }
  static RowStep Skip() { return {Kind::Skip, {}, {}}; }
  // The run ends here, as cancelled (the user's Cancel in a question before the row's job).
  static RowStep Stop() { return {Kind::Stop, {}, {}}; }
  // The row fails with `why` before any job, and the run goes on with the next row.
  static RowStep Fail(const QString& why) { return {Kind::Fail, {}, why}; }
};

class RowJobQueue : public QObject {
  Q_OBJECT

 public:
  // Asked when row `row` is reached, on the main thread; it may ask the user first.
  using Plan = std::function<RowStep(int row)>;

  // `abort` asks the running job to stop (the component's Abort).
  explicit RowJobQueue(std::function<void()> abort, QObject* parent = nullptr);

  // After a row whose job the engine refused: true goes on with the next row (the verify
  // window), false (the default) ends the run there (the extraction window).
  void SetGoOnAfterRefusal(bool on) { goOnAfterRefusal_ = on; }

  // Works through rows 0..count-1; false while a run goes on. The first row's job starts
  // before Start returns, and a run of rows that are all skipped ends before it returns.
  bool Start(int count, Plan plan);
  // The job that runs is asked to stop and no later row is started; the run ends with that
  // job's JobDone (at once when none runs).
  void Cancel();
  bool Running() const { return running_; }
  bool Cancelled() const { return cancelled_; }
  // The row whose job runs, -1 between runs.
  int Current() const { return running_ ? row_ : -1; }
  const std::vector<RowResult>& Results() const { return results_; }
  // A row failed or was refused, or the run was cancelled.
  bool Failed() const;

  // The component's events, connected by Attach (or called by a test).
  void OnBurnDone(const QString& error);
  void OnInfoText(const QString& text);
  void OnVerifyError(const QString& fileName, const QString& error);
  void OnJobDone();
  void Attach(framework::sdk::TYarrowkinSDK& sdk);

  // The disc path an engine's information line names as unreadable; empty for another line.
  static QString UnreadablePath(const QString& infoText);

 signals:
  void RowStarted(int row);
  void RowFinished(int row, const discbrowser::RowResult& result);
  void Finished(bool failed);

 private:
  void Advance();
  void EndRow(RowResult result);
  void End();

  std::function<void()> abort_;
  bool goOnAfterRefusal_ = false;
  Plan plan_;
  int count_ = 0;
  int row_ = -1;
  bool running_ = false;
  bool jobRunning_ = false;
  bool locating_ = false;
  bool cancelled_ = false;
  bool advancing_ = false;
  RowJob job_;
  RowResult current_;
  std::vector<RowResult> results_;
};

}  // namespace discbrowser
