#pragma once
// How large the medium in a drive is, and how much of it is used and free, in 2048-byte
// blocks.
#include <cstdint>

#include "devices/mm_device.h"

namespace DrvLib {

// The size of a recorder that takes whatever it is given (an image file).
inline constexpr uint32_t kNoFixedCapacity = 0xFFFFFFFFu;

uint32_t GetMediumSize(MMDevice& device);
// Up to the end of the last recorded track.
uint32_t GetMediumUsedSize(MMDevice& device);
// What can still be written: nothing on a closed disc that cannot be overwritten.
uint32_t GetMediumFreeSize(MMDevice& device);

// The blocks of the file system at the start of the disc: the ISO 9660 volume space, or on
// media written in place the end of the UDF partition. VX_OK with 0 blocks when there is none.
int32_t GetFileSystemVolumeSize(MMDevice& device, uint32_t& blocks);

// Whether the disc holds nothing yet; false for a medium that cannot be written. Throws
// KException with the sense result when the disc cannot be asked.
bool IsMediumEmpty(MMDevice& device);

}  // namespace DrvLib
