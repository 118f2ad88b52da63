// DVD+R, DVD-R and DVD-RW in sequential recording.
#include "fixture.h"

namespace simtest {
namespace {

// Each disc type goes through the whole life of a write-once disc in a fixed order: write, close
// the track, write a second track, close the session, finalize. The order matters because every
// step checks addresses that the step before it left behind.
TEST(DvdRecording, WriteOnceTracksSessionsAndFinalizing) {
  // Tracks end on an ECC block of 16 (DVD) or a cluster of 32 (BD).
  const struct {
    const char* type;
    uint16_t profile;
    uint32_t unit;
  } cases[] = {{"dvd+r", 0x001B, 16}, {"dvd+r-dl", 0x002B, 16}, {"bd-r", 0x0041, 32}};
  for (const auto& c : cases) {
    DriveFolder folder(std::string("[disc]\ntype = ") + c.type + "\n", "write-once");
    auto device = folder.Open();
    Mmc mmc(*device);
    EXPECT_EQ(mmc.CurrentProfile(), c.profile) << c.type;
    ASSERT_TRUE(mmc.Write(0, 20, Pattern(0, 20)).good()) << c.type;
    // The track has been written up to block 20, so block 40 would leave a gap. A write-once track
    // grows only at its next writable address, and the drive answers 5/21/02, invalid address for
    // write.
    EXPECT_EQ(mmc.Write(40, 1, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02})) << c.type;
    ASSERT_TRUE(mmc.Close(1, 1).good()) << c.type;
    // Rounds the 20 written blocks up to a whole unit. Both units give 32 here: 35 / 16 * 16 for
    // DVD and 51 / 32 * 32 for BD.
    const uint32_t second = (20 + c.unit - 1) / c.unit * c.unit;
    EXPECT_EQ(mmc.ReadTrackInfo(1).size, second) << c.type;
    const auto next = mmc.ReadTrackInfo(2);
    EXPECT_EQ(next.start, second) << c.type;
    EXPECT_TRUE(next.nwaValid && next.blank) << c.type;
    ASSERT_TRUE(mmc.Write(second, 16, 2048, 3).good()) << c.type;
    // Closing the session closes the track still open.
    ASSERT_TRUE(mmc.Close(2, 0).good()) << c.type;
    auto disc = mmc.ReadDiscInfo();
    EXPECT_EQ(disc.discStatus, 1) << c.type;
    // The empty session that opens after the closed one is counted too, hence 2 after a single
    // close.
    EXPECT_EQ(disc.sessions, 2) << c.type;
    // Here the units differ: 16 more blocks end at 32 + 16 = 48 on DVD, but at 32 + 32 = 64 on BD,
    // whose cluster is only half filled.
    const uint32_t end = second + (16 + c.unit - 1) / c.unit * c.unit;
    EXPECT_EQ(mmc.ReadToc(),
              (std::vector<Mmc::TocEntry>{{0x14, 1, 0}, {0x14, 2, second}, {0x14, 0xAA, end}}))
        << c.type;
    EXPECT_EQ(mmc.Read(0, 20).data, Pattern(0, 20)) << c.type;
    // Finalizing closes the disc even with an empty session open.
    ASSERT_TRUE(mmc.Close(6, 0).good()) << c.type;
    disc = mmc.ReadDiscInfo();
    EXPECT_EQ(disc.discStatus, 2) << c.type;
    // The empty session is no longer counted once the disc is final.
    EXPECT_EQ(disc.sessions, 1) << c.type;
    EXPECT_EQ(mmc.Write(end, 16, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02})) << c.type;
  }
}

// Write type 2 needs the size of the track before the first block arrives, so the test tries a
// write without a reservation, then reserves, writes and flushes.
TEST(DvdRecording, DashRDiscAtOnceNeedsAReservedTrackAndClosesOnFlush) {
  DriveFolder folder("[disc]\ntype = dvd-r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.writeType = 2;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  // Nothing is reserved yet, so this is a command sequence error, 5/2C/00, and not a bad address.
  EXPECT_EQ(mmc.Write(0, 16, 2048, 1).sense(), (SenseCode{5, 0x2C, 0x00}));
  ASSERT_TRUE(mmc.Reserve(32).good());
  const auto reserved = mmc.ReadTrackInfo(1);
  EXPECT_TRUE(reserved.reserved);
  EXPECT_EQ(reserved.size, 32u);
  ASSERT_TRUE(mmc.Write(0, 32, 2048, 1).good());
  // No close command is sent: the flush after the full reservation is what takes the disc to
  // status 2, complete.
  ASSERT_TRUE(mmc.Synchronize().good());
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 2);
  EXPECT_EQ(mmc.ReadToc().back(), (Mmc::TocEntry{0x14, 0xAA, 32}));
}

// A reservation is whole ECC blocks; the flush pads the last one, and the disc closes.
TEST(DvdRecording, DashRDiscAtOnceClosesOverAPaddedLastBlock) {
  DriveFolder folder("[disc]\ntype = dvd-r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.writeType = 2;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Reserve(20).good());
  // 20 blocks round up to two ECC blocks, 2 * 16 = 32.
  EXPECT_EQ(mmc.ReadTrackInfo(1).size, 32u);
  // Leaves blocks 20 to 31 of the reservation unwritten, so the flush has 12 blocks to pad.
  ASSERT_TRUE(mmc.Write(0, 20, 2048, 1).good());
  ASSERT_TRUE(mmc.Synchronize().good());
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 2);
  EXPECT_EQ(mmc.ReadToc().back(), (Mmc::TocEntry{0x14, 0xAA, 32}));
}

// The same close command ends differently depending on the multi-session field in force when it is
// sent: 3 leaves the disc open for another session, 0 completes it.
TEST(DvdRecording, DashRIncrementalBordersFollowMultiSession) {
  DriveFolder folder("[disc]\ntype = dvd-r-dl\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.CurrentProfile(), 0x0015);
  Mmc::WriteParameters p;
  p.writeType = 0;
  p.multiSession = 3;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  EXPECT_TRUE(mmc.ReadTrackInfo(1).packet);
  ASSERT_TRUE(mmc.Close(2, 0).good());
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 1);
  // The next address is taken from the drive, not computed from the 16 blocks written, since the
  // border between sessions may take up space.
  const auto next = mmc.ReadTrackInfo(2);
  ASSERT_TRUE(next.nwaValid);
  // Must be set before the last close, because the parameters sent earlier would leave the disc
  // appendable again.
  p.multiSession = 0;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Write(next.nwa, 16, 2048, 2).good());
  ASSERT_TRUE(mmc.Close(2, 0).good());
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 2);
}

// Follows one disc through both of its modes. The profile tells which is active: 0x0014 is
// sequential recording, 0x0013 restricted overwrite.
TEST(DvdRecording, DashRwBlankSequentialThenFormattedOverwrite) {
  DriveFolder folder("[disc]\ntype = dvd-rw\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.CurrentProfile(), 0x0014);
  Mmc::WriteParameters p;
  p.writeType = 0;
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  ASSERT_TRUE(mmc.Format(0x15, 2295104).good());
  EXPECT_EQ(mmc.CurrentProfile(), 0x0013);
  // Restricted overwrite takes whole ECC blocks anywhere.
  ASSERT_TRUE(mmc.Write(160, 16, Pattern(160, 16)).good());
  // Block 8 is inside the first ECC block, so a 16-block write from there would cover two halves.
  // It gets the same sense as an out-of-order write on a sequential disc.
  EXPECT_EQ(mmc.Write(8, 16, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
  EXPECT_EQ(mmc.Read(160, 16).data, Pattern(160, 16));
  // Growing the last session of a disc in restricted overwrite keeps what it holds; a
  // sequential disc has no such session.
  ASSERT_TRUE(mmc.Format(0x13, 0).good());
  EXPECT_EQ(mmc.CurrentProfile(), 0x0013);
  EXPECT_EQ(mmc.Read(160, 16).data, Pattern(160, 16));
  ASSERT_TRUE(mmc.Blank(1).good());
  EXPECT_EQ(mmc.CurrentProfile(), 0x0014);
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 0);
  // Blanking has put the disc back in sequential mode, so the format that worked above is now
  // refused as an invalid field in the parameter list.
  EXPECT_EQ(mmc.Format(0x13, 0).sense(), (SenseCode{5, 0x26, 0x00}));
}

}  // namespace
}  // namespace simtest
