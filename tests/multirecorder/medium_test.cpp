/*
 * Checks the lookup from a 16-bit MMC profile number to a `Medium`, one table row at a time,
 * including numbers that must come back as `Unknown`.
 */
#include "multirecorder/medium.h"

#include <gtest/gtest.h>

namespace multirecorder {
namespace {

TEST(MediumFromProfile, NamesTheProfilesBurnersKnowAndNoOther) {
  // 0x1B00 is DVD+R's 0x1B with its two bytes swapped: a lookup that read the bytes in the wrong
  // order would give `DvdPlusR` there.
  const std::pair<uint16_t, Medium> cases[] = {
      {0x08, Medium::CdRom},
      {0x09, Medium::CdR},
      {0x0A, Medium::CdRw},
      {0x10, Medium::DvdRom},
      {0x11, Medium::DvdR},
      {0x12, Medium::DvdRam},
      {0x13, Medium::DvdRwRestrictedOverwrite},
      {0x14, Medium::DvdRwSequential},
      {0x1A, Medium::DvdPlusRw},
      {0x1B, Medium::DvdPlusR},
      {0x2B, Medium::DvdPlusRDualLayer},
      {0x40, Medium::BdRom},
      {0x41, Medium::BdRSequential},
      {0x42, Medium::BdRRandom},
      {0x43, Medium::BdRe},
      {0x50, Medium::HdDvdRom},
      {0x51, Medium::HdDvdR},
      {0x52, Medium::HdDvdRam},
      {0x20, Medium::DdCdRom},
      {0x21, Medium::DdCdR},
      {0x22, Medium::DdCdRw},
      {0x00, Medium::Unknown},
      {0x15, Medium::Unknown},  // DVD-R dual layer is not burned here
      {0x1B00, Medium::Unknown},
  };
  // The failing profile is printed in hex, to be found in the table as written.
  for (const auto& [profile, medium] : cases)
    EXPECT_EQ(MediumFromProfile(profile), medium) << std::hex << profile;
}

}  // namespace
}  // namespace multirecorder
