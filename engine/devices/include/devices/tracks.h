#pragma once
// The sessions and tracks of the disc in a drive.
#include <cstdint>

#include "devices/disc_blocks.h"
#include "devices/mm_device.h"
#include "devices/track_content_probe.h"
#include "vxdata.h"

namespace DrvLib {

// Track and session numbers that no loop over a disc goes past, whatever a drive claims: a CD
// holds at most 99 tracks (ECMA-130 22.3.3), and no track or session number that the engine
// reports needs more than a byte.
inline constexpr uint16_t kMaxCDTracks = 99;
inline constexpr uint16_t kMaxTracks = 255;

// What GetTrackInformation fills besides number, session, start and size.
namespace TrackFlags {
inline constexpr uint32_t kFormat = 0x02;
inline constexpr uint32_t kFileSystem = 0x04;  // the format too
inline constexpr uint32_t kAll = 0x0F;         // what the exports ask
}  // namespace TrackFlags

// The sessions of the disc, the open one not counted; 0 for an empty disc.
uint16_t GetSessionCount(MMDevice& device);
// The tracks of the disc, the open one not counted; 0 for an empty disc.
uint16_t GetTrackCount(MMDevice& device);

// Fills the first 17 bytes of `info` for session 1 to the session count + 1 (the open
// session): VX_BAD_PARAMETER outside that, VX_GENERAL_ERROR for a session without a track.
int32_t GetSessionInformation(MMDevice& device, int32_t session, TSessionInfo& info);

// Track 1 to the track count + 1 (the open track), VX_BAD_PARAMETER outside that. `flags`
// (TrackFlags) asks for the format and the file systems; the file systems need `probe`, and
// without one, or when the probe fails, FileSystem is 0.
int32_t GetTrackInformation(MMDevice& device, int32_t track, TTrackInfoData& info, uint32_t flags,
                            ITrackContentProbe* probe);

// READ TRACK INFORMATION of a track number; a drive that refuses it is asked for the TOC, from
// which start, size and control nibble are taken. False when neither knows the track.
bool GetTrackInfo(MMDevice& device, int32_t track, TrackInformation& info);

// The sector form of a track (VX_RAW_TRACK_*), from the headers of its first sector on a CD.
int32_t GetTrackFormatEx(MMDevice& device, int32_t track, uint8_t& format);

// The image files that can be made of the disc (VX_IMAGE_FORMAT_* bits): the result of the
// track query when one was needed, else VX_OK.
int32_t GetPossibleImageFormats(MMDevice& device, uint16_t& formats);

}  // namespace DrvLib
