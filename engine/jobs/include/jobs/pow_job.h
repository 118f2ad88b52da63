#pragma once
// The BD-R pseudo-overwrite job. On a BD-R formatted for sequential recording with
// pseudo-overwrite (SRM+POW) a layout plans where each part of its image goes: new data behind
// the next writable address of open tracks, changed structures over sectors already recorded,
// which the recorder remaps. The job formats a blank disc, reserves the tracks the plan needs,
// works out which ranges are appended and which are rewritten, and writes exactly those: the
// appends first, then each rewritten 32-sector cluster read, merged and written back. It closes
// no track or session.
//
// The earlier file system stays intact unless the new one is whole: when an append fails or
// the data stops early, nothing is rewritten. A cluster is rewritten only after it was read;
// every sector the image holds replaces the disc's, the others keep what the disc holds. The
// recorder's cache is flushed at the end. A test write changes nothing on the disc (neither
// format, nor reservation, nor any write), but plans and streams all the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "filesystems/sector_map.h"
#include "jobs/write_task_base.h"

class CallBacks;

namespace DrvLib {
class MMDevice;
}

namespace Projects {

// One track of a BD-R: addresses in sectors; lastRecorded -1 when nothing is recorded,
// nextWritable -1 when the track is closed.
struct BDRTrackSpace {
  int32_t start = 0;
  int32_t size = 0;
  int32_t lastRecorded = -1;
  int32_t nextWritable = -1;

  bool IsClosed() const { return nextWritable < 0; }
  bool IsFull() const { return start + size == lastRecorded + 1; }
  int32_t End() const { return start + size; }
  // Takes `count` sectors at the next writable address; a track filled exactly is closed.
  // KException VX_GENERAL_ERROR "Could not allocate space in closed track" for a closed or
  // full track, "Required sector count more than free space" beyond its end.
  void Allocate(int32_t count);
  void Close();
  friend bool operator==(const BDRTrackSpace&, const BDRTrackSpace&) = default;
};
using BDRTrackSpaces = std::vector<BDRTrackSpace>;

// The disc's tracks in order: VX_GENERAL_ERROR unless the medium is a BD-R; a blank disc is one
// open track over the whole capacity, as its invisible track gives it; a device failure answers
// the sense's result code.
int32_t ReadBDRTrackSpaces(DrvLib::MMDevice& device, BDRTrackSpaces& tracks);

// The ranges a plan writes, in sectors.
struct POWExtent {
  uint32_t start = 0;
  uint32_t count = 0;
  friend bool operator==(const POWExtent&, const POWExtent&) = default;
};

// The appends of the plan against the disc's tracks: from each open track's next writable
// address to the planned one (to the track's end when the plan closes it), in whole clusters.
// KException VX_GENERAL_ERROR when the track counts differ or a plan lies behind the disc.
std::vector<POWExtent> PlanAppends(const BDRTrackSpaces& current, const BDRTrackSpaces& planned);
// The parts of the image that lie over what the disc has recorded already.
std::vector<POWExtent> PlanRewrites(const BDRTrackSpaces& current,
                                    const FileSys::FileSysImage2& image);

// `image` is borrowed (KException VX_GENERAL_ERROR when null) and must outlive the job.
// `planned` is the disc's tracks as the layout leaves them (ReadBDRTrackSpaces, then Allocate
// and new tracks cut at cluster boundaries). A plan made on a blank disc before it is formatted
// may give its last open track the size the blank disc showed: formatting takes room for the
// spare areas, and the job ends that track where the formatted disc ends.
std::unique_ptr<WriteTaskBase> CreatePOWJob(const WriteTaskParams& params,
                                            const BDRTrackSpaces& planned,
                                            const FileSys::FileSysImage2* image,
                                            uint32_t cacheBytes, CallBacks& callbacks);

}  // namespace Projects
