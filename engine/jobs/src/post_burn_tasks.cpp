#include "jobs/post_burn_tasks.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/crc16.h"
#include "devices/disc_blocks.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/sense.h"
#include "filesystems/sector_map.h"
#include "vxdata.h"

namespace Projects {
namespace {

namespace Medium = DrvLib::MediumType;

constexpr uint32_t kSectorBytes = 2048;
// The ISO 9660 volume descriptors sit at sector 16; UDF's first anchor at 256 (ECMA-167 3/8.4.2.1),
// the others at the last sector and 256 before it.
constexpr uint32_t kFirstAnchor = 256;
constexpr uint32_t kEndAnchorDistance = 256;
constexpr uint8_t kByTrackNumber = 1;
constexpr uint16_t kDVDBlock = 16;  // an ECC block
constexpr uint16_t kBDBlock = 32;   // a cluster
constexpr uint16_t kAnchorCrcLength = sizeof(AnchorVolumeDescriptorPointer) - sizeof(DescriptorTag);

// The media where later sessions are written in place and readers look at fixed places.
bool NeedsFixedPlaces(uint8_t code) {
  return code == Medium::kDVDRAM || code == Medium::kDVDRWRestrictedOverwrite ||
         code == Medium::kDVDPlusRW || code == Medium::kBDRE;
}

int32_t Failure(const DrvLib::MMDevice& device) {
  return DrvLib::SenseToResultCode(device.GetSenseCode());
}

// ECMA-167 3/7.2.3 and 3/7.2.6: the checksum skips its own byte, the CRC covers the body.
void Seal(AnchorVolumeDescriptorPointer& anchor) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&anchor);
  anchor.tag.crcLength = kAnchorCrcLength;
  anchor.tag.crc = UpdateCRC16(0, std::span(bytes + sizeof(DescriptorTag), kAnchorCrcLength));
  uint8_t sum = 0;
  for (size_t i = 0; i < sizeof(DescriptorTag); ++i) {
    if (i != offsetof(DescriptorTag, checksum)) sum = static_cast<uint8_t>(sum + bytes[i]);
  }
  anchor.tag.checksum = sum;
}

// Whether the sector at `address` holds an anchor that names that sector.
bool HoldsAnchor(DrvLib::MMDevice& device, uint32_t address) {
  std::vector<uint8_t> sector(kSectorBytes);
  if (!device.Read10(static_cast<int32_t>(address), 1, sector)) return false;
  DescriptorTag tag;
  std::memcpy(&tag, sector.data(), sizeof tag);
  return tag.identifier == AnchorVolumeDescriptorPointer::kTagIdentifier && tag.location == address;
}

}  // namespace

void PostBurnTasks::Add(std::unique_ptr<IPostBurnTask> task) {
  if (task) tasks_.push_back(std::move(task));
}

int32_t PostBurnTasks::Run(DrvLib::MMDevice& device) {
  for (const auto& task : tasks_) {
    if (const int32_t code = task->Run(device); code != VX_OK) return code;
  }
  return VX_OK;
}

int32_t Rewrite32Task::Run(DrvLib::MMDevice& device) {
  if (!NeedsFixedPlaces(device.GetMediumType()) || sessionStart_ == 0) return VX_OK;
  // In transfers of at most 64 KiB; the session lies behind what it is copied over.
  std::vector<uint8_t> sectors(size_t{kSectors} * kSectorBytes);
  for (uint16_t done = 0; done < sectors_; done = static_cast<uint16_t>(done + kSectors)) {
    const auto count = static_cast<uint16_t>(std::min<int>(kSectors, sectors_ - done));
    const std::span<uint8_t> part(sectors.data(), size_t{count} * kSectorBytes);
    if (!device.Read10(static_cast<int32_t>(sessionStart_ + done), count, part)) {
      return Failure(device);
    }
    if (!device.Write10(done, count, part)) return Failure(device);
  }
  return VX_OK;
}

int32_t WriteAVDPs::WriteAnchor(DrvLib::MMDevice& device, uint32_t address, uint32_t blockSectors) {
  const uint32_t first = address - address % blockSectors;
  std::vector<uint8_t> block(size_t{blockSectors} * kSectorBytes);
  const auto count = static_cast<uint16_t>(blockSectors);
  if (!device.Read10(static_cast<int32_t>(first), count, block)) return Failure(device);
  AnchorVolumeDescriptorPointer anchor = anchor_;
  anchor.tag.location = address;
  Seal(anchor);
  uint8_t* sector = block.data() + size_t{address - first} * kSectorBytes;
  std::memset(sector, 0, kSectorBytes);
  std::memcpy(sector, &anchor, sizeof anchor);
  return device.Write10(static_cast<int32_t>(first), count, block) ? VX_OK : Failure(device);
}

int32_t WriteAVDPs::Run(DrvLib::MMDevice& device) {
  const uint8_t code = device.GetMediumType();
  if (!NeedsFixedPlaces(code)) return VX_OK;
  const uint32_t block = code == Medium::kBDRE ? kBDBlock : kDVDBlock;
  if (laterSession_) {
    if (const int32_t result = WriteAnchor(device, kFirstAnchor, block); result != VX_OK) {
      return result;
    }
  }
  // A restricted overwrite DVD-RW grows with its sessions: it has no fixed end to mark.
  if (code == Medium::kDVDRWRestrictedOverwrite) return VX_OK;

  DrvLib::TrackInformation track{};
  if (!device.ReadTrackInformation(1, track, kByTrackNumber)) return Failure(device);
  const uint32_t size = track.trackSize;
  if (size == 0) return VX_OK;
  if (const int32_t result = WriteAnchor(device, size - 1, block); result != VX_OK) return result;

  if (size <= kEndAnchorDistance + 1) return VX_OK;
  const uint32_t second = size - 1 - kEndAnchorDistance;
  // On DVD the anchor before the end is kept only where the disc has one already.
  if (code != Medium::kBDRE && !HoldsAnchor(device, second)) return VX_OK;
  if (second <= lastImageSector_) return VX_OK;
  return WriteAnchor(device, second, block);
}

std::unique_ptr<IPostBurnTask> CreateRewrite32Task(const FileSys::FileSysImage& image,
                                                   uint16_t sectors) {
  if (image.GetStart() == 0) return nullptr;
  return std::make_unique<Rewrite32Task>(image.GetStart(), sectors);
}

std::unique_ptr<IPostBurnTask> CreateWriteAVDPs(const FileSys::FileSysImage& image) {
  AnchorVolumeDescriptorPointer anchor{};
  anchor.tag.identifier = AnchorVolumeDescriptorPointer::kTagIdentifier;
  anchor.tag.serialNumber = 1;
  uint32_t last = 0;
  if (image.GetHeadSize() >= kFirstAnchor) {
    if (image.GetTailStart() != FileSys::FileSysImage::kNoTail) {
      last = static_cast<uint32_t>(image.GetTailStart() + image.GetTailSize() - 1);
    }
    if (const FileSys::Sector* sector = image.Read(image.GetStart() + kFirstAnchor)) {
      std::memcpy(&anchor, sector->data(), sizeof anchor);
    }
  }
  return std::make_unique<WriteAVDPs>(image.GetStart() != 0, last, anchor);
}

}  // namespace Projects
