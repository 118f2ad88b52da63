/*
 * Checks that multi-byte fields hold their bytes most significant first, both as fixed-width types
 * that read back as numbers and when a value is stored into an array.
 */
#include "multirecorder/byte_order.h"

#include <gtest/gtest.h>

namespace multirecorder {
namespace {

TEST(BigEndian, FieldsHoldTheMostSignificantByteFirst) {
  Be32 lba = 0x12345678u;
  EXPECT_EQ(lba.bytes, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(lba.value(), 0x12345678u);
  Be24 parameter = 0x001000u;
  EXPECT_EQ(parameter.bytes, (std::array<uint8_t, 3>{0x00, 0x10, 0x00}));
  std::array<uint8_t, 2> length{};
  StoreBigEndian(length, 0x0096);
  EXPECT_EQ(length, (std::array<uint8_t, 2>{0x00, 0x96}));
}

}  // namespace
}  // namespace multirecorder
