/*
 * Checks how a drive's sense bytes become result codes and text. A table pins chosen ASC/ASCQ
 * pairs, a sweep over all pairs rules out certain codes, and a last test follows the bytes from a
 * fixed-format buffer into a SenseCode.
 */
#include "devices/sense.h"

#include <gtest/gtest.h>

#include "vxdata.h"

namespace DrvLib {
namespace {

struct SenseCase {
  uint8_t key, asc, ascq;
  int32_t code;
};

TEST(SenseToResultCode, MapsAscAndAscqOnly) {
  const SenseCase cases[] = {
      {0x02, 0x3A, 0x01, 354},  // tray closed, whatever the key
      {0x00, 0x3A, 0x01, 354},
      {0x00, 0x00, 0x00, 200},  // "no additional sense" is a code, not success
      {0x05, 0x04, 0x05, VX_GENERAL_ERROR},
      {0x05, 0x3B, 0x00, VX_GENERAL_ERROR},
      {0x05, 0x73, 0x07, VX_GENERAL_ERROR},
      {0x03, 0x30, 0x10, 341},
      {0x03, 0x30, 0x11, 467},
      {0x03, 0x5D, 0xFF, 426},
      {0x03, 0x5D, 0x01, 123},  // the plain medium error, not 423
      {0x07, 0x0C, 0x01, 302},  // write-protect texts shared with 27h
      {0x07, 0x0C, 0x0F, 306},
      {0x05, 0x26, 0x06, 242},
      {0x07, 0x27, 0x02, 305},
      {0x07, 0x27, 0x06, 308},
      {0x05, 0x51, 0x01, 22},
      {0x05, 0x53, 0x02, 461},
      {0x00, 0xFF, 0x01, 457},
      {0x00, 0xFF, 0x02, 458},
      {0x00, 0xFF, 0x00, VX_GENERAL_ERROR},
      {0x05, 0x73, 0x17, 474},  // the last line of the table
      {0x00, 0x00, 0x17, 208},
  };
  for (const auto& c : cases) {
    // The casts to int matter: a uint8_t would be streamed as a character, not as a hex number.
    EXPECT_EQ(SenseToResultCode({c.key, c.asc, c.ascq}), c.code)
        << std::hex << int(c.asc) << "/" << int(c.ascq);
  }
}

TEST(SenseToResultCode, NeverProducesTheCodesWithoutText) {
  for (int asc = 0; asc < 256; ++asc) {
    for (int ascq = 0; ascq < 256; ++ascq) {
      // Key 0 is enough for the sweep, since the key does not take part in the mapping; the first
      // two table rows differ only in it.
      const int32_t code = SenseToResultCode({0, uint8_t(asc), uint8_t(ascq)});
      EXPECT_TRUE(code != 294 && code != 295 && code != 304 && code != 423 &&
                  !(code >= 406 && code <= 409))
          << asc << "/" << ascq;
    }
  }
}

TEST(SenseCode, ComesFromFixedSenseBytesAndKeepsTheWholeKeyByte) {
  // 0x23 is 0x20 | 0x03, so masking the key to its low four bits would give "03/3A/02" below.
  const SenseData sense = MakeFixedSense(0x23, 0x3A, 0x02);  // ILI bit above key 3
  const SenseCode code = SenseCode::FromSense(sense);
  EXPECT_EQ(code, (SenseCode{0x23, 0x3A, 0x02}));
  EXPECT_EQ(sense[0], 0x70);
  EXPECT_EQ(code.ToText().str(), u"23/3A/02");
}

}  // namespace
}  // namespace DrvLib
