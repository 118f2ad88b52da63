#include "multirecorder/commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace multirecorder {
namespace {

std::vector<uint8_t> Bytes(const Cdb& cdb) {
  return {cdb.bytes.begin(), cdb.bytes.begin() + cdb.length};
}

TEST(CommandBlocks, AreLaidOutByteForByte) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Bytes(cdb::Write10(0x00012345, 32)), (V{0x2A, 0, 0x00, 0x01, 0x23, 0x45, 0, 0, 32, 0}));
  EXPECT_EQ(Bytes(cdb::Inquiry()), (V{0x12, 0, 0, 0, 64, 0}));
  EXPECT_EQ(Bytes(cdb::StartStopUnit(true, false)), (V{0x1B, 1, 0, 0, 0x02, 0}));
  EXPECT_EQ(Bytes(cdb::StartStopUnit(false, true)), (V{0x1B, 0, 0, 0, 0x03, 0}));
  EXPECT_EQ(Bytes(cdb::SynchronizeCache(true)), (V{0x35, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::ReadAtip()), (V{0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 30, 0}));
  EXPECT_EQ(Bytes(cdb::ReadTrackInformation(3)), (V{0x52, 0x01, 0, 0, 0, 3, 0, 0, 38, 0}));
  EXPECT_EQ(Bytes(cdb::ReserveTrack(0x01020304)), (V{0x53, 0, 0, 0, 0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(Bytes(cdb::ModeSense10(0x2A, true, 128)), (V{0x5A, 0, 0xAA, 0, 0, 0, 0, 0, 128, 0}));
  EXPECT_EQ(Bytes(cdb::CloseTrackSession(false, 2, 0x00FF)),
            (V{0x5B, 0, 2, 0, 0x00, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::ReadBufferCapacity()), (V{0x5C, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
  EXPECT_EQ(Bytes(cdb::Blank(true)), (V{0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::SetStreaming(28)), (V{0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0}));
  EXPECT_EQ(Bytes(cdb::SendDvdStructure(0x0F, 22)), (V{0xBF, 0, 0, 0, 0, 0, 0, 0x0F, 0, 22, 0, 0}));
}

TEST(CommandBlocks, SetCdSpeedSendsZeroAsTheMaximum) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Bytes(cdb::SetCdSpeed(0, 0)), (V{0xBB, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::SetCdSpeed(1385, 2770)),
            (V{0xBB, 1, 0x05, 0x69, 0x0A, 0xD2, 0, 0, 0, 0, 0, 0}));
}

TEST(Timestamp, IsTheUtcTimeAsFourteenDigits) {
  const auto stamp = MakeTimestamp({2026, 12, 30, 8, 5, 9});
  const auto* bytes = reinterpret_cast<const uint8_t*>(&stamp);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x14);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(std::string(stamp.digits.begin(), stamp.digits.end()), "20261230080509");
}

TEST(PerformanceDescriptor, CarriesTheEndAndBothRatesPerSecond) {
  const auto d = MakePerformanceDescriptor(0x00123456, 5540, 11080);
  const auto* b = reinterpret_cast<const uint8_t*>(&d);
  const std::vector<uint8_t> expected = {0,    0,    0,    0,    0,    0,    0,    0,   0x00, 0x12,
                                         0x34, 0x56, 0,    0,    0x15, 0xA4, 0,    0,   0x03, 0xE8,
                                         0,    0,    0x2B, 0x48, 0,    0,    0x03, 0xE8};
  EXPECT_EQ(std::vector<uint8_t>(b, b + sizeof d), expected);
}

// A MODE SENSE (10) reply: the 8-byte header announcing `descriptors` bytes of block
// descriptors, then a page of `pageLength` bytes after its two header bytes.
std::vector<uint8_t> ModeReply(uint16_t descriptors, uint8_t page, uint8_t pageLength,
                               size_t size) {
  std::vector<uint8_t> reply(size, 0);
  reply[6] = static_cast<uint8_t>(descriptors >> 8);
  reply[7] = static_cast<uint8_t>(descriptors);
  if (8u + descriptors + 1 < size) {
    reply[8 + descriptors] = page;
    reply[8 + descriptors + 1] = pageLength;
  }
  return reply;
}

TEST(LocateModePage, FollowsTheBlockDescriptorsAndStaysInsideTheReply) {
  auto at8 = LocateModePage(ModeReply(0, 0x05, 0x32, 128), 0x05);
  ASSERT_TRUE(at8);
  EXPECT_EQ(at8->offset, 8u);
  EXPECT_EQ(at8->length, 0x34u);
  auto at16 = LocateModePage(ModeReply(8, 0x05, 0x32, 128), 0x05);
  ASSERT_TRUE(at16);
  EXPECT_EQ(at16->offset, 16u);
  // A page that claims 255 bytes in a reply of 72 ends with the reply.
  auto claimed = LocateModePage(ModeReply(0, 0x2A, 255, 72), 0x2A);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->offset + claimed->length, 72u);
  // Descriptors that run past the reply, another page, or too short a reply: no page.
  EXPECT_FALSE(LocateModePage(ModeReply(0xFFF0, 0x05, 0x32, 128), 0x05));
  EXPECT_FALSE(LocateModePage(ModeReply(0, 0x2A, 0x32, 128), 0x05));
  EXPECT_FALSE(LocateModePage(std::vector<uint8_t>(6, 0), 0x05));
}

TEST(WriteParameters, ShapeThePageByMedium) {
  // DVD+R: packets only when a further session follows.
  auto open = BuildWriteParameters(false, true, true, true, Medium::DvdPlusR, 0x32);
  EXPECT_EQ(open.trackMode & 0x20, 0x20);
  EXPECT_EQ(open.packetSize.value(), 16u);
  auto closed = BuildWriteParameters(false, true, true, false, Medium::DvdPlusR, 0x32);
  EXPECT_EQ(closed.trackMode & 0x20, 0);
  EXPECT_EQ(closed.packetSize.value(), 0u);
  EXPECT_EQ(closed.linkSize, 0);
  EXPECT_EQ(closed.writeType & 0x0F, 2);
  // A test write keeps multisession 11b and sets its bit.
  auto test = BuildWriteParameters(true, true, true, false, Medium::CdR, 0x32);
  EXPECT_EQ(test.trackMode & 0xC0, 0xC0);
  EXPECT_EQ(test.writeType & 0x10, 0x10);
  EXPECT_EQ(test.writeType & 0x0F, 1);  // track at once
  // DVD-R: incremental, fixed packets of 16, link size 16.
  auto dvdr = BuildWriteParameters(false, true, true, false, Medium::DvdR, 0x32);
  EXPECT_EQ(dvdr.writeType & 0x0F, 0);
  EXPECT_EQ(dvdr.trackMode, 0xC0 | 0x20 | 5);
  EXPECT_EQ(dvdr.linkSize, 16);
  EXPECT_EQ(dvdr.writeType & 0x20, 0x20);
  EXPECT_EQ(dvdr.dataBlockType, 8);
  EXPECT_EQ(dvdr.audioPauseLength.value(), 150u);
  // The drive's page length is kept, but never past the page.
  EXPECT_EQ(dvdr.pageLength, 0x32);
  EXPECT_EQ(BuildWriteParameters(false, true, true, false, Medium::CdR, 255).pageLength,
            sizeof(ModePage05) - 2);
}

TEST(MediumFromAtip, ReadsTheDiscTypeBits) {
  EXPECT_EQ(MediumFromAtip(0x00), Medium::CdRom);
  EXPECT_EQ(MediumFromAtip(0x80), Medium::CdR);
  EXPECT_EQ(MediumFromAtip(0xC0), Medium::CdRw);
}

}  // namespace
}  // namespace multirecorder
