#pragma once
// FileSys::ISOLib::ISOSessionReader: the ISO 9660 structures of one track of a disc read back
// into file trees: the ISO 9660 tree, the Joliet tree, the Rock Ridge tree and the El Torito
// boot entries. The caller owns every tree it is handed.
//
// The disc is hostile: every directory, continuation area and relocation is read once at most
// (a chain that comes back ends there), every length is checked against the sector and the
// volume before anything is read or allocated, and a structure that cannot be right ends the
// read with KException VX_INVALID_FORMAT. Names that could not stand as a path component
// become "_" (SafeDiscName).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "devices/mm_device.h"
#include "filesystems/disc_sectors.h"
#include "filesystems/iso/iso_info.h"
#include "vxdata.h"

namespace FileSys::ISOLib {

// On the root of an ISO 9660, Joliet or Rock Ridge tree: what its volume descriptor says.
struct ISOSessionInfoAttr final : IAttribute {
  static constexpr AttributeKey kKey{"ISOSessionInfoAttr"};
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<ISOSessionInfoAttr>(*this);
  }

  KWideString volumeIdentifier;
  uint32_t descriptorSector = 0;
  uint32_t volumeSpaceSize = 0;
  uint32_t rootExtent = 0;
  uint32_t typeLPathTable = 0;
  uint32_t pathTableSize = 0;
  // Seconds since 1970 UTC.
  int64_t rootDate = 0;
  // The eight identifier texts and the four dates; level 1, switches off.
  ISOInfoEx info;
};

// On the boot directory: the boot record and the initial entry of its catalog.
struct BootSessionInfoAttr final : IAttribute {
  static constexpr AttributeKey kKey{"BootSessionInfoAttr"};
  BootSessionInfoAttr();
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<BootSessionInfoAttr>(*this);
  }

  uint32_t descriptorSector = 0;
  TBootInfoExData entry;
};

// SUSP and Rock Ridge entry kinds, as FindSUSPEntry takes them.
enum class SUSPKind : int32_t {
  kPX = 1,
  kPN = 2,
  kSL = 3,
  kNM = 4,
  kCL = 5,
  kPL = 6,
  kRE = 7,
  kTF = 8,
  kSF = 9,
  kCE = 10,
  kPD = 11,
  kSP = 12,
  kST = 13,
  kER = 14,
  kES = 15,
};

class ISOSessionReader {
 public:
  // The track's first sector comes from its track information. Track -1 is the last one.
  // KException VX_INVALID_SESSION when the disc has no track or the number names none, the
  // device's result code when the track information cannot be read.
  ISOSessionReader(DrvLib::MMDevice& device, int32_t track);

  uint32_t GetStartSector() const { return start_; }

  // The first descriptor of `type` among the sectors start + 16 to start + 36, copied into
  // `buffer`, and its sector; nothing at the set terminator or on an "EMPTY MEDIA" volume.
  // KException with the device's result code for a sector that cannot be read.
  std::optional<uint32_t> FindVolumeDescriptor(uint8_t type, std::span<uint8_t, 2048> buffer);

  // Each: a new root, or null when the session has no such tree.
  std::unique_ptr<DirectoryImpl> ReadISO9660Tree();
  // From the first supplementary descriptor whose escape sequences name Joliet's UCS-2.
  std::unique_ptr<DirectoryImpl> ReadJolietTree();
  // Only when the root's "." record carries an SP or ER entry.
  std::unique_ptr<DirectoryImpl> ReadRockRidgeTree();
  std::unique_ptr<DirectoryImpl> ReadBootTree();

  // Appends the System Use area of the directory record at `offset` of the absolute sector,
  // followed by every continuation area its CE entries name (each area once). False when the
  // sector cannot be read or the record has no System Use area.
  bool ReadSystemUse(uint32_t sector, uint32_t offset, std::vector<uint8_t>& bytes);
  // Appends `length` bytes from `offset` of the absolute sector on, then the areas that their
  // CE entries name. False when a sector cannot be read.
  bool ReadContinuation(uint32_t sector, uint32_t offset, uint32_t length,
                        std::vector<uint8_t>& bytes);
  // The offset of the first entry of the kind, walking the entries by their lengths; -1 when
  // there is none or an entry is malformed first.
  static int32_t FindSUSPEntry(SUSPKind kind, std::span<const uint8_t> bytes);

 private:
  struct Walk;
  struct SystemUse;

  std::unique_ptr<DirectoryImpl> ReadTree(uint8_t type, std::span<const uint8_t> descriptor,
                                          uint32_t sector, bool joliet, bool rockRidge,
                                          uint8_t skip);
  std::optional<uint32_t> FindJolietDescriptor(std::span<uint8_t, 2048> buffer);
  // The first descriptor that `wanted` takes, searched as FindVolumeDescriptor searches.
  std::optional<uint32_t> FindDescriptor(
      std::span<uint8_t, 2048> buffer, const std::function<bool(std::span<const uint8_t>)>& wanted);
  // Lists one folder's records into `directory`, marking it when a sector of it does not read;
  // false when none of them reads.
  bool ReadDirectory(Walk& walk, Directory& directory, uint32_t extent, uint32_t length,
                     uint32_t depth);
  void CollectSystemUse(core::ByteView area, size_t skip, SystemUse& found);
  bool ReadContinuationBytes(uint32_t block, uint32_t offset, uint32_t length,
                             std::vector<uint8_t>& bytes);
  void FollowContinuations(std::vector<uint8_t>& bytes, size_t from);

  DiscSectors sectors_;
  uint32_t start_ = 0;
  // The first sector after the track, as its track information tells it.
  uint32_t end_ = UINT32_MAX;
};

}  // namespace FileSys::ISOLib
