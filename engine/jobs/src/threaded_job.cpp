#include "jobs/threaded_job.h"

#include "core/callbacks.h"
#include "core/exception.h"
#include "devices/mm_device.h"
#include "jobs/result_text.h"
#include "vxdata.h"

namespace Projects {
namespace {

// A task's or verifier's failure to keep its own exceptions ends the job, never the process.
template <typename F>
int32_t Guarded(F&& body) {
  try {
    return body();
  } catch (const KException& e) {
    return e.Code() != VX_OK ? e.Code() : VX_GENERAL_ERROR;
  } catch (...) {
    return VX_UNKNOWN_ERROR;
  }
}

}  // namespace

ThreadedJob::ThreadedJob(IThreadedJobCallback& callback, std::unique_ptr<DrvLib::MMDevice> device,
                         std::unique_ptr<TaskList> tasks, CallBacks& callbacks)
    : callback_(callback),
      callbacks_(callbacks),
      tasks_(std::move(tasks)),
      device_(std::move(device)),
      verify_(tasks_ && tasks_->Verify()) {
  if (!tasks_) throw KException(VX_GENERAL_ERROR, u"Null task list object");
  if (!device_) throw KException(VX_GENERAL_ERROR, u"Null device object");
  multi_ = dynamic_cast<DrvLib::IMultiDevice*>(device_.get());
}

ThreadedJob::~ThreadedJob() { Stop(); }

int32_t ThreadedJob::Start() {
  return KThread::Start(KThreadAttributes().SetPriority(KThreadPriority::High)) ? VX_OK
                                                                                : VX_GENERAL_ERROR;
}

void ThreadedJob::Abort() {
  // The flag first, the position after: the job thread moves the position on before it looks
  // at the flag, so one of the two always sees the other and no task starts unaborted.
  abort_ = true;
  {
    std::lock_guard guard(multiLock_);
    if (multi_) multi_->AbortWriting();
  }
  const size_t position = position_;
  const auto& tasks = tasks_->Tasks();
  if (position < tasks.size()) {
    tasks[position]->Abort();
  } else if (IVerifier* verifier = tasks_->Verifier()) {
    verifier->Abort();
  }
}

int32_t ThreadedJob::RunTasks(bool& written, KWideString& failure) {
  const auto& tasks = tasks_->Tasks();
  for (size_t i = 0; i < tasks.size();) {
    ITask& task = *tasks[i];
    const int32_t code = Guarded([&] { return task.Run(*device_); });
    written = written || task.HasWrittenMedium();
    if (code != VX_OK) {
      failure = task.FailureText(code);
      return code;
    }
    position_ = ++i;
    // Work that was asked to stop is not done; what was all done stands.
    if (abort_ && i < tasks.size()) return VX_ABORTED_BY_USER;
  }
  return VX_OK;
}

bool ThreadedJob::Verify() {
  IVerifier* verifier = tasks_->Verifier();
  if (abort_ || !verify_ || !verifier || tasks_->TestBurn()) return true;
  return Guarded([&] { return verifier->Run(*device_) ? VX_OK : VX_GENERAL_ERROR; }) == VX_OK;
}

void ThreadedJob::Run() {
  DrvLib::MMDevice& device = *device_;
  // Another program that holds the drive is no reason not to try.
  device.LockExclusiveAccess();
  // The drives the job reads besides its own keep their discs until its very end: a copy's
  // source is read again by its verification.
  for (DrvLib::MMDevice* held : tasks_->HeldDrives()) {
    held->LockExclusiveAccess();
    held->LockMedium(true);
  }
  callback_.OnJobStarted(*this);
  device.LockMedium(true);

  bool written = false;
  KWideString taskText;
  int32_t code = RunTasks(written, taskText);
  // A recorder of several that was given up fails the job with its own failure, which names
  // it: also where a task did not see it, and whichever command of the task came upon it
  // first (a write after it, the flush, a close). Only an abort keeps its own word.
  KWideString text;
  if (const auto failure = multi_ ? multi_->GetRecorderFailure() : std::nullopt) {
    if (code != VX_ABORTED_BY_USER)
      code = failure->result != VX_OK ? failure->result : VX_WRITE_ERROR;
    failedRecorder_ = failure->name;
  }
  if (code != VX_OK) {
    // A task's own word stands for its own failure, not for a recorder's that replaced it.
    const bool own = !taskText.IsEmpty() && failedRecorder_.IsEmpty();
    text = own ? taskText : ResultText(callbacks_.Texts(), code);
    if (!failedRecorder_.IsEmpty()) text += u" (" + failedRecorder_ + u")";
  }
  callbacks_.PostBurnDone(text);
  device.LockMedium(false);

  // A job that changed nothing has nothing to verify and no new disc to hand out.
  const bool passed = written && Verify();
  const bool eject = written && passed && tasks_->Eject();
  device.UnlockExclusiveAccess(eject);
  if (eject) device.LoadMedium(true);
  for (DrvLib::MMDevice* held : tasks_->HeldDrives()) {
    held->LockMedium(false);
    held->UnlockExclusiveAccess(false);
  }

  {
    std::lock_guard guard(multiLock_);
    multi_ = nullptr;
  }
  device_.reset();
  callback_.OnJobDone(*this);
}

}  // namespace Projects
