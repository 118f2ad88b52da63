#pragma once
// The 2048-byte sectors of a disc as the session readers see them: read with READ (10) through
// one device, kept in a small cache so that a directory sector read once for its records is not
// read again for each record's System Use area or identifier, and turned into a KException with
// the device's result code when the drive cannot read them.
#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/byte_view.h"
#include "core/wide_string.h"
#include "devices/mm_device.h"

namespace FileSys {

inline constexpr uint32_t kDiscSectorSize = 2048;
using DiscSector = std::array<uint8_t, kDiscSectorSize>;

class DiscSectors {
 public:
  // Sectors kept at most, and read ahead in one request when a sector is not held.
  static constexpr size_t kCachedSectors = 256;
  static constexpr uint16_t kReadAhead = 16;

  explicit DiscSectors(DrvLib::MMDevice& device) : device_(device) {}

  DrvLib::MMDevice& Device() { return device_; }
  // A read ahead stops at `end`; 0 leaves it unbounded.
  void SetEnd(uint32_t end) { end_ = end; }

  // A copy of the sector (the cache may let it go at the next read); KException with the
  // device's result code when it cannot be read.
  DiscSector Read(uint32_t sector);
  // The sector, or nothing when it cannot be read.
  std::optional<DiscSector> TryRead(uint32_t sector);

  // The result code of the device's last failure, never VX_OK.
  int32_t FailureCode() const;

 private:
  const DiscSector* Fetch(uint32_t sector);

  DrvLib::MMDevice& device_;
  uint32_t end_ = 0;
  // Least recently used last.
  std::list<std::pair<uint32_t, DiscSector>> sectors_;
  std::unordered_map<uint32_t, std::list<std::pair<uint32_t, DiscSector>>::iterator> index_;
};

// A name read from a disc as it may stand in a tree whose names become host paths: an empty
// name, "." and ".." become "_", and so do "/", "\" and NUL inside a name.
KWideString SafeDiscName(KWideString name);

}  // namespace FileSys
