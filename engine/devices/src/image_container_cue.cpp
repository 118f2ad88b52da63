// BIN images described by a cue sheet beside them. Positions in the sheet are sectors of the
// BIN file; a PREGAP adds sectors to the disc that the file does not hold, so it moves the
// disc addresses of its track and of every later one, never the file positions.
#include <algorithm>

#include "devices/cue_sheet.h"
#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

// The sheet's sector size decides the stored size, so that the file is read with the sizes
// its lengths were computed with.
SectorFormat FormatOf(CueTrackType type, uint8_t& probe) {
  probe = 0;
  switch (type) {
    case CueTrackType::Audio:
      return Formats::kWhole;
    case CueTrackType::Mode1_2048:
      return Formats::kPlain;
    case CueTrackType::Mode1_2352:
      return Formats::kRawMode1;
    case CueTrackType::Mode2_2336:
    case CueTrackType::Cdi_2336:
      return Formats::kMode2Body;
    case CueTrackType::Mode2_2352:
      return Formats::kRawForm1;
    case CueTrackType::Cdg:
      return {2448, 0, 96};  // an audio sector and its 96 sub-channel bytes
    case CueTrackType::Cdi_2352:
      probe = 1;
      return {2352, 0, 0};
  }
  Decline();
}

}  // namespace

std::optional<Description> ReadCueSheet(const KWideString& imagePath) {
  const auto cuePath = FindSibling(imagePath, u"cue");
  if (!cuePath) return std::nullopt;
  const CueSheet sheet = CueSheetParser::ParseFile(*cuePath);
  // Only a first FILE of binary sectors has track lengths; a sheet of WAVE or MP3 files is
  // not an image. The image is one data file: the tracks of a later FILE (a sheet of one BIN
  // per track) are refused rather than left out, so that no copy of it lacks them.
  if (sheet.files.empty() || sheet.files.front().type != CueFileType::Binary ||
      sheet.files.front().tracks.empty() ||
      std::any_of(sheet.files.begin() + 1, sheet.files.end(),
                  [](const CueSheetFile& f) { return !f.tracks.empty(); })) {
    Decline();
  }
  const CueSheetFile& file = sheet.files.front();
  // The parser's lengths count each track from its index 1; what lies in the file between
  // the previous track's sectors and its index 1 (its index 0 part, or for the first track
  // whatever precedes its index 1) is its stored pre-gap, in its own sector size.
  Description d;
  d.dataPath = file.fileName;
  uint32_t shift = 0;        // PREGAP sectors so far
  uint32_t regionStart = 0;  // the first position of the track's part of the file
  for (const CueSheetTrack& cue : file.tracks) {
    if (cue.length < 0) Decline();
    const auto indexOne = cue.indexes.find(1);
    const uint32_t first =
        indexOne == cue.indexes.end() ? 0 : static_cast<uint32_t>(indexOne->second.ToFrames());
    if (first < regionStart) Decline();
    uint8_t probe = 0;
    const SectorFormat format = FormatOf(cue.dataType, probe);
    const uint64_t gapBytes = uint64_t{first - regionStart} * format.stored;
    if (gapBytes > UINT32_MAX) Decline();
    regionStart = first + static_cast<uint32_t>(cue.length);
    const auto pregap = static_cast<uint32_t>(cue.preGap.ToFrames());
    shift += pregap;
    d.layout.AddTrack(first + shift, static_cast<uint32_t>(cue.length));
    auto& track = d.layout.tracks.back();
    SetFormat(track, format);
    track.probe = probe;
    track.unstoredPregap = pregap;
    track.gapBytes = static_cast<uint32_t>(gapBytes);
    // Index positions on the disc, index 0 first; a missing lower index repeats the next
    // position, and an unstored pre-gap starts the track's index 0.
    for (const auto& [number, time] : cue.indexes) {
      const uint32_t position = static_cast<uint32_t>(time.ToFrames()) + shift;
      if (track.indexes.size() <= static_cast<size_t>(number)) {
        track.indexes.resize(static_cast<size_t>(number) + 1, position);
      } else {
        track.indexes[static_cast<size_t>(number)] = position;
      }
    }
    if (pregap != 0 && !track.indexes.empty() && !cue.indexes.contains(0)) {
      track.indexes[0] = track.start - pregap;
    }
  }
  return d;
}

}  // namespace DrvLib::ImageContainers
