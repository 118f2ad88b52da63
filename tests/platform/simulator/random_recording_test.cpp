// Media written anywhere: DVD+RW and BD-RE after formatting, DVD-RAM as it comes, and BD-R
// formatted for pseudo-overwrite.
#include "fixture.h"

namespace simtest {
namespace {

uint32_t Capacity(Mmc& mmc) {
  const auto r = mmc.In({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
  EXPECT_TRUE(r.good());
  return r.data.size() < 8 ? 0
                           : uint32_t{r.data[0]} << 24 | uint32_t{r.data[1]} << 16 |
                                 uint32_t{r.data[2]} << 8 | r.data[3];
}

struct FormatDescriptor {
  uint32_t blocks;
  uint8_t type;
};
std::vector<FormatDescriptor> FormatCapacities(Mmc& mmc) {
  const auto r = mmc.In({0x23, 0, 0, 0, 0, 0, 0, 0x01, 0, 0}, 256);
  EXPECT_TRUE(r.good());
  std::vector<FormatDescriptor> out;
  for (size_t at = 4; at + 8 <= r.data.size(); at += 8) {
    out.push_back({uint32_t{r.data[at]} << 24 | uint32_t{r.data[at + 1]} << 16 |
                       uint32_t{r.data[at + 2]} << 8 | r.data[at + 3],
                   static_cast<uint8_t>(at == 4 ? r.data[at + 4] & 3 : r.data[at + 4] >> 2)});
  }
  return out;
}

TEST(RandomRecording, DvdPlusRwFormatThenWritesAnywhere) {
  DriveFolder folder("[disc]\ntype = dvd+rw\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.CurrentProfile(), 0x001A);
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 0);
  const auto offered = FormatCapacities(mmc);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].type, 1);  // unformatted
  EXPECT_EQ(offered[1].type, 0x26);
  ASSERT_TRUE(mmc.Format(0x26, offered[1].blocks).good());
  EXPECT_EQ(FormatCapacities(mmc)[0].type, 2);
  EXPECT_EQ(Capacity(mmc), offered[1].blocks - 1);
  ASSERT_TRUE(mmc.Write(1000, 16, Pattern(1000, 16)).good());
  ASSERT_TRUE(mmc.Write(3, 1, Pattern(3)).good());
  ASSERT_TRUE(mmc.Write(1000, 1, Pattern(7)).good());
  EXPECT_EQ(mmc.Read(1000, 1).data, Pattern(7));
  EXPECT_EQ(mmc.Read(1001, 15).data, Pattern(1001, 15));
  EXPECT_EQ(mmc.Read(3, 1).data, Pattern(3));
  EXPECT_EQ(mmc.Read(4, 1).data, Bytes(2048));  // formatted blocks read as zeros
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 2);
  // Stopping the background format and closing the session are taken.
  EXPECT_TRUE(mmc.Close(0, 0).good());
  EXPECT_TRUE(mmc.Close(2, 0).good());
  // VERIFY with byte compare finds the block that differs.
  Bytes verify{0x2F, 0x02, 0, 0, 0x03, 0xE9, 0, 0, 2, 0};
  EXPECT_TRUE(mmc.Out(verify, Pattern(1001, 2)).good());
  EXPECT_EQ(mmc.Out(verify, Pattern(1000, 2)).sense(), (SenseCode{0x0E, 0x1D, 0x00}));
  // Formatting again starts over.
  ASSERT_TRUE(mmc.Format(0x26, offered[1].blocks).good());
  EXPECT_EQ(mmc.Read(3, 1).data, Bytes(2048));
}

TEST(RandomRecording, BdReAndDvdRam) {
  {
    DriveFolder folder("[disc]\ntype = bd-re\n");
    auto device = folder.Open();
    Mmc mmc(*device);
    const auto offered = FormatCapacities(mmc);
    ASSERT_GE(offered.size(), 2u);
    ASSERT_TRUE(mmc.Format(0x00, offered[1].blocks).good());
    EXPECT_EQ(Capacity(mmc), offered[1].blocks - 1);
    ASSERT_TRUE(mmc.Write(77, 3, Pattern(77, 3)).good());
    EXPECT_EQ(mmc.Read(77, 3).data, Pattern(77, 3));
    EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 3);
  }
  {
    DriveFolder folder("[disc]\ntype = dvd-ram\n[faults]\nunreadable = 601\n");
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Write(500, 2, Pattern(500, 2)).good());
    EXPECT_EQ(mmc.Read(500, 2).data, Pattern(500, 2));
    // WRITE AND VERIFY reads back what it wrote.
    EXPECT_TRUE(mmc.Out({0x2E, 0, 0, 0, 0x02, 0x50, 0, 0, 1, 0}, Pattern(592)).good());
    EXPECT_EQ(mmc.Read(592, 1).data, Pattern(592));
    EXPECT_EQ(mmc.Out({0x2E, 0, 0, 0, 0x02, 0x59, 0, 0, 1, 0}, Pattern(601)).sense(),
              (SenseCode{3, 0x11, 0x00}));
  }
}

TEST(RandomRecording, BdRPseudoOverwrite) {
  DriveFolder folder("[disc]\ntype = bd-r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  const auto offered = FormatCapacities(mmc);
  ASSERT_EQ(offered.size(), 5u);
  EXPECT_EQ(offered[1].type, 0x00);
  EXPECT_EQ(offered[3].type, 0x32);
  ASSERT_TRUE(mmc.Format(0x32, offered[3].blocks, false, 0).good());
  EXPECT_EQ(mmc.CurrentProfile(), 0x0041);
  const auto pow = mmc.In({0x46, 0x02, 0x00, 0x38, 0, 0, 0, 0, 64, 0}, 64);
  ASSERT_TRUE(pow.good());
  ASSERT_GE(pow.data.size(), 12u);
  EXPECT_EQ(pow.data[10] & 1, 1);  // the pseudo-overwrite feature is current
  ASSERT_TRUE(mmc.Write(0, 64, Pattern(0, 64)).good());
  // A recorded block may be written again, and an overwrite may run on past the NWA.
  ASSERT_TRUE(mmc.Write(16, 16, Pattern(1016, 16)).good());
  ASSERT_TRUE(mmc.Write(48, 32, Pattern(2048, 32)).good());
  EXPECT_EQ(mmc.Read(16, 16).data, Pattern(1016, 16));
  EXPECT_EQ(mmc.Read(48, 32).data, Pattern(2048, 32));
  EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, 80u);
  // Beyond the NWA nothing can be written.
  EXPECT_EQ(mmc.Write(96, 32, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
  // Without pseudo-overwrite, BD-R is strictly sequential.
  DriveFolder plain("[disc]\ntype = bd-r\n", "plain");
  auto other = plain.Open();
  Mmc sequential(*other);
  ASSERT_TRUE(sequential.Write(0, 64, 2048, 1).good());
  EXPECT_EQ(sequential.Write(16, 16, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
}

// MMC-6 6.31: a BD-R in sequential recording reserves a track at an address, a cluster
// boundary behind the next writable address of the open track holding it, which ends there.
TEST(RandomRecording, BdRReservesATrackAtAnAddress) {
  DriveFolder folder("[disc]\ntype = bd-r\n");
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Format(0x32, FormatCapacities(mmc)[3].blocks, false, 0).good());
    const uint32_t capacity = mmc.ReadTrackInfo(1).free;
    ASSERT_GT(capacity, 65536u);
    ASSERT_TRUE(mmc.Write(0, 64, Pattern(0, 64)).good());
    for (const int64_t refused :
         {int64_t{1000}, int64_t{32}, int64_t{64}, int64_t{capacity} + 32}) {
      EXPECT_EQ(mmc.ReserveAt(refused).sense(), (SenseCode{5, 0x24, 0x00})) << refused;
    }
    ASSERT_TRUE(mmc.ReserveAt(1024).good());
    auto first = mmc.ReadTrackInfo(1);
    EXPECT_TRUE(first.reserved);
    EXPECT_EQ(first.size, 1024u);
    EXPECT_EQ(first.nwa, 64u);
    EXPECT_EQ(first.free, 960u);
    auto second = mmc.ReadTrackInfo(2);
    EXPECT_FALSE(second.reserved);
    EXPECT_TRUE(second.blank);
    EXPECT_EQ(second.start, 1024u);
    EXPECT_EQ(second.nwa, 1024u);
    EXPECT_EQ(second.size, capacity - 1024);
    // Both tracks take appends at their own next writable address, and a reserved one splits
    // into two reserved ones, the later tracks numbered on.
    ASSERT_TRUE(mmc.Write(1024, 32, Pattern(1024, 32)).good());
    ASSERT_TRUE(mmc.Write(64, 32, Pattern(64, 32)).good());
    EXPECT_EQ(mmc.Write(128, 32, 2048, 0).sense(), (SenseCode{5, 0x21, 0x02}));
    ASSERT_TRUE(mmc.ReserveAt(512).good());
    EXPECT_EQ(mmc.ReadTrackInfo(1).size, 512u);
    second = mmc.ReadTrackInfo(2);
    EXPECT_TRUE(second.reserved);
    EXPECT_EQ(second.start, 512u);
    EXPECT_EQ(second.size, 512u);
    EXPECT_EQ(second.nwa, 512u);
    EXPECT_EQ(mmc.ReadTrackInfo(3).nwa, 1056u);
    EXPECT_EQ(mmc.ReadDiscInfo().lastTrackLastSession, 3);
    // What was recorded before stays where it was, and may be written over.
    EXPECT_EQ(mmc.Read(0, 96).data, Pattern(0, 96));
    ASSERT_TRUE(mmc.Write(0, 32, Pattern(5000, 32)).good());
    EXPECT_EQ(mmc.Read(0, 32).data, Pattern(5000, 32));
    // At most 16 tracks are open.
    for (int64_t at = 4096; mmc.ReadDiscInfo().lastTrackLastSession < 16; at += 32) {
      ASSERT_TRUE(mmc.ReserveAt(at).good()) << at;
    }
    EXPECT_EQ(mmc.ReserveAt(65536).sense(), (SenseCode{5, 0x72, 0x05}));
  }
  // The tracks are the disc's: a new process finds them.
  auto device = folder.Open();
  Mmc mmc(*device);
  mmc.Settle();
  EXPECT_EQ(mmc.ReadDiscInfo().lastTrackLastSession, 16);
  EXPECT_EQ(mmc.ReadTrackInfo(3).start, 1024u);
  // Only a BD-R reserves by address.
  DriveFolder plus("[disc]\ntype = dvd+r\n", "plus");
  auto other = plus.Open();
  Mmc dvd(*other);
  EXPECT_EQ(dvd.ReserveAt(1024).sense(), (SenseCode{5, 0x24, 0x00}));
}

// MMC-5 6.5.4.2: a BD-R takes a full format (00h) with the recording mode in its sub-type, and
// a DVD+RW format of FFFFFFFFh blocks formats all of the disc.
TEST(RandomRecording, FormatsOfTheWholeDisc) {
  for (const uint8_t subtype : {0, 1}) {
    DriveFolder folder("[disc]\ntype = bd-r\n", "full-" + std::to_string(subtype));
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Format(0x00, 0, false, subtype).good()) << int{subtype};
    const auto pow = mmc.In({0x46, 0x02, 0x00, 0x38, 0, 0, 0, 0, 64, 0}, 64);
    ASSERT_TRUE(pow.good());
    ASSERT_GE(pow.data.size(), 12u);
    EXPECT_EQ(pow.data[10] & 1, subtype == 0 ? 1 : 0) << int{subtype};
  }
  {
    DriveFolder folder("[disc]\ntype = bd-r\n", "rrm");
    auto device = folder.Open();
    Mmc mmc(*device);
    EXPECT_EQ(mmc.Format(0x00, 0, false, 2).sense(), (SenseCode{5, 0x26, 0x00}));
  }
  DriveFolder folder("[disc]\ntype = dvd+rw\n", "plus");
  auto device = folder.Open();
  Mmc mmc(*device);
  const uint32_t full = FormatCapacities(mmc)[1].blocks;
  ASSERT_TRUE(mmc.Format(0x26, 0xFFFFFFFF).good());
  EXPECT_EQ(Capacity(mmc), full - 1);
  EXPECT_EQ(mmc.Format(0x26, full + 1).sense(), (SenseCode{5, 0x26, 0x00}));
}

}  // namespace
}  // namespace simtest
