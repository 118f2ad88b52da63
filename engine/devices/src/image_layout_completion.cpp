// The last step of opening any image: where each track's sectors lie in the file, the sector
// formats the description left open, the checks that the whole disc is inside the file, and
// the medium the image stands for.
#include <algorithm>

#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

constexpr int64_t kLargestCDImage = 734003200;  // 700 MiB of user data
constexpr uint8_t kCDR = 2;
constexpr uint8_t kDVDR = 5;
constexpr size_t kMaxTracks = 99;

// ECMA-130 14.4 to 14.6: the mode byte of a raw sector and the Mode 2 sub-mode's form bit.
void Probe(DiscLayout::Track& track, const FileBytes& data, uint64_t position) {
  const auto head = data.Read(position, 20);
  const uint8_t mode = head[15];
  const bool form2 = (head[18] & 0x20) != 0;
  const SectorFormat mode2 = form2 ? Formats::kRawForm2 : Formats::kRawForm1;
  if (track.storedSectorSize == 2048) return;  // plain data stays plain
  if (mode == 1) {
    SetFormat(track, Formats::kRawMode1);
  } else if (mode == 2) {
    SetFormat(track, mode2);
  } else if (track.storedSectorSize == 0) {
    SetFormat(track, Formats::kPlain);
  } else {
    // A known stored size whose first sector is not a data sector: it is read as stored.
    SetFormat(track, {track.storedSectorSize, 0, 0});
  }
}

bool IsAudio(const DiscLayout::Track& track) {
  return track.leadingBytes == 0 && track.storedSectorSize >= 2352 &&
         track.trailingBytes == track.storedSectorSize - 2352;
}

}  // namespace

void CompleteLayout(DiscLayout& layout, const FileBytes& data) {
  layout.fileSize = static_cast<int64_t>(data.Size());
  uint64_t position = 0;  // the end of the previous track's data in the file
  size_t kept = layout.tracks.size();
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    auto& track = layout.tracks[i];
    const uint64_t first = position + track.gapBytes;
    if (first > data.Size()) Decline();
    if (track.probe) Probe(track, data, first);
    const uint16_t stored = track.storedSectorSize;
    if (stored == 0 || track.leadingBytes + 2048 > stored ||
        track.leadingBytes + track.trailingBytes > stored) {
      Decline();
    }
    if (track.probe && track.size == 0) {
      track.size =
          static_cast<uint32_t>(std::min<uint64_t>((data.Size() - first) / stored, UINT32_MAX));
      kept = i + 1;
    }
    track.fileOffset = first;
    const uint64_t bytes = uint64_t{track.size} * stored;
    if (!data.Holds(first, bytes)) Decline();
    position = first + bytes;
    track.format =
        IsAudio(track)                                                                     ? 0
        : (track.leadingBytes == 24 || stored == 2056 || stored == 2332 || stored == 2336) ? 2
                                                                                           : 1;
    layout.mediumType = (stored > 2048 || layout.fileSize <= kLargestCDImage) ? kCDR : kDVDR;
    if (kept == i + 1) break;
  }
  layout.tracks.resize(kept);

  // The disc itself: at most 99 tracks (ECMA-130 22.3.3), in ascending order, not
  // overlapping and within 32-bit addresses, and sessions that name their tracks in order.
  if (layout.tracks.size() > kMaxTracks) Decline();
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const auto& track = layout.tracks[i];
    if (track.End() > UINT32_MAX || track.session == 0) Decline();
    if (i > 0) {
      const auto& previous = layout.tracks[i - 1];
      if (track.start < previous.End() || track.session < previous.session) Decline();
    }
  }
  uint16_t expected = 1;
  for (auto& session : layout.sessions) {
    session.lastTrack =
        std::min<uint16_t>(session.lastTrack, static_cast<uint16_t>(layout.tracks.size()));
    if (session.firstTrack != expected || session.lastTrack < session.firstTrack) Decline();
    expected = static_cast<uint16_t>(session.lastTrack + 1);
  }
  if (!layout.tracks.empty() && expected != layout.tracks.size() + 1) Decline();
}

}  // namespace DrvLib::ImageContainers
