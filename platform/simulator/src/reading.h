#pragma once
// What a recorded block reads as: where it is kept, what kind of CD sector it is, and its
// sub-channel, made from the layout where the host did not send one.
#include <cstdint>

#include "cd_sector.h"
#include "drive.h"
#include "sense.h"

namespace platform::simulator {

// READ CD's expected sector types (MMC-5 Table 365).
enum class SectorKind : uint8_t {
  Any = 0,
  Audio = 1,
  Mode1 = 2,
  Mode2Formless = 3,
  Mode2Form1 = 4,
  Mode2Form2 = 5
};

struct CdBlock {
  RawSector main{};
  SubChannel sub{};
  SectorKind kind = SectorKind::Mode1;
};

// Whether a block holds something to read: recorded, or made by the drive in a pre-gap.
bool Readable(const Disc& disc, int64_t lba);
// A block of a CD, whole.
Outcome ReadCdBlock(Drive& drive, int64_t lba, CdBlock& out);
// The 2048 user bytes of a data block of any disc.
Outcome ReadUserBlock(Drive& drive, int64_t lba, std::span<uint8_t> out);

}  // namespace platform::simulator
