/*
 * Keeps the place of some data on a disc as a list of extents, each a start sector and a length
 * whose high bits hold a type. The constructor cuts one contiguous run into pieces, Append joins
 * lists and merges neighbours, and SetSize trims or grows the end.
 */
#include "filesystems/extent_list.h"

#include <algorithm>

#include "core/exception.h"
#include "vxdata.h"

namespace FileSys {
namespace {
constexpr uint64_t kSector = 2048;
uint64_t Sectors(uint64_t bytes) { return (bytes + kSector - 1) / kSector; }
}  // namespace

ExtentList::ExtentList(uint32_t start, uint64_t bytes, uint16_t partition) : partition_(partition) {
  uint64_t at = start;
  while (bytes > 0) {
    const auto length = static_cast<uint32_t>(std::min<uint64_t>(bytes, kMaxExtentBytes));
    extents_.push_back({length, static_cast<uint32_t>(at)});
    bytes -= length;
    at += kMaxExtentSectors;
  }
}

void ExtentList::Append(const ExtentList& other) {
  for (const Extent& extent : other.extents_) {
    if (!extents_.empty()) {
      Extent& last = extents_.back();
      const uint64_t merged = uint64_t{last.Bytes()} + extent.Bytes();
      // The last extent must fill its sectors, or the unused tail of one would end up in the
      // middle of the data: 4096 bytes at sector 10 can take on an extent that starts at 12.
      if (last.Type() == extent.Type() && last.Bytes() % kSector == 0 &&
          uint64_t{last.start} + last.Bytes() / kSector == extent.start &&
          merged < kMaxExtentBytes) {
        last.length = static_cast<uint32_t>(merged) | (last.Type() << Extent::kTypeShift);
        continue;
      }
    }
    extents_.push_back(extent);
  }
}

uint64_t ExtentList::GetTotalSize() const {
  uint64_t total = 0;
  for (const Extent& extent : extents_) total += extent.Bytes();
  return total;
}

void ExtentList::SetSize(uint64_t bytes) {
  uint64_t total = GetTotalSize();
  if (total < bytes) {
    // Only the last extent grows, and only into the rest of its own last sector: bytes beyond
    // the sectors the list covers are nowhere.
    const uint64_t room =
        extents_.empty() ? 0 : Sectors(extents_.back().Bytes()) * kSector - extents_.back().Bytes();
    // An empty list has no room, so growing it throws here and back() below is not reached.
    if (bytes - total > room) throw KException(VX_GENERAL_ERROR);
    extents_.back().length += static_cast<uint32_t>(bytes - total);
    return;
  }
  while (total > bytes) {
    Extent& last = extents_.back();
    const uint64_t excess = total - bytes;
    if (excess >= last.Bytes()) {
      total -= last.Bytes();
      extents_.pop_back();
    } else {
      // The excess is smaller than the byte count, so the subtraction does not borrow from the
      // type bits.
      last.length -= static_cast<uint32_t>(excess);
      total = bytes;
    }
  }
}

}  // namespace FileSys
