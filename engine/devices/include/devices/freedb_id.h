#pragma once
// The disc id by which online CDDB databases know an audio CD.
#include <cstdint>

#include "core/wide_string.h"
#include "devices/mm_device.h"

namespace DrvLib {

// Eight lower-case hexadecimal digits: the digit sums of the track starts in whole seconds
// (mod 255), the playing time in seconds and the number of tracks. `id` is "00000000" unless
// the disc could be read; VX_NO_MEDIUM for a disc without tracks.
int32_t GetMediumFreedbId(MMDevice& device, KWideString& id);

}  // namespace DrvLib
