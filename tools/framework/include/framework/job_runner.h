#pragma once
// The one way a tool runs an engine job. The call that starts the job runs on a worker and
// its result comes back on the main thread: a job the engine refused ends at once with that
// code, so no window waits for events that never come. The engine's events only store what
// they carry; the window shows it from its own timer. The job is over at JobDone, not at
// BurnDone, because the engine is busy until then: Finished comes after JobDone, and what
// follows a job (the next copy, closing, shutting down) starts from there. While a job runs
// the system is kept awake, and closing the window is turned into a cancel.
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

namespace framework {

class Desktop;

namespace sdk {
class TYarrowkinSDK;
}

struct JobProgress {
  float percent = 0;
  float deviceBuffer = 0;
  float cache = 0;
  double bytesWritten = 0;
  double imageSize = 0;
  bool finalizing = false;
  bool seen = false;  // at least one progress event came
};

struct JobResult {
  bool started = false;  // false: the engine refused the start with startCode
  int startCode = 0;
  QString error;           // BurnDone's text; empty on success
  bool cancelled = false;  // the user asked to stop it
  // The engine's word decides: a cancel that came too late to stop the job leaves a job that
  // succeeded.
  bool Succeeded() const { return started && error.isEmpty(); }
};

class JobRunner : public QObject {
  Q_OBJECT

 public:
  // `abort` asks the running job to stop (the engine's Abort); its end still comes as events.
  JobRunner(Desktop& desktop, std::function<void()> abort, QObject* parent = nullptr);
  ~JobRunner() override;

  // Keep the system awake while a job runs (the shared setting "Sleep").
  void SetKeepAwake(bool on) { keepAwake_ = on; }

  // Runs `start` (an engine call that starts a job and returns its result code) on a worker.
  // False when a job is starting or running already.
  bool Start(std::function<int()> start);
  bool Busy() const { return state_ != State::Idle; }
  const JobProgress& Progress() const { return progress_; }

  // Asks the job to stop; false when no job runs. A job that is still starting is stopped as
  // soon as it has started.
  bool Cancel();
  // What a window's close does: true when no job runs; otherwise the job is cancelled, the
  // window stays open, and ReadyToClose follows once the job has ended.
  bool RequestClose();

  // The engine's events: connect them, or call them through Attach.
  void OnProcess(float percent, float deviceBuffer, float cache, double bytesWritten,
                 double imageSize);
  void OnFinalize();
  void OnBurnDone(const QString& error);
  void OnJobDone();

  // Connects the component's events to this runner.
  void Attach(sdk::TYarrowkinSDK& sdk);

 signals:
  // The job started (the engine accepted it).
  void Started();
  // The job is over and the engine free again, or its start was refused.
  void Finished(const framework::JobResult& result);
  // The window may close now: a close was asked for during the job.
  void ReadyToClose();

 private:
  enum class State { Idle, Starting, Running };
  void StartReturned(int code);
  void Finish();

  Desktop& desktop_;
  std::function<void()> abort_;
  bool keepAwake_ = true;
  State state_ = State::Idle;
  std::thread worker_;
  JobProgress progress_;
  JobResult result_;
  bool jobDoneEarly_ = false;
  bool cancelRequested_ = false;
  bool closeRequested_ = false;
};

}  // namespace framework
