#include <algorithm>

#include "devices/image_recorders.h"

namespace DrvLib {

bool DVDImageDevice::WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (lba < 0 || uint64_t(uint32_t(lba)) + count > kBlankTrackRoom) {
    return Fail(ImageSense::kOutOfRange);
  }
  if (data.size() != size_t{count} * kSectorSize) return Fail(ImageSense::kInvalidField);
  if (!WriteAt(uint64_t(uint32_t(lba)) * kSectorSize, data)) return false;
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

// An overwritable disc of one track that spans the whole room; writing goes on after what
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
  info.trackSize = kBlankTrackRoom;
  info.freeBlocks = kBlankTrackRoom - std::min(highestEnd_, kBlankTrackRoom);
  if (highestEnd_ != 0) {
    info.validity |= 0x02;
    info.lastRecordedAddress = highestEnd_ - 1;
  }
  return Ok();
}

bool BDREImageDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                           uint8_t addressType) {
  if (address != 1) return Fail(ImageSense::kInvalidField);
  DVDImageDevice::ReadTrackInformation(address, info, addressType);
  // The track grows with what was written: two clusters beyond the highest one reached.
  info.trackSize = highestEnd_ == 0 ? kBlankTrackSize : highestEnd_ / 32 * 32 + 64;
  info.lastRecordedAddress = info.trackSize - 1;
  info.validity = 0x03;
  return Ok();
}

}  // namespace DrvLib
