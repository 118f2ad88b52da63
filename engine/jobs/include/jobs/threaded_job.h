#pragma once
// Projects::ThreadedJob: one long operation of the engine (burning, erasing, reading a disc
// into a file, ...) run as a task list on one device by a thread of its own, while the call
// that started it has returned. The job runs the tasks in order, stops at the first failure or
// when asked to, verifies what was written where that is wanted, unlocks and ejects the disc,
// and reports its end: BurnDone (the failure's text, none on success), the verifier's events,
// then whatever its owner adds in OnJobDone (the engine posts JobDone there).
//
// The thread is joinable and never detached: the owner of the job joins it (destroying the job
// asks it to stop and joins it).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/threads.h"
#include "core/wide_string.h"
#include "jobs/task_list.h"

class CallBacks;

namespace DrvLib {
class MMDevice;
class IMultiDevice;
}  // namespace DrvLib

namespace Projects {

class ThreadedJob;

// What the job tells its owner, on the job's thread. OnJobDone comes last: the device is gone
// by then, and the job does nothing more after it returns.
class IThreadedJobCallback {
 public:
  virtual ~IThreadedJobCallback() = default;
  virtual void OnJobStarted(ThreadedJob& job) = 0;
  virtual void OnJobDone(ThreadedJob& job) = 0;
};

class IThreadedJob {
 public:
  virtual ~IThreadedJob() = default;
  // VX_OK when the thread runs, VX_GENERAL_ERROR when it could not be made.
  virtual int32_t Start() = 0;
  // From any thread; does not wait. The job ends after the task (or verifier) that runs now
  // has returned.
  virtual void Abort() = 0;
  // Whether the written data is verified at the end; from any thread while the job runs.
  virtual void SetVerify(bool verify) = 0;
  virtual bool GetVerify() const = 0;
};

class ThreadedJob final : public IThreadedJob, private KThread {
 public:
  // Takes the device and the task list. The verify flag starts as the list's, so that a
  // SetVerify made after Start holds. Throws KException VX_GENERAL_ERROR without a list or a
  // device; what was given is released then.
  ThreadedJob(IThreadedJobCallback& callback, std::unique_ptr<DrvLib::MMDevice> device,
              std::unique_ptr<TaskList> tasks, CallBacks& callbacks);
  // Asks a running job to stop and waits for its thread.
  ~ThreadedJob() override;

  int32_t Start() override;
  void Abort() override;
  void SetVerify(bool verify) override { verify_ = verify; }
  bool GetVerify() const override { return verify_; }

  // After the end: the display name of the recorder that failed the job, when the job wrote
  // to several recorders at once and one of them was given up; else empty.
  const KWideString& GetFailedRecorderName() const { return failedRecorder_; }

  // Thread questions for the owner.
  using KThread::IsCurrent;
  using KThread::IsRunning;
  using KThread::Join;
  // Abort and Join.
  using KThread::Stop;

 private:
  void Run() override;
  void OnStopRequested() override { Abort(); }
  // Runs the tasks from the first one on: the result code, VX_OK when all succeeded. Sets
  // `written` when a task changed the medium, and `failure` to the failed task's own text of
  // its failure, if it has one.
  int32_t RunTasks(bool& written, KWideString& failure);
  // Verifies when that is wanted: whether the data passed (true when nothing was verified).
  bool Verify();

  IThreadedJobCallback& callback_;
  CallBacks& callbacks_;
  std::unique_ptr<TaskList> tasks_;
  std::unique_ptr<DrvLib::MMDevice> device_;
  // The device as several recorders, for an abort from another thread: it stops their writer
  // threads too. Cleared under the lock before the device goes.
  std::mutex multiLock_;
  DrvLib::IMultiDevice* multi_ = nullptr;  // guarded by multiLock_
  KWideString failedRecorder_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> verify_;
  // The task that runs, or the list's size once the tasks are done (the verifier's turn).
  // Abort reads it while the job thread moves it on.
  std::atomic<size_t> position_{0};
};

}  // namespace Projects
