#pragma once
// The write tasks a project puts into its task list: track-at-once per medium family, several
// CD tracks at once (audio, mixed mode, video CD) and session-at-once from a cue sheet. A
// project asks CreateWriteTask for the task of its write method on the medium in the recorder.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/wide_string.h"
#include "devices/dao_cue_sheet.h"
#include "jobs/cacher.h"
#include "jobs/task.h"
#include "jobs/write_task_base.h"
#include "jobs/write_task_params.h"

class CallBacks;

namespace Projects {

// The project option WriteMethod.
namespace WriteMethod {
inline constexpr int32_t kTrackAtOnce = 0;
inline constexpr int32_t kSessionAtOnce = 1;
inline constexpr int32_t kRawDiscAtOnce = 2;
}  // namespace WriteMethod

// Run in order by a track-at-once task once all of its data is on the disc and before it
// closes the medium; the first that fails ends them and fails the task with its code.
using PostBurnTaskList = std::vector<std::unique_ptr<IPostBurnTask>>;

// One track of a run of CD tracks written track at once.
struct MultiTAOTrack {
  uint32_t sectors = 0;       // audio: bytes / 2352 rounded up
  uint32_t pregapFrames = 0;  // 150 before the first track, else the track's pause
  uint8_t kind = 0;           // the data block type of the track; 0 audio
  KWideString isrc;
};

// The track-at-once task for a medium: CD-R/RW, DVD-R (DL), DVD-RW, DVD+R (DL), DVD+RW (DL),
// DVD-RAM, BD-R and BD-RE. Null for any other medium (the project answers
// VX_MEDIUM_NOT_SUPPORTED); the cacher goes with it.
std::unique_ptr<WriteTaskBase> CreateTAOTask(uint8_t mediumCode, std::unique_ptr<ICacher> cacher,
                                             const WriteTaskParams& params, CallBacks& callbacks,
                                             PostBurnTaskList postBurnTasks = {});

// CD tracks one after another, each closed before the next begins.
std::unique_ptr<WriteTaskBase> CreateMultiTAOTask(std::unique_ptr<ICacher> cacher,
                                                  const WriteTaskParams& params,
                                                  CallBacks& callbacks,
                                                  const KWideString& catalogueNumber,
                                                  std::vector<MultiTAOTrack> tracks);

// A whole CD session from its cue sheet (MMC write type 2).
std::unique_ptr<WriteTaskBase> CreateSAOJob(const DAOCueSheet& cueSheet,
                                            std::unique_ptr<ICacher> cacher,
                                            const WriteTaskParams& params, CallBacks& callbacks);

// A whole CD, lead-in to the last lead-out, in the recorder's raw mode with 96 bytes of P-W
// sub-channel per sector: the engine builds every sector's sync, header, EDC/ECC, scrambling
// and its P and Q itself. `sessions` are the sessions in disc order, each its lead-in entry
// first and its lead-out entry last.
using RawSessions = std::vector<std::vector<DAOCueSheetEntryEx>>;
std::unique_ptr<WriteTaskBase> CreateRAWDAOTask(RawSessions sessions,
                                                std::unique_ptr<ICacher> cacher,
                                                const WriteTaskParams& params,
                                                CallBacks& callbacks);
// Whether `task` is one of those raw tasks.
bool WritesRaw(const ITask& task);
// Whether the recorder takes the write parameters of that raw mode (write type 3, data block
// type 3) on the disc it holds, as the raw task sets them; the parameters it had are set
// again. An image recorder takes none: its file holds no sub-channel.
bool TakesRawWriting(DrvLib::MMDevice& device);
// The same for one session from a plain cue sheet: each entry's data form tells which parts
// of its sectors the source supplies.
std::unique_ptr<WriteTaskBase> CreateRAWDAOTaskFromCueSheet(const DAOCueSheet& cueSheet,
                                                            std::unique_ptr<ICacher> cacher,
                                                            const WriteTaskParams& params,
                                                            CallBacks& callbacks);

// Disc at once by write method: session at once, or raw with 96 bytes of sub-channel. Any
// other method throws KException VX_NOT_ALLOWED.
std::unique_ptr<WriteTaskBase> CreateDAOJob(const DAOCueSheet& cueSheet,
                                            std::unique_ptr<ICacher> cacher,
                                            const WriteTaskParams& params, CallBacks& callbacks,
                                            int32_t writeMethod);

// The write task of `writeMethod` for the medium: track at once for method 0 and for every
// medium but CD; on CD, disc at once from `cueSheet` (which must be given) for the others.
// Null when the medium has no track-at-once task.
std::unique_ptr<WriteTaskBase> CreateWriteTask(uint8_t mediumCode, int32_t writeMethod,
                                               std::unique_ptr<ICacher> cacher,
                                               const WriteTaskParams& params, CallBacks& callbacks,
                                               PostBurnTaskList postBurnTasks = {},
                                               const DAOCueSheet* cueSheet = nullptr);

}  // namespace Projects
