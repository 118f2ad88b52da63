#pragma once
// Projects::EraseTask empties a rewritable disc, quickly or fully, by the means its medium
// needs: BLANK for CD-RW and DVD-RW, overwriting with zeros for DVD-RAM, formatting and
// overwriting for DVD+RW, formatting or overwriting for BD-RE. It runs as a task of a job (the
// erase operation's one task, or the erase before the write tasks of a burn) and ends with the
// EraseDone event on every path: no text when the whole erase was done, else the text of the
// result.
//
// The erase succeeds only when it was done completely: every write, every format and the
// drive's own background work. An abort stops it after the current packet (138); the task
// still waits for the drive and gives it back its speeds and write parameters.
#include <atomic>
#include <cstdint>
#include <memory>

#include "jobs/task.h"

class CallBacks;

namespace Projects {

struct EraseTaskParams {
  bool quick = true;
  uint32_t speedKBs = 0;  // the erase speed handed to the drive
  bool reportProgress = true;
};

class EraseTask final : public ITask {
 public:
  EraseTask(const EraseTaskParams& params, CallBacks& callbacks);

  // VX_OK, or the result code that the EraseDone event also tells.
  int32_t Run(DrvLib::MMDevice& device) override;
  bool HasWrittenMedium() const override { return true; }
  // Erasing has no share of the job's progress bar: it reports its own.
  uint64_t GetSize() const override { return 0; }
  void Abort() override { abort_ = true; }

 private:
  class Eraser;

  const EraseTaskParams params_;
  CallBacks& callbacks_;
  std::atomic<bool> abort_{false};
};

std::unique_ptr<ITask> CreateEraseTask(const EraseTaskParams& params, CallBacks& callbacks);

}  // namespace Projects
