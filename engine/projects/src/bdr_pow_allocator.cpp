#include "projects/bdr_pow_allocator.h"

#include <algorithm>

#include "core/exception.h"
#include "vxdata.h"

namespace Projects {
namespace {

using FileSys::ExtentList;
using FileSys::UDFLib::AllocationKind;

constexpr uint64_t kSector = 2048;
constexpr int32_t kCluster = BDRPOWImageAllocator::kClusterSectors;

[[noreturn]] void Fail(const char16_t* text) { throw KException(VX_GENERAL_ERROR, text); }

int32_t RoundUp(int32_t value, int32_t unit) { return (value + unit - 1) / unit * unit; }

bool Unusable(const BDRTrackSpace& track) { return track.IsClosed() || track.IsFull(); }

int32_t FreeSectors(const BDRTrackSpace& track) {
  return Unusable(track) ? 0 : track.End() - track.nextWritable;
}

}  // namespace

BDRPOWImageAllocator::BDRPOWImageAllocator(BDRTrackSpaces& tracks) : tracks_(tracks) {
  if (tracks_.empty()) Fail(u"No tracks to write specified.");
  // A blank disc: the volume structures and the partition's first sectors get a track of
  // their own, which the later sessions rewrite in place.
  if (const BDRTrackSpace& first = tracks_.front();
      first.nextWritable == 0 && !first.IsFull() && first.End() > kFirstTrackSectors) {
    Split(0, kFirstTrackSectors);
  }
  // The disc's last cluster holds the reserve sequence and the closing anchor: it is never
  // handed out.
  if (BDRTrackSpace& last = tracks_.back(); !Unusable(last)) {
    const int32_t at = (last.End() - 1) / kCluster * kCluster;
    if (at > last.start && at >= last.nextWritable) Split(tracks_.size() - 1, at);
  }
  tracks_.back().Close();
}

void BDRPOWImageAllocator::Split(size_t index, int32_t at) {
  BDRTrackSpace& track = tracks_[index];
  const BDRTrackSpace tail{at, track.End() - at, -1, at};
  track.size = at - track.start;
  // A track taken up to the split point is full, which closes it.
  if (!track.IsClosed() && track.nextWritable >= track.End()) track.Close();
  tracks_.insert(tracks_.begin() + static_cast<ptrdiff_t>(index) + 1, tail);
  for (ptrdiff_t* cursor : {&structures_, &data_}) {
    if (*cursor > static_cast<ptrdiff_t>(index)) ++*cursor;
  }
}

bool BDRPOWImageAllocator::Ready(ptrdiff_t& cursor, ptrdiff_t& other, uint32_t alignment,
                                 bool structures) {
  const auto count = static_cast<ptrdiff_t>(tracks_.size());
  while (cursor < count && Unusable(tracks_[static_cast<size_t>(cursor)])) ++cursor;
  if (cursor >= count) throw KException(VX_TOO_MUCH_DATA);
  // A track the other cursor writes in is shared by splitting it at the next cluster.
  if (cursor == other) {
    BDRTrackSpace& track = tracks_[static_cast<size_t>(cursor)];
    if (structures && FreeSectors(track) < kCluster) {
      track.Close();
      return false;
    }
    const int32_t at = RoundUp(track.nextWritable, kCluster);
    if (at != track.start) {
      if (at < track.start) Fail(u"Split lba shall be in track boundaries");
      // No whole cluster left behind the other cursor: the track stays its own.
      if (at >= track.End()) {
        ++cursor;
        return false;
      }
      Split(static_cast<size_t>(cursor), at);
      ++cursor;
    }
  }
  BDRTrackSpace& track = tracks_[static_cast<size_t>(cursor)];
  if (alignment > 1) {
    const int32_t gap =
        RoundUp(track.nextWritable, static_cast<int32_t>(alignment)) - track.nextWritable;
    if (gap > FreeSectors(track)) {
      track.Close();
      return false;
    }
    if (gap != 0) track.Allocate(gap);
    // The gap may take the track's last sectors: the walk goes on to the next one.
    if (Unusable(track)) return false;
  }
  return true;
}

ExtentList BDRPOWImageAllocator::Take(ptrdiff_t& cursor, ptrdiff_t& other, uint64_t bytes,
                                      uint32_t alignment, bool structures) {
  ExtentList list;
  uint64_t left = bytes;
  while (left > 0) {
    if (cursor < 0) cursor = 0;
    while (!Ready(cursor, other, alignment, structures)) {
    }
    BDRTrackSpace& track = tracks_[static_cast<size_t>(cursor)];
    const uint64_t take = std::min(
        {left, uint64_t(FreeSectors(track)) * kSector, uint64_t{ExtentList::kMaxExtentBytes}});
    list.Append(ExtentList(static_cast<uint32_t>(track.nextWritable), take));
    track.Allocate(static_cast<int32_t>((take + kSector - 1) / kSector));
    left -= take;
    // The rest continues where the first part ends, unaligned.
    alignment = 1;
  }
  return list;
}

ExtentList BDRPOWImageAllocator::Mirror(uint64_t bytes) {
  if (bytes % kSector != 0)
    Fail(u"Metadata mirror extent shall be integral multiple of cluster size");
  const auto sectors = static_cast<int32_t>(bytes / kSector);
  // The last track still open: the closed cluster at the disc's end lies after it.
  auto found = std::find_if(tracks_.rbegin(), tracks_.rend(),
                            [](const BDRTrackSpace& track) { return !Unusable(track); });
  if (found == tracks_.rend()) throw KException(VX_TOO_MUCH_DATA);
  auto index = static_cast<size_t>(tracks_.rend() - found - 1);
  const int32_t at = tracks_[index].End() - sectors;
  if (at < tracks_[index].nextWritable) throw KException(VX_TOO_MUCH_DATA);
  if (at > tracks_[index].start) {
    Split(index, at);
    ++index;
  }
  BDRTrackSpace& track = tracks_[index];
  ExtentList list(static_cast<uint32_t>(track.nextWritable), bytes);
  track.Allocate(sectors);
  return list;
}

ExtentList BDRPOWImageAllocator::AllocateArea(uint64_t bytes) {
  return AllocateAligned(AllocationKind::Entry, bytes, 1);
}

ExtentList BDRPOWImageAllocator::AllocateAligned(AllocationKind kind, uint64_t bytes,
                                                 uint32_t alignment) {
  if (kind == AllocationKind::MirrorData) return Mirror(bytes);
  return Take(structures_, data_, bytes, alignment, true);
}

ExtentList BDRPOWImageAllocator::Allocate(uint64_t bytes) {
  return Take(data_, structures_, bytes, 1, false);
}

uint32_t BDRPOWImageAllocator::GetLastAllocated() const {
  return static_cast<uint32_t>(tracks_.back().End() - 1);
}

}  // namespace Projects
