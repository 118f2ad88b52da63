/*
 * Turns the layout of an opened image into the records of a raw burn, in disc order from address
 * -150 on. DescribeRawImage walks the tracks with a running position and gives a track an index 0
 * record for its pre-gap, if it has one, and an index 1 record for its body.
 * RawPartsOfStoredSector tells it which parts of a sector the file holds. The records point into
 * the image by byte offset and carry no sector data, so the file has to stay as it is until they
 * are used.
 */
#include "devices/image_raw_layout.h"

#include <array>

#include "devices/raw_sector_layout.h"
#include "devices/tracks.h"

namespace DrvLib {
namespace {

// The lead-in ends where track 1's pre-gap begins (ECMA-130 22.3.2: 00:00:00 absolute).
constexpr int32_t kPregapStart = -150;
constexpr int32_t kMinimumTrack = 300;  // sectors from index 1 on (ECMA-130 20.2: 4 s)

// The sets of parts a raw record may name, by format; the first that makes the stored size is
// taken. A record always carries the user data.
constexpr std::array<uint32_t, 4> kModeOneParts = {
    RawPartBit(rdtData),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtData),
    RawPartBit(rdtData) | RawPartBit(rdtEDCECC),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC),
};
constexpr std::array<uint32_t, 8> kFormParts = {
    RawPartBit(rdtData),
    RawPartBit(rdtSubheaders) | RawPartBit(rdtData),
    RawPartBit(rdtData) | RawPartBit(rdtEDCECC),
    RawPartBit(rdtSubheaders) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtData),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtSubheaders) | RawPartBit(rdtData),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC),
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtSubheaders) | RawPartBit(rdtData) |
        RawPartBit(rdtEDCECC),
};

TRawTrackToAdd Record(int32_t number, int32_t index, int32_t format, uint32_t parts, int32_t start,
                      int32_t length, uint64_t offset) {
  TRawTrackToAdd r{};
  r.Number = number;
  r.Index = index;
  r.Format = format;
  r.DataTypeMask = static_cast<int32_t>(parts);
  r.StartAddress = start;
  r.Length = length;
  r.Offset = static_cast<int64_t>(offset);
  return r;
}

// Sets the text and hands back the code in one call, so a caller can return it directly. Track
// numbers count from 1, which leaves 0 to mean the image as a whole.
int32_t Refuse(std::u16string& reason, std::u16string text, uint32_t track = 0) {
  reason = std::move(text);
  if (track != 0) {
    const std::string digits = std::to_string(track);
    reason += u" (track " + std::u16string(digits.begin(), digits.end()) + u")";
  }
  return VX_NOT_SUPPORTED;
}

}  // namespace

// Compares total sizes. A Form 1 sector stored in 2336 bytes is 8 of subheader, 2048 of data and
// 280 of EDC and ECC, so the fourth set of kFormParts is the answer. As every set names the data
// part, 0 is free to mean that nothing fits.
uint32_t RawPartsOfStoredSector(int32_t format, uint32_t storedSize) {
  const auto layout = static_cast<TRawwriteTrackFormat>(format);
  const auto first = [&](const auto& sets) -> uint32_t {
    for (const uint32_t parts : sets) {
      if (RawSectorLayout::GetSize(layout, parts) == storedSize) return parts;
    }
    return 0;
  };
  switch (format) {
    case rtfAudio:
      return storedSize == RawSectorLayout::GetSize(rtfAudio, RawPartBit(rdtData))
                 ? RawPartBit(rdtData)
                 : 0;
    case rtfMode1:
    case rtfMode2Formless:
      return first(kModeOneParts);
    case rtfMode2Form1:
    case rtfMode2Form2:
      return first(kFormParts);
    default:
      return 0;
  }
}

int32_t DescribeRawImage(VDImageDevice& image, std::vector<TRawTrackToAdd>& records,
                         std::u16string& reason) {
  // A refusal inside the loop leaves the records of the earlier tracks here, so the list counts
  // only when the result is VX_OK.
  records.clear();
  const DiscLayout& layout = image.GetLayout();
  if (layout.tracks.empty()) return Refuse(reason, u"The image holds no track");
  if (layout.sessions.size() > 1) {
    return Refuse(reason, u"A raw burn writes one session; the image holds more");
  }
  // The first address that no record covers yet. Each track has to close up to it, which keeps the
  // records free of holes and overlaps.
  int64_t position = kPregapStart;
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const DiscLayout::Track& track = layout.tracks[i];
    const auto number = static_cast<uint32_t>(i + 1);
    if (track.scrambled) return Refuse(reason, u"The sectors are stored scrambled", number);
    uint8_t format = 0;
    if (const int32_t result = GetTrackFormatEx(image, static_cast<int32_t>(number), format);
        result != VX_OK) {
      return result;
    }
    const uint32_t parts = RawPartsOfStoredSector(format, track.storedSectorSize);
    if (parts == 0) {
      return Refuse(reason, u"No raw sector is stored in the image's sector size", number);
    }
    // CompleteLayout has declined a stored size of zero, so the remainder and the division below
    // are defined.
    if (track.gapBytes % track.storedSectorSize != 0) {
      return Refuse(reason, u"The stored pre-gap is not a whole number of sectors", number);
    }
    const uint32_t storedGap = track.gapBytes / track.storedSectorSize;
    const int64_t gapStart = int64_t{track.start} - storedGap;
    // Sectors missing between the previous record and what the file holds. Track 1 at address 0
    // with nothing stored before it gives 0 - (-150) = 150 empty sectors; with 150 sectors stored
    // it gives 0.
    const int64_t zeros = gapStart - position;
    if (zeros < 0) return Refuse(reason, u"The track overlaps the one before it", number);
    // An index 0 record has one parts mask, so it cannot be empty at its start and stored at its
    // end.
    if (zeros > 0 && storedGap > 0) {
      return Refuse(reason, u"The pre-gap is only partly stored", number);
    }
    if (track.size < static_cast<uint32_t>(kMinimumTrack)) {
      return Refuse(reason, u"The track is shorter than a track can be", number);
    }
    const auto n = static_cast<int32_t>(number);
    if (zeros > 0) {
      // A pre-gap the image does not store: the engine writes it as empty sectors.
      records.push_back(
          Record(n, 0, format, 0, static_cast<int32_t>(position), static_cast<int32_t>(zeros), 0));
    } else if (storedGap > 0) {
      // The stored pre-gap lies right before index 1 in the file: with fileOffset 352800 and 150
      // sectors of 2352 bytes it begins at byte 0.
      records.push_back(Record(n, 0, format, parts, static_cast<int32_t>(gapStart),
                               static_cast<int32_t>(storedGap),
                               track.fileOffset - uint64_t{storedGap} * track.storedSectorSize));
    }
    records.push_back(Record(n, 1, format, parts, static_cast<int32_t>(track.start),
                             static_cast<int32_t>(track.size), track.fileOffset));
    position = static_cast<int64_t>(track.End());
  }
  return VX_OK;
}

}  // namespace DrvLib
