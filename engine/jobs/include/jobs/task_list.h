#pragma once
// Projects::TaskList: the ordered tasks of one job, its verifier and its end-of-job flags.
#include <memory>
#include <vector>

#include "jobs/job_progress.h"
#include "jobs/task.h"

struct PravikProjectOptions;

namespace Projects {

class TaskList {
 public:
  // eject = EjectAfterBurn, verify = VerifyAfterBurn, test burn = TestBurn, each "on" unless 0
  // (so the leave-unchanged marker 255 counts as on).
  TaskList(const PravikProjectOptions& options, CallBacks& callbacks);
  TaskList(bool eject, bool verify, CallBacks& callbacks);
  TaskList(const TaskList&) = delete;
  TaskList& operator=(const TaskList&) = delete;
  // Tasks are destroyed in list order, then the verifier.
  ~TaskList();

  void AddTask(std::unique_ptr<ITask> task);
  // Before all others: the erase that must run before writing.
  void AddTaskFront(std::unique_ptr<ITask> task);
  void SetVerifier(std::unique_ptr<IVerifier> verifier);
  // A drive the job reads besides its own (the source of a copy, owned elsewhere and alive
  // until the job has ended): the job holds it as it holds its own, from its start to its
  // end, verification included.
  void HoldDrive(DrvLib::MMDevice& drive) { heldDrives_.push_back(&drive); }

  const std::vector<std::unique_ptr<ITask>>& Tasks() const { return tasks_; }
  IVerifier* Verifier() const { return verifier_.get(); }
  JobProgress& Progress() { return progress_; }
  bool Eject() const { return eject_; }
  bool Verify() const { return verify_; }
  bool TestBurn() const { return testBurn_; }
  const std::vector<DrvLib::MMDevice*>& HeldDrives() const { return heldDrives_; }

 private:
  std::vector<std::unique_ptr<ITask>> tasks_;
  std::unique_ptr<IVerifier> verifier_;
  std::vector<DrvLib::MMDevice*> heldDrives_;
  JobProgress progress_;
  bool eject_;
  bool verify_;
  bool testBurn_;
};

}  // namespace Projects
