#pragma once
// Projects::BDRPOWImageAllocator places a pseudo-overwrite UDF session in the open tracks of a
// BD-R. The track list it is given is the plan that the pseudo-overwrite job carries out: every
// track the allocator splits off is a track the job reserves, and how far each track is taken
// is how far the job appends.
//
// Two cursors walk the tracks: the structure cursor (the partition's own areas, the metadata
// file and its growth, entries) starts at the first track, the data cursor (file data) before
// it. Where both would use one track, the one that arrives splits it at the next cluster
// boundary, so that metadata grows in whole clusters of its own. The metadata mirror goes to
// the end of the last open track, in a track of its own.
//
// Creating it prepares the list: a blank first track keeps its first 320 sectors as a track of
// their own (the volume structures and the partition's start), and the last 32 sectors of the
// disc (the reserve sequence and the closing anchor) are closed off from allocation.
//
// Failures are KException: VX_TOO_MUCH_DATA when no track has space left, VX_GENERAL_ERROR with
// a text for a list or a request that cannot be laid out.
#include <cstdint>

#include "filesystems/udf/udf_partitions.h"
#include "jobs/pow_job.h"

namespace Projects {

class BDRPOWImageAllocator final : public FileSys::UDFLib::IImageAllocator {
 public:
  // The tracks are borrowed and changed as space is taken.
  explicit BDRPOWImageAllocator(BDRTrackSpaces& tracks);

  // The structure cursor, alignment 1.
  FileSys::ExtentList AllocateArea(uint64_t bytes) override;
  // The structure cursor; the metadata mirror's data at the end of the last open track.
  FileSys::ExtentList AllocateAligned(FileSys::UDFLib::AllocationKind kind, uint64_t bytes,
                                      uint32_t alignment) override;
  // The data cursor.
  FileSys::ExtentList Allocate(uint64_t bytes) override;
  // The last sector of the last track.
  uint32_t GetLastAllocated() const override;

  static constexpr uint32_t kClusterSectors = 32;
  // The first track's own sectors on a blank disc: volume structures and the partition start.
  static constexpr int32_t kFirstTrackSectors = 320;

 private:
  // A cursor is an index into the list; -1 is before the first track.
  FileSys::ExtentList Take(ptrdiff_t& cursor, ptrdiff_t& other, uint64_t bytes, uint32_t alignment,
                           bool structures);
  // Makes the track at `cursor` one that can be taken from; false when it was closed or
  // skipped instead and the walk must go on.
  bool Ready(ptrdiff_t& cursor, ptrdiff_t& other, uint32_t alignment, bool structures);
  FileSys::ExtentList Mirror(uint64_t bytes);
  // Splits track `index` at `at`: the part from there becomes a new track after it.
  void Split(size_t index, int32_t at);

  BDRTrackSpaces& tracks_;
  ptrdiff_t structures_ = 0;
  ptrdiff_t data_ = -1;
};

}  // namespace Projects
