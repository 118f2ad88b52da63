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
      const uint64_t merged = uint64_t{last.length} + extent.length;
      if (last.length % kSector == 0 &&
          uint64_t{last.start} + last.length / kSector == extent.start &&
          merged < kMaxExtentBytes) {
        last.length = static_cast<uint32_t>(merged);
        continue;
      }
    }
    extents_.push_back(extent);
  }
}

uint64_t ExtentList::GetTotalSize() const {
  uint64_t total = 0;
  for (const Extent& extent : extents_) total += extent.length;
  return total;
}

void ExtentList::SetSize(uint64_t bytes) {
  uint64_t covered = 0;
  for (const Extent& extent : extents_) covered += Sectors(extent.length) * kSector;
  if (covered < bytes) throw KException(VX_GENERAL_ERROR);
  uint64_t total = GetTotalSize();
  if (total < bytes) {
    // The last extent's sectors hold the rest: everything before it is whole sectors or the
    // list covers less than it claims, which the check above refused.
    extents_.back().length += static_cast<uint32_t>(bytes - total);
    return;
  }
  while (total > bytes) {
    Extent& last = extents_.back();
    const uint64_t excess = total - bytes;
    if (excess >= last.length) {
      total -= last.length;
      extents_.pop_back();
    } else {
      last.length -= static_cast<uint32_t>(excess);
      total = bytes;
    }
  }
}

}  // namespace FileSys
