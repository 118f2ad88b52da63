#pragma once
// FORMAT UNIT and BLANK: the formats each medium offers (READ FORMAT CAPACITIES) and the disc
// each leaves behind.
#include <cstdint>
#include <vector>

#include "disc.h"
#include "sense.h"

namespace platform::simulator {

namespace format_type {
// MMC-5 6.5.4.2.
inline constexpr uint8_t kFull = 0x00, kDvdRwFull = 0x10, kDvdRwQuickGrow = 0x13,
                         kDvdRwQuick = 0x15, kDvdPlusRw = 0x26, kBdReSpare = 0x30,
                         kBdReNoSpare = 0x31, kBdRSpare = 0x32;
}  // namespace format_type

struct FormatOption {
  uint8_t type;
  int64_t blocks;
  uint32_t parameter;  // the type-dependent field; for 32h the sub-type
};

// What READ FORMAT CAPACITIES lists for the disc.
std::vector<FormatOption> FormatOptions(const Disc& disc);
Outcome CheckFormat(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks);
// The disc after a format that CheckFormat allowed.
Disc Formatted(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks);
// Whether the format leaves what the disc holds: growing a session adds room behind it.
bool KeepsRecordedData(uint8_t type);

namespace blank_type {
inline constexpr int kFull = 0, kMinimal = 1;
}
Outcome CheckBlank(const Disc& disc, int type);
Disc Blanked(const Disc& disc);

}  // namespace platform::simulator
