// The medium questions asked of simulated drives through the system's drive driver, as the
// engine asks a real drive: QUILLMERE_DRIVES names a folder whose sub-folders are the drives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/disc_id.h"
#include "devices/disc_layout.h"
#include "devices/formatting.h"
#include "devices/medium_info.h"
#include "devices/medium_sizes.h"
#include "devices/sg_driver.h"
#include "devices/tracks.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "fake_disc_device.h"
#include "platform/clock.h"
#include "simulated_drives.h"

namespace DrvLib {
namespace {

// A field of a packed record, by value: a reference to it could be misaligned.
template <typename T>
T Value(T v) {
  return v;
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kCD = 359849, kDVD = 2295104, kDVDDouble = 4173824, kDVDRAM = 2236704,
                   kBD = 12219392;

MediumInfo Info(MMDevice& device) {
  MediumInfo info;
  EXPECT_EQ(GetMediumInformation(device, info), VX_OK);
  return info;
}

bool WriteBlocks(MMDevice& device, uint32_t at, uint32_t count,
                 const std::vector<uint8_t>& first = {}) {
  std::vector<uint8_t> data(32 * 2048, 0x5A);
  for (uint32_t done = 0; done < count;) {
    const auto n = static_cast<uint16_t>(std::min<uint32_t>(32, count - done));
    if (done == 0 && !first.empty()) std::copy(first.begin(), first.end(), data.begin());
    if (!device.Write10(int32_t(at + done), n, std::span(data).first(n * 2048u))) return false;
    std::fill(data.begin(), data.end(), uint8_t{0x5A});
    done += n;
  }
  return true;
}

// Writes one data track of `blocks` at the next writable address and closes it and its
// session, leaving the disc open for another session or closing it.
void WriteSession(MMDevice& device, uint32_t blocks, bool keepOpen, ILogger& log) {
  ASSERT_TRUE(
      ConfigureWriteParams(device, false, false, keepOpen, device.GetMediumType(), 8, {}, {}));
  uint32_t address = 0;
  ASSERT_EQ(GetNextWritableAddress(device, address, log), VX_OK);
  ASSERT_TRUE(WriteBlocks(device, address, blocks));
  ASSERT_TRUE(device.FlushCache(60000ms, false));
  ASSERT_TRUE(device.CloseTrackDVD(1, GetTrackCount(device)));
  ASSERT_TRUE(device.WaitForReady(60000ms, 100ms));
  ASSERT_TRUE(device.CloseTrackDVD(2, 0));
  ASSERT_TRUE(device.WaitForReady(60000ms, 100ms));
}

TEST_F(SimulatedDrives, EachBlankAndPressedDisc) {
  struct Case {
    const char* type;
    bool pressed;
    uint8_t code;
    uint8_t status;
    uint32_t size, used, free;
  };
  const Case cases[] = {
      {"cd-r", false, MediumType::kCDR, 0, kCD, 0, kCD},
      {"cd-rw", false, MediumType::kCDRW, 0, kCD, 0, kCD},
      {"dvd-r", false, MediumType::kDVDR, 0, kDVD, 0, kDVD},
      {"dvd-r-dl", false, MediumType::kDVDRDL, 0, kDVDDouble, 0, kDVDDouble},
      {"dvd-rw", false, MediumType::kDVDRWSequential, 0, kDVD, 0, kDVD},
      {"dvd-ram", false, MediumType::kDVDRAM, 1, kDVDRAM, 0, kDVDRAM},
      {"dvd+r", false, MediumType::kDVDPlusR, 0, kDVD, 0, kDVD},
      {"dvd+r-dl", false, MediumType::kDVDPlusRDL, 0, kDVDDouble, 0, kDVDDouble},
      {"dvd+rw", false, MediumType::kDVDPlusRW, 0, kDVD, 0, kDVD},
      {"bd-r", false, MediumType::kBDR, 0, kBD, 0, kBD},
      {"bd-re", false, MediumType::kBDRE, 0, kBD, 0, kBD},
      {"cd-rom", true, MediumType::kCDROM, 2, 300, 300, 0},
      {"dvd-rom", true, MediumType::kDVDROM, 2, 300, 300, 0},
      {"bd-rom", true, MediumType::kBDROM, 2, 300, 300, 0},
  };
  const std::string image = Image(300);
  for (const Case& c : cases) AddDrive(c.type, c.pressed ? image : std::string());
  AddDrive("none");
  auto devices = OpenAll();
  ASSERT_EQ(devices.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.type);
    const MediumInfo info = Info(*devices[i]);
    EXPECT_EQ(info.type, c.code);
    EXPECT_EQ(info.status, c.status);
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.usedSize, c.used);
    EXPECT_EQ(info.freeSize, c.free);
    const int32_t tracks = c.pressed || c.code == MediumType::kDVDRAM ? 1 : 0;
    EXPECT_EQ(info.lastTrack, tracks);
    EXPECT_EQ(info.lastSession, tracks);
    EXPECT_EQ(info.extendedType, c.status == 0  ? VX_EXTENDED_UNKNOWN
                                 : IsCD(c.code) ? VX_EXTENDED_CD_ROM
                                 : IsBD(c.code) ? VX_EXTENDED_BD
                                                : VX_EXTENDED_DVD);
    EXPECT_EQ(IsMediumEmpty(*devices[i]), !c.pressed);
  }
  MediumInfo info;
  EXPECT_EQ(GetMediumInformation(*devices.back(), info), VX_NO_MEDIUM);
}

// A session written and closed with room for more, then one that closes the disc: the state,
// the used size (up to the end of the last track) and the free space follow.
TEST_F(SimulatedDrives, WritingAndClosingSequentialMedia) {
  const char* types[] = {"cd-r", "dvd-r", "dvd+r", "bd-r"};
  for (const char* type : types) AddDrive(type);
  auto devices = OpenAll();
  ASSERT_EQ(devices.size(), std::size(types));
  for (size_t i = 0; i < devices.size(); ++i) {
    SCOPED_TRACE(types[i]);
    MMDevice& device = *devices[i];
    const uint32_t size = Info(device).size;
    WriteSession(device, 320, true, log_);
    MediumInfo info = Info(device);
    EXPECT_EQ(info.status, VX_MEDIUM_STATUS_INCOMPLETE);
    EXPECT_EQ(info.lastSession, 1);
    EXPECT_EQ(info.lastTrack, 1);
    EXPECT_EQ(info.usedSize, 320u);
    EXPECT_EQ(info.size, size);
    uint32_t next = 0;
    ASSERT_EQ(GetNextWritableAddress(device, next, log_), VX_OK);
    EXPECT_GE(next, 320u);
    EXPECT_EQ(next + info.freeSize, size);
    TTrackInfoData track{};
    ASSERT_EQ(GetTrackInformation(device, 1, track, TrackFlags::kAll, nullptr), VX_OK);
    EXPECT_EQ(Value(track.StartLBA), 0);
    EXPECT_EQ(Value(track.Format), VX_TRACK_MODE1);
    TSessionInfo session{};
    EXPECT_EQ(GetSessionInformation(device, 1, session), VX_OK);
    EXPECT_EQ(Value(session.LastSession), 1);

    if (i != 0) continue;  // closing a DVD or BD takes its own close functions
    WriteSession(device, 300, false, log_);
    info = Info(device);
    EXPECT_EQ(info.status, VX_MEDIUM_STATUS_COMPLETE);
    EXPECT_EQ(info.lastSession, 2);
    EXPECT_EQ(info.lastTrack, 2);
    EXPECT_EQ(info.usedSize, next + 300);
    EXPECT_EQ(info.freeSize, 0u);
    EXPECT_EQ(info.extendedType, VX_EXTENDED_MULTISESSION_CD);
    DiscLayout layout;
    ASSERT_EQ(GetDiscLayout(device, layout, nullptr), VX_OK);
    ASSERT_EQ(layout.tracks.size(), 2u);
    EXPECT_EQ(layout.tracks[1].start, next);
    EXPECT_EQ(layout.tracks[1].session, 2);
  }
}

// The same pressed disc in a CD and a DVD drive is one disc; a blank is another, and it changes
// with the first session written to it. A drive without a disc has no disc identity.
TEST_F(SimulatedDrives, DiscIdentityOfPressedBlankAndWrittenDiscs) {
  const std::string image = Image(300);
  AddDrive("cd-rom", image);
  AddDrive("dvd-rom", image);
  AddDrive("dvd+r");
  AddDrive("none");
  auto devices = OpenAll();
  ASSERT_EQ(devices.size(), 4u);
  const auto cd = GetDiscID(*devices[0]), dvd = GetDiscID(*devices[1]);
  auto blank = GetDiscID(*devices[2]);
  ASSERT_TRUE(cd && dvd && blank);
  EXPECT_TRUE(cd->Equals(*dvd));
  EXPECT_FALSE(cd->Equals(*blank));
  EXPECT_EQ(GetDiscID(*devices[3]), nullptr);

  WriteSession(*devices[2], 320, true, log_);
  const auto written = GetDiscID(*devices[2]);
  ASSERT_TRUE(written);
  EXPECT_FALSE(written->Equals(*blank));
  EXPECT_TRUE(written->Equals(*GetDiscID(*devices[2])));
}

// Formatting makes a disc written in place; what it holds is the file system written to it.
TEST_F(SimulatedDrives, FormattingAndWritingInPlace) {
  AddDrive("bd-re");
  AddDrive("dvd-ram");
  AddDrive("dvd-rw");
  auto devices = OpenAll();
  ASSERT_EQ(devices.size(), 3u);
  CallBacks callbacks(log_);

  MMDevice& bdre = *devices[0];
  ASSERT_EQ(FormatBDRE(callbacks, bdre, 0), VX_OK);
  MediumInfo info = Info(bdre);
  EXPECT_NE(info.status, VX_MEDIUM_STATUS_EMPTY);
  EXPECT_EQ(info.usedSize, 0u);
  EXPECT_EQ(info.freeSize, info.size);
  for (MMDevice* device : {&bdre, devices[1].get()}) {
    SCOPED_TRACE(int(device->GetMediumType()));
    ASSERT_TRUE(WriteBlocks(*device, 16, 32, fake::PrimaryVolumeDescriptor(1000)));
    info = Info(*device);
    EXPECT_EQ(info.usedSize, 1000u);
    EXPECT_EQ(info.freeSize, info.size - 1000);
    uint32_t next = 0;
    EXPECT_EQ(GetNextWritableAddress(*device, next, log_), VX_OK);
    EXPECT_EQ(next, 1000u);
    EXPECT_FALSE(IsMediumEmpty(*device));
  }

  MMDevice& dvdrw = *devices[2];
  EXPECT_EQ(Info(dvdrw).type, MediumType::kDVDRWSequential);
  ASSERT_EQ(FormatDVDRWMinus(callbacks, dvdrw, 0, MediumType::kDVDRWSequential), VX_OK);
  info = Info(dvdrw);
  EXPECT_EQ(info.type, MediumType::kDVDRWRestrictedOverwrite);
  EXPECT_EQ(info.size, kDVD);
  // Formatted over the whole disc: all of it is room until a file system says otherwise, and
  // a session goes behind that file system at the next ECC block.
  EXPECT_EQ(info.usedSize, 0u);
  EXPECT_EQ(info.freeSize, kDVD);
  ASSERT_TRUE(WriteBlocks(dvdrw, 16, 16, fake::PrimaryVolumeDescriptor(1000)));
  info = Info(dvdrw);
  EXPECT_EQ(info.usedSize, 1000u);
  EXPECT_EQ(info.freeSize, kDVD - 1008);
  uint32_t next = 0;
  EXPECT_EQ(GetNextWritableAddress(dvdrw, next, log_), VX_OK);
  EXPECT_EQ(next, 1008u);
}

}  // namespace
}  // namespace DrvLib
