// The disc outlives the process: its state and user.img stay in the drive's folder.
#include <fstream>

#include "fixture.h"
#include "simulator/simulator.h"

namespace simtest {
namespace {

// The vector is cut to what read() delivered, so a missing or short file gives fewer bytes than
// asked and the comparison fails, instead of running on filler zeros.
Bytes FileBytes(const std::string& path, size_t offset, size_t length) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  Bytes b(length);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(length));
  b.resize(static_cast<size_t>(in.gcount()));
  return b;
}

TEST(Persistence, TheDiscIsAsTheLastProcessLeftItWithTheTrayClosed) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Write(0, 16, Pattern(0, 16)).good());
    ASSERT_TRUE(mmc.Write(16, 16, Pattern(16, 16)).good());
    ASSERT_TRUE(mmc.Close(1, 1).good());
    ASSERT_TRUE(mmc.Eject().good());
  }
  // Any image reader finds the user data at address x 2048.
  EXPECT_EQ(FileBytes(folder.path() + "/user.img", 5 * 2048, 2048), Pattern(5));
  // Eject left the tray open, so the good TestUnitReady below depends on this call: a drive that
  // still has power keeps its tray open, as the next test checks. The first device is already
  // gone, its scope having ended.
  platform::simulator::PowerOffDrives();  // the next process
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_TRUE(mmc.TestUnitReady().good());
  // Two writes of 16 blocks make track 1 32 blocks long, and closing the track alone leaves the
  // disc appendable, so track 2 takes its first data at 32.
  EXPECT_EQ(mmc.ReadTrackInfo(1).size, 32u);
  EXPECT_EQ(mmc.ReadTrackInfo(2).nwa, 32u);
  EXPECT_EQ(mmc.Read(0, 32).data, Pattern(0, 32));
}

// While the process lasts a drive has power: a device opened again finds the tray as it was
// left and the speed it was set to, and asking about the disc does not close an open tray.
TEST(Persistence, TheTrayAndTheSpeedsLastWhileTheDriveHasPower) {
  DriveFolder folder("[disc]\ntype = cd-r\n[speed]\noperation_ms = 0\n");
  // MODE SENSE(10) for page 2Ah: the page follows an 8-byte header, and its bytes 28 and 29 hold
  // the current write speed in kB/s, high byte first. 10h 8Ah reads as 0x108A = 4234.
  const auto writeSpeed = [](Mmc& mmc) {
    const auto caps = mmc.In({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 255, 0}, 255);
    EXPECT_TRUE(caps.good());
    return static_cast<uint16_t>(caps.data[8 + 28] << 8 | caps.data[8 + 29]);
  };
  uint16_t highest = 0;
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    // Read before a speed is set, so the last line of the test can show that a power cycle brings
    // this value back.
    highest = writeSpeed(mmc);
    ASSERT_TRUE(mmc.Run({0xBB, 0, 0xFF, 0xFF, 0x10, 0x88, 0, 0, 0, 0, 0, 0}).good());
    ASSERT_NE(highest, 0x1088);
    ASSERT_TRUE(mmc.Eject().good());
  }
  // Two rounds are needed: had the questions of the first closed the tray, the second would find
  // the disc ready.
  for (int question = 0; question < 2; ++question) {
    auto device = folder.Open();
    Mmc mmc(*device);
    EXPECT_EQ(writeSpeed(mmc), 4234);  // 24x, the nearest the drive offers
    EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{2, 0x3A, 0x02}));
    EXPECT_EQ(mmc.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34).sense(), (SenseCode{2, 0x3A, 0x02}));
  }
  platform::simulator::PowerOffDrives();  // the next process
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_TRUE(mmc.TestUnitReady().good());
  EXPECT_EQ(writeSpeed(mmc), highest);
}

TEST(Persistence, CdBlocksKeepTheirFormAcrossProcesses) {
  DriveFolder folder("[disc]\ntype = cd-r\n");
  const Bytes samples = Pattern(0, 8, 2352);
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    Mmc::WriteParameters p;
    p.trackMode = 0;
    p.dataBlockType = 0;
    p.mcn = "0123456789012";
    ASSERT_TRUE(mmc.SetWriteParameters(p).good());
    ASSERT_TRUE(mmc.Write(0, 8, samples).good());
    // The track is closed first, because closing a session whose track is still open is refused
    // with 5/72/03.
    ASSERT_TRUE(mmc.Close(1, 1).good());
    ASSERT_TRUE(mmc.Close(2, 0).good());
  }
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.ReadCd(0, 8, 0x10, 0, 2352, 1).data, samples);
  // 10h is ADR 1 with control 0, an audio track; AAh is the lead-out, at 8 because the eight
  // blocks start at 0.
  EXPECT_EQ(mmc.ReadToc(), (std::vector<Mmc::TocEntry>{{0x10, 1, 0}, {0x10, 0xAA, 8}}));
  // READ SUB-CHANNEL, format 2: a 4-byte header, 4 bytes that begin with the format code, the
  // valid flag in byte 8, then the 13 digits in bytes 9 to 21.
  const auto mcn = mmc.In({0x42, 0, 0x40, 2, 0, 0, 0, 0, 24, 0}, 24);
  EXPECT_EQ(std::string(mcn.data.begin() + 9, mcn.data.begin() + 22), "0123456789012");
}

TEST(Persistence, TwoDevicesOfOneFolderShareTheDisc) {
  DriveFolder folder("[disc]\ntype = bd-r\n");
  auto a = folder.Open();
  auto b = folder.Open();
  Mmc first(*a), second(*b);
  ASSERT_TRUE(first.Write(0, 32, 2048, 1).good());
  // The write went through the other device, so both must work on one disc state; a copy held by
  // each device would still say 0 here.
  EXPECT_EQ(second.ReadTrackInfo(1).nwa, 32u);
  EXPECT_EQ(second.Write(0, 32, 2048, 1).sense(), (SenseCode{5, 0x21, 0x02}));
  // Exclusive use is one holder at a time.
  EXPECT_TRUE(a->LockExclusive());
  EXPECT_FALSE(b->LockExclusive());
  a->UnlockExclusive();
  EXPECT_TRUE(b->LockExclusive());
}

TEST(Persistence, ANewDiscTypeInDriveIniIsANewDisc) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  }
  std::ofstream(folder.path() + "/drive.ini") << "[disc]\ntype = dvd-r\n";
  auto device = folder.Open();
  Mmc mmc(*device);
  // Profile 0011h is DVD-R sequential recording and status 0 is a blank disc: the 16 blocks
  // written to the DVD+R are not carried over.
  EXPECT_EQ(mmc.CurrentProfile(), 0x0011);
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 0);
}

TEST(Persistence, ADamagedStateIsRefusedNotGuessed) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  {
    auto device = folder.Open();
    Mmc mmc(*device);
    ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  }
  std::string state;
  {
    std::ifstream in(folder.path() + "/state");
    state.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto track = state.find("track ");
  ASSERT_NE(track, std::string::npos);
  state.replace(track, 8, "track x ");
  std::ofstream(folder.path() + "/state") << state;
  platform::scsi::DriveInfo info;
  info.path = folder.path();
  std::string error;
  EXPECT_EQ(platform::simulator::OpenSimulatedDrive(info, &error), nullptr);
  EXPECT_NE(error.find("state"), std::string::npos);
}

TEST(Persistence, ImageDiscsAreClosedAndReadBack) {
  // The last two types are writable and would start out blank without an image, so for them the
  // status check below shows that the image alone makes a recorded disc.
  for (const char* type : {"cd-rom", "dvd-rom", "bd-r", "dvd+rw"}) {
    DriveFolder folder(std::string("[disc]\ntype = ") + type + "\nimage = disc.iso\n", "image");
    MakeImage(folder.path() + "/disc.iso", 40);
    auto device = folder.Open();
    Mmc mmc(*device);
    EXPECT_EQ(mmc.Read(0, 20).data, Pattern(0, 20)) << type;
    EXPECT_EQ(mmc.Read(20, 20).data, Pattern(20, 20)) << type;
    EXPECT_EQ(mmc.ReadToc().front(), (Mmc::TocEntry{0x14, 1, 0})) << type;
    EXPECT_NE(mmc.ReadDiscInfo().discStatus, 0) << type;
  }
}

// A CD-RW formatted Mount Rainier: one data track over the formatted disc, the image's sectors
// behind the 1280 blocks of the lead-in area with 256 spare blocks after every 4352, and the
// SDT and SIP at the end of the track.
TEST(Persistence, AMountRainierDiscHoldsItsImageWhereTheFormatPutsIt) {
  DriveFolder folder(
      "[disc]\ntype = cd-rw\nformat = mount-rainier\ncapacity = 20000\n"
      "image = disc.iso\n",
      "mrw");
  MakeImage(folder.path() + "/disc.iso", 4400);
  auto device = folder.Open();
  Mmc mmc(*device);
  const auto track = mmc.ReadTrackInfo(1);
  EXPECT_EQ(track.start, 0u);
  EXPECT_EQ(track.size, 20000u);
  EXPECT_EQ(mmc.Read(1280, 1).data, Pattern(0));
  // The last image sector before the first spares: 1280 + 4351 = 5631. The 256 spare blocks fill
  // 5632 to 5887, so sector 4352 lands at 5888, and the 48 read there reach the image's last
  // sector, 4399.
  EXPECT_EQ(mmc.Read(5631, 1).data, Pattern(4351));
  EXPECT_EQ(mmc.Read(5632, 256).data, Bytes(256 * 2048));  // spare blocks
  EXPECT_EQ(mmc.Read(5888, 48).data, Pattern(4352, 48));
  const auto sdt = mmc.Read(20000 - 288, 1).data;
  const auto sip = mmc.Read(20000 - 32, 1).data;
  EXPECT_EQ(std::string(sdt.begin(), sdt.begin() + 3), "SDT");
  EXPECT_EQ(std::string(sip.begin(), sip.begin() + 3), "SIP");
}

TEST(Persistence, AMountRainierDiscRefusesWhatDoesNotFit) {
  // In the first case 4400 sectors would fit 5000 blocks if the lead-in area and the spares were
  // forgotten; with them the need is at least 1280 + 4400 + 256 = 5936.
  const struct {
    const char* ini;
    const char* reason;
  } cases[] = {
      {"[disc]\ntype = cd-rw\nformat = mount-rainier\ncapacity = 5000\nimage = disc.iso\n",
       "larger"},
      {"[disc]\ntype = cd-r\nformat = mount-rainier\n", "CD-RW"},
      {"[disc]\ntype = cd-rw\nformat = packets\n", "disc.format"},
  };
  for (const auto& c : cases) {
    DriveFolder folder(c.ini, "mrw");
    MakeImage(folder.path() + "/disc.iso", 4400);
    platform::scsi::DriveInfo info;
    info.path = folder.path();
    std::string error;
    EXPECT_EQ(platform::simulator::OpenSimulatedDrive(info, &error), nullptr) << c.ini;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.ini << ": " << error;
  }
}

}  // namespace
}  // namespace simtest
