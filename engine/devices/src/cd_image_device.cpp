/*
 * Records a CD as an image file that grows strictly at its end, and answers disc and track queries
 * from the layout kept meanwhile. The first block written opens a track, later blocks extend it,
 * and FlushCache closes it by fixing its size. While trackOpen_ is set, the open track is the last
 * one in layout_, and its length is known only through writtenSectors_.
 */
#include <algorithm>
#include <vector>

#include "devices/image_recorders.h"
#include "image_answers.h"

namespace DrvLib {

void CDImageDevice::OpenTrack(int32_t lba, size_t sectorSize) {
  // While a track is open, its start and sector size stay as its first block set them.
  if (trackOpen_) return;
  layout_.AddTrack(static_cast<uint32_t>(std::max(lba, 0)), 0);
  trackOpen_ = true;
  trackSectorSize_ = sectorSize;
}

bool CDImageDevice::AppendBytes(ConstDataBuffer bytes) {
  // The end moves only after a successful write, so a failed one leaves it in place.
  if (!WriteAt(fileEnd_, bytes)) return false;
  fileEnd_ += bytes.size();
  return true;
}

bool CDImageDevice::Append(int32_t lba, uint16_t count, ConstDataBuffer data, size_t sectorSize) {
  OpenTrack(lba, sectorSize);
  const int64_t end = int64_t{lba} + count;
  if (end <= 0) return Ok();  // all of it is pre-gap
  // Sectors before address 0 are dropped from the front: lba -10 with 16 sectors gives end 6, and
  // the last 6 are kept.
  const uint32_t kept = lba >= 0 ? count : static_cast<uint32_t>(end);
  if (!AppendBytes(data.last(kept * sectorSize))) return false;
  writtenSectors_ += kept;
  return Ok();
}

bool CDImageDevice::AppendSilence(uint32_t count, size_t sectorSize) {
  // One buffer of at most 64 sectors serves every round: 152 sectors go out as 64, 64 and 24.
  const std::vector<uint8_t> zeros(sectorSize * std::min<uint32_t>(count, 64));
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min<uint32_t>(count - done, 64);
    if (!AppendBytes(std::span(zeros).first(n * sectorSize))) return false;
    done += n;
  }
  writtenSectors_ += count;
  return true;
}

bool CDImageDevice::WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) {
  // Must come before the modulo and the division by count.
  if (count == 0) return Ok();
  if (data.size() % count != 0) return Fail(ImageSense::kInvalidField);
  const size_t sectorSize = data.size() / count;
  // A data CD image holds the 2048 user bytes of each sector and nothing else.
  if (sectorSize != kSectorSize) return Fail(ImageSense::kInvalidField);
  return Append(lba, count, data, sectorSize);
}

bool CDImageDevice::FlushCache(Milliseconds timeout, bool immediate) {
  if (trackOpen_) {
    auto& track = layout_.tracks.back();
    // A start beyond what was written gives size 0 instead of an unsigned wrap; start 100 with 400
    // written gives 300.
    track.size = writtenSectors_ - std::min(writtenSectors_, track.start);
    trackOpen_ = false;
  }
  return ImageDeviceBase::FlushCache(timeout, immediate);
}

bool CDImageDevice::ReadDiscInformation(DiscStatusBlock& block) {
  ImageAnswers::FillClosedDisc(block, layout_.sessions, true);
  return Ok();
}

bool CDImageDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                         uint8_t addressType) {
  info = TrackInformation{};
  info.dataLength = sizeof(TrackInformation);
  info.trackMode = 0x04;
  info.dataMode = 0x01;
  const auto trackCount = static_cast<uint32_t>(layout_.tracks.size());
  uint32_t number = address;
  // A session number is turned into that session's first track, and the rest works on track
  // numbers.
  if (addressType == 2 && number != 0 && number <= layout_.sessions.size()) {
    number = layout_.sessions[number - 1].firstTrack;
  }
  // The blank area after the last track: where the next track would start and all the
  // room that is left (MMC-6 6.27.3.1, the invisible track).
  const auto blank = [&](uint32_t track, uint32_t start) {
    info.SetTrack(static_cast<uint16_t>(track));
    info.SetSession(static_cast<uint16_t>(layout_.sessions.size() + (track == 255 ? 0 : 1)));
    info.validity = 0x01;
    info.trackStart = start;
    info.nextWritableAddress = start;
    info.freeBlocks = kBlankTrackRoom - std::min(start, kBlankTrackRoom);
    info.trackSize = info.freeBlocks;
    return Ok();
  };
  if (number == 255) {
    // With a last track ending at 1000 the next one starts at 1152; an empty layout starts at 0.
    const uint32_t next =
        layout_.tracks.empty() ? 0 : static_cast<uint32_t>(layout_.tracks.back().End()) + 152;
    info.dataLength = sizeof(TrackInformation);
    return blank(255, next);
  }
  // On an empty disc track 1 is the blank one; the range check below would refuse it.
  if (layout_.sessions.empty() && number == 1) return blank(1, 0);
  if (number == 0 || number > trackCount) return Fail(ImageSense::kInvalidField);
  const auto& track = layout_.tracks[number - 1];
  info.SetTrack(static_cast<uint16_t>(number));
  info.SetSession(track.session);
  info.trackStart = track.start;
  if (trackOpen_ && number == trackCount) {
    // The track being written: it ends where writing goes on.
    info.validity = 0x01;
    info.nextWritableAddress = writtenSectors_;
    info.freeBlocks = kBlankTrackRoom - std::min(writtenSectors_, kBlankTrackRoom);
    return Ok();
  }
  info.trackSize = track.size;
  // An empty track has no last sector, so validity stays 0 and no last address is given.
  if (track.size != 0) {
    info.validity = 0x02;
    info.lastRecordedAddress = static_cast<uint32_t>(track.End() - 1);
  }
  return Ok();
}

}  // namespace DrvLib
