/*
 * Keeps a job's tasks in running order, registers each with the progress object at the same end of
 * the list, and holds the optional verifier and the eject, verify and test flags.
 */
#include "jobs/task_list.h"

#include "vxdata.h"

namespace Projects {

TaskList::TaskList(const PravikProjectOptions& options, CallBacks& callbacks)
    : progress_(callbacks),
      eject_(options.EjectAfterBurn != 0),
      verify_(options.VerifyAfterBurn != 0),
      testBurn_(options.TestBurn != 0) {}

TaskList::TaskList(bool eject, bool verify, CallBacks& callbacks)
    : progress_(callbacks), eject_(eject), verify_(verify), testBurn_(false) {}

TaskList::~TaskList() {
  // Tasks go first to last, before the verifier.
  for (auto& task : tasks_) task.reset();
  verifier_.reset();
}

void TaskList::AddTask(std::unique_ptr<ITask> task) {
  progress_.AddTask(*task);
  tasks_.push_back(std::move(task));
}

void TaskList::AddTaskFront(std::unique_ptr<ITask> task) {
  progress_.AddTaskFront(*task);
  tasks_.insert(tasks_.begin(), std::move(task));
}

void TaskList::SetVerifier(std::unique_ptr<IVerifier> verifier) { verifier_ = std::move(verifier); }

}  // namespace Projects
