#include "multirecorder/erase_thread.h"

#include <gtest/gtest.h>

namespace multirecorder {
namespace {

// The format descriptors decoded: blocks, type and parameter.
TEST(FormatLists, DescribeTheFormatsTheirMediaNeed) {
  for (const auto& list : {kDvdPlusRwFormatList, kBdReFormatList}) {
    EXPECT_EQ(list[1], 0x82);  // FOV and immediate
    EXPECT_EQ(list[2], 0x00);  // list length 8: one descriptor
    EXPECT_EQ(list[3], 0x08);
  }
  auto blocks = [](const auto& list) {
    return (uint32_t{list[4]} << 24) | (list[5] << 16) | (list[6] << 8) | list[7];
  };
  EXPECT_EQ(blocks(kDvdPlusRwFormatList), 2295104u);
  EXPECT_EQ(kDvdPlusRwFormatList[8] >> 2, 0x26);
  EXPECT_EQ(blocks(kBdReFormatList), 640u);
  EXPECT_EQ(kBdReFormatList[8] >> 2, 0x30);
  EXPECT_EQ((kBdReFormatList[9] << 16) | (kBdReFormatList[10] << 8) | kBdReFormatList[11],
            0x001000);
  // 1 MiB after a format, 8 MiB of a DVD-RAM, in 64 KiB packets.
  EXPECT_EQ(kZeroPacketsAfterFormat * 32 * 2048, 1u << 20);
  EXPECT_EQ(kZeroPacketsDvdRam * 32 * 2048, 8u << 20);
}

TEST(EraseMethodFor, FormatsDvdPlusRwAndBdReZeroesDvdRamAndBlanksTheRest) {
  EXPECT_EQ(EraseMethodFor(Medium::DvdPlusRw), EraseMethod::FormatAndZero);
  EXPECT_EQ(EraseMethodFor(Medium::BdRe), EraseMethod::FormatAndZero);
  EXPECT_EQ(EraseMethodFor(Medium::DvdRam), EraseMethod::Zero);
  EXPECT_EQ(EraseMethodFor(Medium::CdRw), EraseMethod::Blank);
  EXPECT_EQ(EraseMethodFor(Medium::DvdRwSequential), EraseMethod::Blank);
}

}  // namespace
}  // namespace multirecorder
