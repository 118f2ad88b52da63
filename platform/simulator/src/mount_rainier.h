#pragma once
// A CD-RW formatted Mount Rainier, as a drive that leaves the defect management to the host
// presents it: one closed data track over the formatted disc, holding a lead-in area of 1280
// blocks, then packets of 4352 user blocks each followed by 256 spare blocks, and the format's
// tables at the end of the track, the SDT 288 blocks and the SIP 32 blocks before it.
#include <cstdint>
#include <optional>
#include <string>

#include "config.h"
#include "disc.h"
#include "storage.h"

namespace platform::simulator {

// The disc address of user sector `lba`.
int64_t MountRainierAddress(int64_t lba);

// The disc that `config` describes: its track as long as `capacity` (else the whole CD-RW),
// the image's sectors at their addresses and the tables in place. Nothing, with a reason, when
// the image does not fit before the tables.
std::optional<Disc> LoadMountRainierDisc(SectorStore& store, const DriveConfig& config,
                                         std::string* error);

}  // namespace platform::simulator
