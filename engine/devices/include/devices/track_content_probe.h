#pragma once
// The session content probe as the track questions need it. It reads file systems, which the
// layers above know; they hand one in.
#include <cstdint>

namespace DrvLib {

class MMDevice;

// What the probe found on a track.
struct TrackFileSystems {
  enum Kind : int32_t { kNone = 0, kISO9660 = 1, kUDF = 2, kISO9660AndUDF = 3, kBlank = 4 };
  int32_t kind = kNone;
  bool compressed = false;
  bool encrypted = false;
  // Looked for only where ISO 9660 is present.
  bool joliet = false;
  bool bootable = false;
  bool rockRidge = false;
};

class ITrackContentProbe {
 public:
  virtual ~ITrackContentProbe() = default;
  // A result code; track 0 means the last track.
  virtual int32_t DetectTrackFileSystem(MMDevice& device, int32_t track,
                                        TrackFileSystems& found) = 0;
};

}  // namespace DrvLib
