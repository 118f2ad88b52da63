#pragma once
// Formatting rewritable media and BD-R (MMC-6 6.5 FORMAT UNIT), with the progress texts shown
// to the caller. Speeds are KB/s.
#include <chrono>
#include <cstdint>

#include "core/callbacks.h"
#include "devices/mm_device.h"

namespace DrvLib {

// How long a format that the drive took may go on before it is given up (VX_TIMEOUT): a full
// BD-RE format with certification runs for hours.
inline constexpr std::chrono::hours kFormatTimeLimit{4};

// The BD-R recording modes.
enum class BDRFormat : uint8_t { kSRMWithPOW = 0, kSRMWithoutPOW = 1, kRRM = 2 };

// Each waits for the end of the format and answers VX_OK only when the drive finished it:
// VX_FORMAT_ERROR when the unit is not ready, the drive refuses the format or the format fails
// after it began, VX_TIMEOUT when it outlasts kFormatTimeLimit.
// Throws KException VX_GENERAL_ERROR for a sub-type outside BDRFormat.
int32_t FormatBDR(CallBacks& callbacks, MMDevice& device, uint32_t speed, uint8_t subType);
int32_t FormatBDRE(CallBacks& callbacks, MMDevice& device, uint32_t speed);
// Formats a DVD-RW in restricted overwrite (growing its last session) or sequential recording
// (a quick format); any other medium code gives VX_FORMAT_ERROR.
int32_t FormatDVDRWMinus(CallBacks& callbacks, MMDevice& device, uint32_t speed,
                         uint8_t mediumCode);
// Starts the background format of a DVD+RW and does not wait for it: VX_OK once the drive took
// it, else VX_FORMAT_ERROR (not ready) or the drive's sense result.
int32_t FormatDVDRWPlus(CallBacks& callbacks, MMDevice& device, uint32_t speed);

// The speed and write parameters a format is written with; the drive's refusal is no reason
// not to format.
void PrepareFormatWrite(MMDevice& device, uint32_t speed, uint8_t mediumCode);

}  // namespace DrvLib
