/*
 * Plays a DVD or BD-RE recorder on top of an image file. Writes are checked against the capacity
 * and handed to the base class, and each good write moves the marks from which the track replies
 * are made. The disc reply is fixed: one session with one track. The BD-RE variant takes the DVD
 * track reply and replaces its size and last address.
 */
#include <algorithm>

#include "devices/image_recorders.h"
#include "devices/medium_type.h"

namespace DrvLib {
namespace {

// The user data capacities of 12 cm discs, in 2048-byte blocks.
struct NominalCapacity {
  uint8_t mediumCode;
  uint32_t blocks;
};
constexpr uint32_t kMinusSingleLayer = 2298496;
constexpr uint32_t kPlusDoubleLayer = 4173824;
constexpr uint32_t kMinusDoubleLayer = 4171712;
constexpr NominalCapacity kCapacities[] = {
    {MediumType::kDVDR, kMinusSingleLayer},
    {MediumType::kDVDRAM, 2236704},
    {MediumType::kDVDRWRestrictedOverwrite, kMinusSingleLayer},
    {MediumType::kDVDRW, kMinusSingleLayer},
    {MediumType::kDVDRWSequential, kMinusSingleLayer},
    {MediumType::kDVDPlusRW, DVDImageDevice::kPlusSingleLayer},
    {MediumType::kDVDPlusR, DVDImageDevice::kPlusSingleLayer},
    {MediumType::kDVDPlusRDL, kPlusDoubleLayer},
    {MediumType::kDVDPlusRWDL, kPlusDoubleLayer},
    {MediumType::kDVDRDL, kMinusDoubleLayer},
};

}  // namespace

uint32_t DVDImageDevice::CapacityOf(uint8_t mediumCode) {
  for (const auto& entry : kCapacities) {
    if (entry.mediumCode == mediumCode) return entry.blocks;
  }
  // A medium code that is not in the table counts as a single-layer DVD+R or DVD+RW.
  return kPlusSingleLayer;
}

DVDImageDevice::DVDImageDevice(KWideString imagePath, bool newImage, uint32_t capacity)
    : ImageDeviceBase(std::move(imagePath), newImage), capacity_(capacity) {}

bool DVDImageDevice::WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) {
  // The sum is made in 64 bits so that it cannot wrap. With a capacity of 2298496, one sector at
  // 2298495 passes and two are refused.
  if (lba < 0 || uint64_t(uint32_t(lba)) + count > capacity_) {
    return Fail(ImageSense::kOutOfRange);
  }
  if (data.size() != size_t{count} * kSectorSize) return Fail(ImageSense::kInvalidField);
  if (!WriteAt(uint64_t(uint32_t(lba)) * kSectorSize, data)) return false;
  // The marks move only after a good write. Writing 16 sectors at 100 and then 16 at 0 leaves
  // writtenSectors_ at 16 and highestEnd_ at 116.
  writtenSectors_ = static_cast<uint32_t>(lba) + count;  // the write position
  highestEnd_ = std::max(highestEnd_, writtenSectors_);
  return Ok();
}

bool DVDImageDevice::ReadDiscInformation(DiscStatusBlock& block) {
  block = DiscStatusBlock{};
  block.dataLength = sizeof(DiscStatusBlock);
  block.status = 0x1E;
  block.firstTrackOnDisc = 1;
  block.SetSessions(1);
  block.SetFirstTrackInLastSession(1);
  block.SetLastTrackInLastSession(1);
  block.validity = 0x03;
  return Ok();
}

// An overwritable disc of one track that spans the whole medium; writing goes on after what
// was written.
bool DVDImageDevice::ReadTrackInformation(uint32_t, TrackInformation& info, uint8_t) {
  info = TrackInformation{};
  info.dataLength = sizeof(TrackInformation);
  info.SetTrack(1);
  info.SetSession(1);
  info.trackMode = 0x04;
  info.dataMode = 0x01;
  info.validity = 0x01;
  info.nextWritableAddress = highestEnd_;
  info.fixedPacketSize = 16;
  info.trackSize = capacity_;
  info.freeBlocks = capacity_ - std::min(highestEnd_, capacity_);
  // With nothing written, highestEnd_ - 1 would wrap to 0xFFFFFFFF, so the address stays zero and
  // its validity bit unset.
  if (highestEnd_ != 0) {
    info.validity |= 0x02;
    info.lastRecordedAddress = highestEnd_ - 1;
  }
  return Ok();
}

bool BDREImageDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                           uint8_t addressType) {
  // Checked here because the DVD version ignores the address.
  if (address != 1) return Fail(ImageSense::kInvalidField);
  DVDImageDevice::ReadTrackInformation(address, info, addressType);
  // The track grows with what was written: two clusters beyond the highest one reached.
  info.trackSize = highestEnd_ == 0 ? kBlankTrackSize : highestEnd_ / 32 * 32 + 64;
  // With highestEnd_ at 100 the size is 96 + 64 = 160 and this address 159: the end of the track,
  // not the last sector written.
  info.lastRecordedAddress = info.trackSize - 1;
  info.validity = 0x03;
  return Ok();
}

}  // namespace DrvLib
