#include "framework/job_runner.h"

#include <QMetaObject>
#include <QPointer>

#include "framework/desktop.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace framework {

JobRunner::JobRunner(Desktop& desktop, std::function<void()> abort, QObject* parent)
    : QObject(parent), desktop_(desktop), abort_(std::move(abort)) {}

JobRunner::~JobRunner() {
  if (worker_.joinable()) worker_.join();
  if (Busy() && keepAwake_) desktop_.KeepAwake(false);
}

bool JobRunner::Start(std::function<int()> start) {
  if (Busy()) return false;
  if (worker_.joinable()) worker_.join();
  state_ = State::Starting;
  progress_ = {};
  result_ = {};
  jobDoneEarly_ = false;
  cancelRequested_ = false;
  if (keepAwake_) desktop_.KeepAwake(true);
  worker_ = std::thread([this, start = std::move(start)] {
    const int code = start();
    QMetaObject::invokeMethod(
        this, [this, code] { StartReturned(code); }, Qt::QueuedConnection);
  });
  return true;
}

// The worker's answer and the engine's events come from different threads, so a short job's
// JobDone may arrive before the answer that it started.
void JobRunner::StartReturned(int code) {
  if (state_ != State::Starting) return;
  if (code != 0) {
    result_.started = false;
    result_.startCode = code;
    Finish();
    return;
  }
  result_.started = true;
  state_ = State::Running;
  emit Started();
  if (jobDoneEarly_) {
    Finish();
  } else if (cancelRequested_) {
    abort_();
  }
}

bool JobRunner::Cancel() {
  if (!Busy()) return false;
  if (cancelRequested_) return true;
  cancelRequested_ = true;
  result_.cancelled = true;
  if (state_ == State::Running) abort_();
  return true;
}

bool JobRunner::RequestClose() {
  if (!Busy()) return true;
  closeRequested_ = true;
  Cancel();
  return false;
}

void JobRunner::OnProcess(float percent, float deviceBuffer, float cache, double bytesWritten,
                          double imageSize) {
  if (!Busy()) return;
  progress_.percent = percent;
  progress_.deviceBuffer = deviceBuffer;
  progress_.cache = cache;
  progress_.bytesWritten = bytesWritten;
  progress_.imageSize = imageSize;
  progress_.seen = true;
}

void JobRunner::OnFinalize() {
  if (Busy()) progress_.finalizing = true;
}

void JobRunner::OnBurnDone(const QString& error) {
  if (Busy()) result_.error = error;
}

void JobRunner::OnJobDone() {
  if (state_ == State::Starting) {
    jobDoneEarly_ = true;
  } else if (state_ == State::Running) {
    Finish();
  }
}

void JobRunner::Finish() {
  state_ = State::Idle;
  if (keepAwake_) desktop_.KeepAwake(false);
  const JobResult result = result_;
  QPointer<JobRunner> self(this);
  emit Finished(result);
  if (self && closeRequested_ && !Busy()) {
    closeRequested_ = false;
    emit ReadyToClose();
  }
}

void JobRunner::Attach(sdk::TYarrowkinSDK& sdk) {
  connect(&sdk, &sdk::TYarrowkinSDK::OnProcess, this, &JobRunner::OnProcess);
  connect(&sdk, &sdk::TYarrowkinSDK::OnFinalize, this, &JobRunner::OnFinalize);
  connect(&sdk, &sdk::TYarrowkinSDK::OnBurnDone, this, &JobRunner::OnBurnDone);
  connect(&sdk, &sdk::TYarrowkinSDK::OnJobDone, this, &JobRunner::OnJobDone);
}

}  // namespace framework
