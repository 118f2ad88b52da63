#pragma once
// What a failed device command means for the question that sent it.
#include <cstdint>

#include "devices/mm_device.h"
#include "devices/sense.h"

namespace DrvLib {

// The engine result code of the device's last sense data.
int32_t DeviceSenseToResultCode(const MMDevice& device);

// Whether a failure with this sense leaves nothing to learn about the disc: no medium, a unit
// that is not ready, a disc that was changed or a unit that was reset meanwhile, or a command
// that never reached the drive (communication failure, aborted command, or a failure that
// gives no reason at all). An answer pieced together from defaults after such a failure would
// describe no disc, so the question ends with the failure instead.
bool IsDiscUnreachable(const SenseCode& sense);

}  // namespace DrvLib
