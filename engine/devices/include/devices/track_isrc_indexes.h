#pragma once
// The ISRC of an audio track and the positions of its indexes. Neither is in the TOC: both
// are found by reading the Q sub-channel of sectors in and before the track, one sector a
// READ CD (formatted Q). Nothing is written to the disc.
#include <cstdint>
#include <vector>

#include "core/wide_string.h"
#include "devices/mm_device.h"
#include "vxdata.h"

namespace DrvLib {

// The ISRC from the first ISRC frame among the 100 sectors from the track's start: VX_OK with
// `isrc`, VX_NOT_ALLOWED when none of them has one or its text is no valid ISRC, and
// VX_NOT_SUPPORTED when a sub-channel read fails.
int32_t GetTrackISRC(MMDevice& device, const TTrackInfoData& track, KWideString& isrc);

// The sector of each index of an audio track, index 0 (the pre-gap; -150 for a track at
// sector 0) first, index 1 the track's start. An image reader (VDImageDevice) answers from
// its image instead. VX_OK; VX_NOT_ALLOWED for a track that is not
// audio or has no sectors, when no index is found or too many sectors lie out of range;
// VX_NOT_SUPPORTED when a sub-channel read fails, 300 frames in a row carry no position, or
// the question would read more than 16384 frames; VX_GENERAL_ERROR for an empty range.
int32_t GetTrackIndexes(MMDevice& device, const TTrackInfoData& track,
                        std::vector<int32_t>& positions);
// The number of those positions: the highest index + 1. Results as for GetTrackIndexes.
int32_t GetTrackIndexCount(MMDevice& device, const TTrackInfoData& track, int32_t& count);

}  // namespace DrvLib
