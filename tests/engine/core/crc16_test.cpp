#include "core/crc16.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(UpdateCRC16, KnownValues) {
  EXPECT_EQ(UpdateCRC16(0, Bytes("123456789")), 0x31C3);
  // The example of ECMA-167 1/7.2.6.
  EXPECT_EQ(UpdateCRC16(0, Bytes("\x70\x6A\x77")), 0x3299);
  EXPECT_EQ(UpdateCRC16(0xFFFF, Bytes("123456789")), 0x29B1);
  EXPECT_EQ(UpdateCRC16(0x1D0F, {}), 0x1D0F);
}

TEST(UpdateCRC16, RunsCanBeFedInPieces) {
  const auto all = Bytes("The quick brown fox jumps over the lazy dog");
  const uint16_t whole = UpdateCRC16(0, all);
  EXPECT_EQ(UpdateCRC16(UpdateCRC16(0, all.first(10)), all.subspan(10)), whole);
}

}  // namespace
