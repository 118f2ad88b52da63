#include "core/byte_order.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A record laid out like the ISO 9660 both-byte-order fields: the same value little-endian,
// then big-endian, with odd offsets so that no natural alignment can hide a mistake.
struct Record {
  uint8_t kind;
  Le32 little;
  Be32 big;
  Le16 little16;
  Be16 big16;
  Le64 little64;
  Be64 big64;
};
static_assert(sizeof(Record) == 1 + 4 + 4 + 2 + 2 + 8 + 8);

TEST(ByteOrder, FieldsReadAndWriteTheirBytes) {
  const uint8_t bytes[] = {7,    0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78, 0xCD,
                           0xAB, 0xAB, 0xCD, 8,    7,    6,    5,    4,    3,    2,
                           1,    1,    2,    3,    4,    5,    6,    7,    8};
  Record r;
  static_assert(sizeof bytes == sizeof r);
  std::memcpy(&r, bytes, sizeof r);
  EXPECT_EQ(r.kind, 7);
  EXPECT_EQ(r.little, 0x12345678u);
  EXPECT_EQ(r.big, 0x12345678u);
  EXPECT_EQ(r.little16, 0xABCD);
  EXPECT_EQ(r.big16, 0xABCD);
  EXPECT_EQ(r.little64, 0x0102030405060708u);
  EXPECT_EQ(r.big64, 0x0102030405060708u);

  Record w{};
  w.kind = 7;
  w.little = w.big = 0x12345678u;
  w.little16 = w.big16 = 0xABCD;
  w.little64 = w.big64 = 0x0102030405060708u;
  EXPECT_EQ(std::memcmp(&w, bytes, sizeof w), 0);
}

TEST(ByteOrder, Swaps) {
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapBytes32(0x000000FFu), 0xFF000000u);
}

}  // namespace
