#pragma once
// The contracts of a job's parts: tasks run one after another on the job's device, a verifier
// checks what they wrote, post-burn steps finish a disc after its data.
#include <cstdint>

#include "core/wide_string.h"

namespace DrvLib {
class MMDevice;
}

namespace Projects {

class ITask {
 public:
  virtual ~ITask() = default;
  // Does the task's work on the job's thread: 0, or the result code that ends the job.
  virtual int32_t Run(DrvLib::MMDevice& device) = 0;
  // The task changed the medium (writing, erasing); asked after every Run, a failed one too.
  virtual bool HasWrittenMedium() const = 0;
  // The bytes the task will write, for the weighting of the progress; 0 when it writes nothing.
  virtual uint64_t GetSize() const = 0;
  // From another thread, at any time: a Run under way ends as soon as it can, and a Run that
  // begins after the call ends at once (the job may abort a task just before it starts it).
  virtual void Abort() = 0;
  // The text by which the job's end tells that Run failed with `code`, where the task knows
  // more than the code's own text; empty: the code's text.
  virtual KWideString FailureText(int32_t /*code*/) const { return {}; }
};

class IVerifier {
 public:
  virtual ~IVerifier() = default;
  // True when the written data passed.
  virtual bool Run(DrvLib::MMDevice& device) = 0;
  // As ITask::Abort; an aborted verification has not passed.
  virtual void Abort() = 0;
};

// A step a write task runs on the device once its data is written in full, and only then
// (readers are pointed at the new session); the job does not see these.
class IPostBurnTask {
 public:
  virtual ~IPostBurnTask() = default;
  // 0, or a result code, which fails the write task.
  virtual int32_t Run(DrvLib::MMDevice& device) = 0;
};

}  // namespace Projects
