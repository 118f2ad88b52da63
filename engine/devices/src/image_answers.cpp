/*
 * Builds drive replies and whole sectors from the description of an image, without touching a
 * device. Both table of contents calls go through Fill, which cuts the list to the caller's buffer
 * and writes the header last, once the length is known. The sector calls lay the stored bytes, or
 * none, into a zeroed sector and leave sync, header and error correction to SectorCodec. Nothing
 * is kept between calls: each result depends on its arguments alone.
 */
#include "image_answers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/msf_time.h"
#include "vxdata.h"

namespace DrvLib::ImageAnswers {
namespace {

constexpr uint8_t kLeadOut = 0xAA;
constexpr uint8_t kAdrPosition = 0x10;

// MMC-6 6.26.2.3: the 4-byte header and 8-byte descriptors of formats 0 and 1.
struct TocHeader {
  Be16 dataLength;  // bytes after this field
  uint8_t first;
  uint8_t last;
};
// Put copies these structs into the reply byte for byte, so padding or a reordered field would
// change what the caller reads.
static_assert(sizeof(TocHeader) == 4);
struct TocDescriptor {
  uint8_t reserved;
  uint8_t adrControl;
  uint8_t track;
  uint8_t reserved2;
  uint8_t address[4];
};
static_assert(sizeof(TocDescriptor) == 8);

TocDescriptor Descriptor(const TocEntry& entry, bool msf) {
  TocDescriptor d{};
  d.adrControl = static_cast<uint8_t>(kAdrPosition | entry.control);
  d.track = entry.track;
  if (msf) {
    // The offset of 150 puts address 0 at 00:02:00; address[0] stays zero in this form.
    const MSFTime time(static_cast<int32_t>(entry.start), 150);
    d.address[1] = time.minute;
    d.address[2] = time.second;
    d.address[3] = time.frame;
  } else {
    // Be32 fixes the byte order before the copy, so the reply is the same on any host.
    const Be32 lba = entry.start;
    std::memcpy(d.address, &lba, 4);
  }
  return d;
}

template <typename T>
void Put(DataBuffer buffer, size_t at, const T& value) {
  std::memcpy(buffer.data() + at, &value, sizeof(T));
}

size_t Fill(DataBuffer buffer, uint8_t first, uint8_t last, std::span<const TocEntry> entries,
            bool msf) {
  if (buffer.size() < sizeof(TocHeader)) return 0;
  // The header check above keeps this subtraction from wrapping. A 24-byte buffer has room for (24
  // - 4) / 8 = 2 descriptors; 20 bytes are then filled and the data length says 18, as it does not
  // count its own two bytes.
  const size_t fit =
      std::min(entries.size(), (buffer.size() - sizeof(TocHeader)) / sizeof(TocDescriptor));
  for (size_t i = 0; i < fit; ++i) {
    Put(buffer, sizeof(TocHeader) + i * sizeof(TocDescriptor), Descriptor(entries[i], msf));
  }
  const size_t filled = sizeof(TocHeader) + fit * sizeof(TocDescriptor);
  Put(buffer, 0, TocHeader{static_cast<uint16_t>(filled - 2), first, last});
  return filled;
}

}  // namespace

size_t FillTocTracks(DataBuffer buffer, std::span<const TocEntry> tracks, uint32_t leadOut,
                     uint8_t first, bool msf) {
  std::vector<TocEntry> entries;
  for (const auto& track : tracks) {
    // A `first` of AAh drops the tracks here, leaving the lead-out that is added below in every
    // case.
    if (first != kLeadOut && track.track >= first) entries.push_back(track);
  }
  // The lead-out takes the control bits of the last track; without tracks these and both track
  // numbers of the header are 0.
  const uint8_t control = tracks.empty() ? 0 : tracks.back().control;
  entries.push_back({kLeadOut, control, leadOut});
  return Fill(buffer, tracks.empty() ? 0 : tracks.front().track,
              tracks.empty() ? 0 : tracks.back().track, entries, msf);
}

size_t FillTocSessions(DataBuffer buffer, uint8_t lastSession, const TocEntry& firstOfLast,
                       bool msf) {
  return Fill(buffer, 1, lastSession, std::span(&firstOfLast, 1), msf);
}

void FillClosedDisc(DiscStatusBlock& block, const std::vector<DiscLayout::Session>& sessions,
                    bool erasable) {
  constexpr uint8_t kErasable = 0x10;
  constexpr uint8_t kComplete = 0x0E;  // last session complete, disc complete
  // Must be read before the block is reset on the next line, which clears the caller's bits.
  const uint8_t keptValidity = block.validity & 0x03;
  block = DiscStatusBlock{};
  block.dataLength = sizeof(DiscStatusBlock);
  block.firstTrackOnDisc = 1;
  block.status = erasable ? kErasable : 0;
  // A blank disc returns early: its status never gets kComplete, and the session count keeps its
  // reset value.
  if (sessions.empty()) {
    block.SetFirstTrackInLastSession(1);
    block.SetLastTrackInLastSession(1);
    block.validity = keptValidity;
    block.lastSessionLeadInStart = 0x005F0000;
    block.lastPossibleLeadOutStart = 0x00460000;
    return;
  }
  block.status |= kComplete;
  block.SetSessions(static_cast<uint16_t>(sessions.size()));
  block.SetFirstTrackInLastSession(sessions.back().firstTrack);
  block.SetLastTrackInLastSession(sessions.back().lastTrack);
  block.validity = keptValidity | 0x0C;
  block.lastSessionLeadInStart = 0x00FFFFFF;
  block.lastPossibleLeadOutStart = 0x00FFFFFF;
}

void RawSector(std::span<const uint8_t> stored, const DiscLayout::Track& track, uint32_t address,
               SectorCodec::Sector out) {
  // Sector 0 of a disc is at 00:02:00 (ECMA-130 14.2).
  const MSFTime time(static_cast<int32_t>(address), 150);
  // Anything beyond the first 2352 bytes, such as sub-channel data, is left behind; `time` is not
  // used, since the sector brings its own header.
  if (stored.size() >= SectorCodec::kSectorSize) {
    std::copy_n(stored.begin(), SectorCodec::kSectorSize, out.begin());
    return;
  }
  std::fill(out.begin(), out.end(), uint8_t{0});
  if (track.leadingBytes == 0) {  // user data alone: Mode 1
    std::copy(stored.begin(), stored.end(), out.begin() + 16);
    SectorCodec::EncodeMode1Sector(out, time, true, true);
    return;
  }
  // A Mode 2 sub-header (twice) and its data: the form bit of the sub-mode decides.
  std::copy(stored.begin(), stored.end(), out.begin() + SectorCodec::kSubheaderOffset);
  // Byte 2 of the sub-header is the sub-mode. It can be tested only after the copy above, and the
  // two forms differ in how much is data and how much error correction.
  if ((out[SectorCodec::kSubheaderOffset + 2] & 0x20) != 0) {
    SectorCodec::EncodeMode2Form2Sector(out, time, true, true);
  } else {
    SectorCodec::EncodeMode2Form1Sector(out, time, true, true);
  }
}

void PregapSector(const DiscLayout::Track& track, uint32_t address, SectorCodec::Sector out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  const MSFTime time(static_cast<int32_t>(address), 150);
  // Other formats, audio among them, keep the zeros from the fill above.
  if (track.format == VX_TRACK_MODE1) {
    SectorCodec::EncodeMode1Sector(out, time, true, true);
  } else if (track.format == VX_TRACK_MODE2) {
    // A sub-header of zeros: Form 1, data.
    SectorCodec::EncodeMode2Form1Sector(out, time, true, true);
  }
}

RawSubChannel PositionSubChannel(const DiscLayout::Track& track, uint8_t number, uint32_t address) {
  // Index 0 before the track's start; from there on the last index position reached.
  uint8_t index = 0;
  if (address >= track.start) {
    index = 1;
    // Starts at 2 because index 1 is already implied by the track's start, and stops at 99, the
    // highest index number. With a start of 1000 and index 2 at 1500, address 900 gives 0, 1499
    // gives 1 and 1500 gives 2.
    for (size_t i = 2; i < std::min<size_t>(track.indexes.size(), 100); ++i) {
      if (track.indexes[i] <= address) index = static_cast<uint8_t>(i);
    }
  }
  const uint8_t control = track.format == VX_TRACK_AUDIO ? 0 : 4;
  const QFrame q = MakePositionQ(control, number, index, static_cast<int32_t>(track.start),
                                 static_cast<int32_t>(address));
  // Index 0 means the pre-gap, so the same value drives both P and the Q frame.
  return MakeSubChannel(index == 0, q);
}

}  // namespace DrvLib::ImageAnswers
