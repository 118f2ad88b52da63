#pragma once
// The tracks and sessions of a whole disc, as the disc copy and the CD image recorders hold
// them.
#include <cstdint>
#include <vector>

#include "devices/mm_device.h"
#include "devices/track_content_probe.h"

namespace DrvLib {

struct DiscLayout {
  struct Track {
    uint32_t start = 0;
    uint32_t size = 0;
    uint8_t session = 0;
    // The fields below describe a track stored in an image file; the disc questions leave
    // them zero.
    uint32_t gapBytes = 0;
    uint16_t storedSectorSize = 0;
    uint16_t trailingBytes = 0;
    uint16_t leadingBytes = 0;
    uint64_t fileOffset = 0;
    uint8_t format = 0;  // as TTrackInfoData::Format
    uint8_t probe = 0;   // the first stored sector tells the sector format
    // The stored sectors are scrambled (ECMA-130 Annex B) as they come off the disc.
    bool scrambled = false;
    // Sectors before `start` that belong to the track but are not stored: a pre-gap that only
    // moves disc addresses. They read as zeros.
    uint32_t unstoredPregap = 0;
    std::vector<uint32_t> indexes;

    uint64_t End() const { return uint64_t{start} + size; }
  };
  struct Session {
    uint16_t firstTrack = 0;
    uint16_t lastTrack = 0;
  };

  std::vector<Track> tracks;
  std::vector<Session> sessions;
  int64_t fileSize = 0;
  uint8_t mediumType = 0;

  // Appends a track to the last session (session 1 when there is none yet).
  void AddTrack(uint32_t start, uint32_t size);
};

// Replaces `layout` with the sessions and tracks of the disc; the first failing question ends
// it with its result.
int32_t GetDiscLayout(MMDevice& device, DiscLayout& layout, ITrackContentProbe* probe);

}  // namespace DrvLib
