/*
 * Reads disc sectors through a cache kept in order of last use, and makes names usable as file
 * names. Read and TryRead both go through Fetch, which looks in the index first and otherwise
 * reads a run of sectors and stores them. The list holds the sectors and the index points into it,
 * so the two must change together. TryRead copies the sector out, because a later Fetch may evict
 * the one pointed to.
 */
#include "filesystems/disc_sectors.h"

#include <algorithm>
#include <vector>

#include "core/exception.h"
#include "devices/device_result.h"

namespace FileSys {

const DiscSector* DiscSectors::Fetch(uint32_t sector) {
  if (const auto found = index_.find(sector); found != index_.end()) {
    // Splicing relinks the node without copying it, so the iterators held in the index stay valid.
    sectors_.splice(sectors_.begin(), sectors_, found->second);
    return &found->second->second;
  }
  uint16_t count = kReadAhead;
  // An end_ of 0 sets no limit. With end_ at 100, sector 98 reads at most 2 sectors and sector 100
  // reads 1.
  if (end_ != 0)
    count = sector >= end_ ? 1 : static_cast<uint16_t>(std::min<uint32_t>(count, end_ - sector));
  if (UINT32_MAX - sector < count) count = 1;
  std::vector<uint8_t> bytes(size_t{count} * kDiscSectorSize);
  // A read ahead that fails may have hit a bad sector after the one wanted: ask again for
  // that one alone before giving up.
  if (!device_.Read10(static_cast<int32_t>(sector), count, bytes)) {
    count = 1;
    bytes.resize(kDiscSectorSize);
    if (!device_.Read10(static_cast<int32_t>(sector), 1, bytes)) return nullptr;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t at = sector + i;
    if (index_.contains(at)) continue;
    if (sectors_.size() >= kCachedSectors) {
      index_.erase(sectors_.back().first);
      sectors_.pop_back();
    }
    sectors_.emplace_front(at, DiscSector{});
    std::copy_n(bytes.begin() + size_t{i} * kDiscSectorSize, kDiscSectorSize,
                sectors_.front().second.begin());
    index_[at] = sectors_.begin();
  }
  // The sectors read ahead went in front of the wanted one, so it moves back to the front.
  // kCachedSectors must not be below kReadAhead, or the wanted sector could be evicted by its own
  // read ahead.
  const auto held = index_.find(sector);
  sectors_.splice(sectors_.begin(), sectors_, held->second);
  return &held->second->second;
}

std::optional<DiscSector> DiscSectors::TryRead(uint32_t sector) {
  const DiscSector* held = Fetch(sector);
  if (!held) return std::nullopt;
  return *held;
}

DiscSector DiscSectors::Read(uint32_t sector) {
  if (const auto view = TryRead(sector)) return *view;
  throw KException(FailureCode());
}

int32_t DiscSectors::FailureCode() const {
  const int32_t code = DrvLib::DeviceSenseToResultCode(device_);
  return code == VX_OK ? VX_UNRECOVERED_READ_ERROR : code;
}

KWideString SafeDiscName(KWideString name) {
  if (name.IsEmpty() || name == u"." || name == u"..") return KWideString(u"_");
  for (char16_t& c : name.str()) {
    if (c == u'/' || c == u'\\' || c == u'\0') c = u'_';
  }
  return name;
}

}  // namespace FileSys
