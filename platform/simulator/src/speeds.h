#pragma once
// The speeds the drive offers for each family, in kB/s (1000 bytes a second) as MMC counts.
#include <cstdint>
#include <span>

#include "medium.h"

namespace platform::simulator {

// Fastest first.
std::span<const uint16_t> WriteSpeeds(Family family);
uint16_t MaxReadSpeed(Family family);

}  // namespace platform::simulator
