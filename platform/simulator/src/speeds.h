#pragma once
// The speeds the drive offers for each family, in kB/s (1000 bytes a second) as MMC counts.
#include <cstdint>
#include <span>

#include "medium.h"

namespace platform::simulator {

// Fastest first.
std::span<const uint16_t> WriteSpeeds(Family family);
uint16_t MaxReadSpeed(Family family);
// The write speed the drive runs at when asked for `requested`: the nearest it offers (the
// slower of two as near), as a drive rounds the speed a host asks for.
uint16_t WriteSpeedFor(Family family, uint16_t requested);

}  // namespace platform::simulator
