#pragma once
// What a track holds, from a few of its sectors: no file system, ISO 9660 (with Joliet, an El
// Torito boot record and Rock Ridge), UDF, both, or a blank disc; and the engine's marker of
// compressed or encrypted content in sector 0 of the disc. The drive layer's track questions
// ask it through DrvLib::ITrackContentProbe.
#include <cstdint>

#include "devices/mm_device.h"
#include "devices/track_content_probe.h"

namespace FileSys {

// Track 0 is the last track. A result code; a track beyond the disc's is kind kBlank with 0.
// KException VX_INVALID_SESSION on a disc without tracks, and the device's result code when
// track 1 cannot be asked about (the ISO reader the Rock Ridge test uses is opened first).
int32_t DetectTrackFileSystem(DrvLib::MMDevice& device, int32_t track,
                              DrvLib::TrackFileSystems& found);

class SessionContentProbe final : public DrvLib::ITrackContentProbe {
 public:
  int32_t DetectTrackFileSystem(DrvLib::MMDevice& device, int32_t track,
                                DrvLib::TrackFileSystems& found) override {
    return FileSys::DetectTrackFileSystem(device, track, found);
  }
};

}  // namespace FileSys
