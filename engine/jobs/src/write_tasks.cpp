// Which write task writes a medium by a write method.
#include "jobs/write_tasks.h"

#include "core/exception.h"
#include "devices/medium_type.h"
#include "tao_task.h"
#include "vxdata.h"

namespace Projects {
namespace {

// Gives the cases below one way to build a task, so every class named there must take these four
// arguments in this order.
template <typename Task>
std::unique_ptr<WriteTaskBase> Make(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
                                    CallBacks& callbacks, PostBurnTaskList postBurnTasks) {
  return std::make_unique<Task>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
}

}  // namespace

// Picks the task class by medium code alone. It returns null for a code not listed, so callers
// must check the result; the cacher was handed over by value and is destroyed in that case too.
std::unique_ptr<WriteTaskBase> CreateTAOTask(uint8_t mediumCode, std::unique_ptr<ICacher> cacher,
                                             const WriteTaskParams& params, CallBacks& callbacks,
                                             PostBurnTaskList postBurnTasks) {
  using namespace DrvLib::MediumType;
  switch (mediumCode) {
    case kCDR:
    case kCDRW:
      // A CD has no sessions that readers would miss: nothing to do after its data.
      return Make<CDTAOTask>(std::move(cacher), params, callbacks, {});
    case kDVDR:
      return Make<DVDRMinusTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kDVDRAM:
      return Make<DVDRAMTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    // Both formats of the medium share a task, which has to tell them apart itself where it
    // matters.
    case kDVDRWRestrictedOverwrite:
    case kDVDRWSequential:
      return Make<DVDRWMinusTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kDVDPlusRW:
    case kDVDPlusRWDL:
      return Make<DVDRWPlusTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kDVDPlusR:
    case kDVDPlusRDL:
      return Make<DVDRPlusTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kDVDRDL:
      return Make<DVDRMinusDLTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kBDR:
      return Make<BDRTask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    case kBDRE:
      return Make<BDRETask>(std::move(cacher), params, callbacks, std::move(postBurnTasks));
    default:
      return nullptr;
  }
}

// Takes the tracks and the catalogue number instead of a cue sheet, and no tasks to run after the
// burn.
std::unique_ptr<WriteTaskBase> CreateMultiTAOTask(std::unique_ptr<ICacher> cacher,
                                                  const WriteTaskParams& params,
                                                  CallBacks& callbacks,
                                                  const KWideString& catalogueNumber,
                                                  std::vector<MultiTAOTrack> tracks) {
  return std::make_unique<MultiTAOTask>(std::move(cacher), params, callbacks, catalogueNumber,
                                        std::move(tracks));
}

// Takes just the two disc-at-once methods. Any other throws, and the cacher is then freed with the
// call, so the caller cannot go on using it.
std::unique_ptr<WriteTaskBase> CreateDAOJob(const DAOCueSheet& cueSheet,
                                            std::unique_ptr<ICacher> cacher,
                                            const WriteTaskParams& params, CallBacks& callbacks,
                                            int32_t writeMethod) {
  switch (writeMethod) {
    case WriteMethod::kSessionAtOnce:
      return CreateSAOJob(cueSheet, std::move(cacher), params, callbacks);
    case WriteMethod::kRawDiscAtOnce:
      return CreateRAWDAOTaskFromCueSheet(cueSheet, std::move(cacher), params, callbacks);
    default:
      throw KException(VX_NOT_ALLOWED);
  }
}

// The method counts only for CDs: a DVD-R asked for with kSessionAtOnce still goes to
// CreateTAOTask and gets DVDRMinusTask, while a CD-R with the same method gets a session-at-once
// job. A null result from CreateTAOTask is passed on unchanged.
std::unique_ptr<WriteTaskBase> CreateWriteTask(uint8_t mediumCode, int32_t writeMethod,
                                               std::unique_ptr<ICacher> cacher,
                                               const WriteTaskParams& params, CallBacks& callbacks,
                                               PostBurnTaskList postBurnTasks,
                                               const DAOCueSheet* cueSheet) {
  if (writeMethod == WriteMethod::kTrackAtOnce || !DrvLib::IsCD(mediumCode)) {
    return CreateTAOTask(mediumCode, std::move(cacher), params, callbacks,
                         std::move(postBurnTasks));
  }
  // Checked only here, so writing track-at-once or to other media may leave the cue sheet null.
  if (!cueSheet) throw KException(VX_GENERAL_ERROR, u"Disc-at-once writing needs a cue sheet.");
  // The post-burn tasks are not passed on; on this path they are dropped.
  return CreateDAOJob(*cueSheet, std::move(cacher), params, callbacks, writeMethod);
}

}  // namespace Projects
