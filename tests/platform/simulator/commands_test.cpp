// Identity, mode pages, features, events and the tray.
#include <fstream>
#include <map>
#include <set>

#include "fixture.h"

namespace simtest {
namespace {

// Sends command blocks to a simulated optical drive and checks the reply bytes and sense codes for
// identity, features, mode pages, events, the tray, the buffer and disc structures. Each test
// describes its disc in a DriveFolder, opens a device on it and talks to that through Mmc. Within
// a test the order of commands matters, because pending events, unit attentions, spindle state and
// buffer fill carry over from one command to the next. Multi-byte reply fields are big-endian and
// are decoded here by hand.
uint16_t Be16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

// Feature code -> current bit, from GET CONFIGURATION with RT 0.
std::map<uint16_t, bool> Features(Mmc& mmc) {
  const auto r = mmc.In({0x46, 0, 0, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
  EXPECT_TRUE(r.good());
  std::map<uint16_t, bool> out;
  // Descriptors follow an 8-byte header, each 4 bytes plus the additional length in its fourth
  // byte: one at 8 with length 4 puts the next at 16. The bound keeps that length byte inside the
  // reply.
  for (size_t at = 8; at + 4 <= r.data.size(); at += 4 + r.data[at + 3])
    out[Be16At(r.data, at)] = r.data[at + 2] & 1;
  return out;
}

TEST(Commands, InquiryNamesASimulatedDrive) {
  DriveFolder folder("[disc]\ntype = cd-r\n", "serial-7");
  auto device = folder.Open();
  Mmc mmc(*device);
  const auto standard = mmc.In({0x12, 0, 0, 0, 96, 0}, 96);
  ASSERT_TRUE(standard.good());
  // The allocation length is only a ceiling: 96 bytes are allowed, but the standard data ends
  // after 36.
  EXPECT_EQ(standard.data.size(), 36u);
  EXPECT_EQ(standard.data[0], 0x05);
  EXPECT_EQ(standard.data[1], 0x80);
  EXPECT_NE(std::string(standard.data.begin() + 16, standard.data.begin() + 32).find("SIMULATED"),
            std::string::npos);
  // With the EVPD bit set, byte 2 selects page 0x80, the unit serial number. Its text starts after
  // a 4-byte header and contains the name given to the folder.
  const auto serial = mmc.In({0x12, 1, 0x80, 0, 64, 0}, 64);
  ASSERT_TRUE(serial.good());
  EXPECT_NE(std::string(serial.data.begin() + 4, serial.data.end()).find("serial-7"),
            std::string::npos);
  // A page code without the EVPD bit is an invalid field in the command block.
  EXPECT_EQ(mmc.In({0x12, 0, 0x80, 0, 64, 0}, 64).sense(), (SenseCode{5, 0x24, 0x00}));
  // The allocation length bounds the reply.
  EXPECT_EQ(mmc.In({0x12, 0, 0, 0, 8, 0}, 96).data.size(), 8u);
}

TEST(Commands, FeaturesFollowTheDisc) {
  const struct {
    const char* type;
    std::vector<uint16_t> current, notCurrent;
  } cases[] = {
      {"cd-r", {0x001D, 0x001E, 0x002D, 0x002E}, {0x001F, 0x0010, 0x0021, 0x0040}},
      {"cd-rw", {0x002D, 0x002E}, {0x0023}},
      {"dvd-r", {0x001F, 0x0021, 0x002F}, {0x002B, 0x002D}},
      {"dvd-rw", {0x0021, 0x002F, 0x0023}, {0x0026}},
      {"dvd+r", {0x001F, 0x002B}, {0x002F, 0x0021}},
      {"dvd+r-dl", {0x002B, 0x003B}, {}},
      {"dvd+rw", {0x002A, 0x0023}, {0x0020}},
      {"dvd-ram", {0x0020, 0x0023, 0x0010}, {0x002A}},
      {"bd-r", {0x0040, 0x0041, 0x0021, 0x0023}, {0x0038, 0x001F}},
      {"bd-re", {0x0040, 0x0041, 0x0023}, {0x0020}},
  };
  for (const auto& c : cases) {
    DriveFolder folder(std::string("[disc]\ntype = ") + c.type + "\n", "features");
    auto device = folder.Open();
    Mmc mmc(*device);
    // RT 0 lists features whether current or not, so the lookups with at() below also demand that
    // a feature in notCurrent is present with its bit clear; a missing one throws.
    const auto features = Features(mmc);
    for (const uint16_t code : {0x0000, 0x0001, 0x0002, 0x0003, 0x0100, 0x0107})
      EXPECT_TRUE(features.at(code)) << c.type << " " << code;
    for (const uint16_t code : c.current)
      EXPECT_TRUE(features.at(code)) << c.type << " " << std::hex << code;
    for (const uint16_t code : c.notCurrent)
      EXPECT_FALSE(features.at(code)) << c.type << " " << std::hex << code;
  }
}

TEST(Commands, ProfileListMarksTheCurrentProfile) {
  DriveFolder folder("[disc]\ntype = bd-re\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  // RT 2 returns just the one feature asked for, here the profile list. Its descriptor is at 8,
  // its length at 11 and its first profile at 12.
  const auto r = mmc.In({0x46, 2, 0, 0, 0, 0, 0, 0x01, 0, 0}, 256);
  ASSERT_TRUE(r.good());
  ASSERT_EQ(Be16At(r.data, 8), 0x0000);
  std::vector<uint16_t> current;
  for (size_t at = 12; at < 12u + r.data[11]; at += 4)
    if (r.data[at + 2] & 1) current.push_back(Be16At(r.data, at));
  EXPECT_EQ(current, std::vector<uint16_t>{0x0043});
  // Fifteen profiles of 4 bytes each, so the loop above visits offsets 12 to 68.
  EXPECT_EQ(r.data[11], 15 * 4);
}

TEST(Commands, WriteParametersRoundTripAndReportWhatChanges) {
  DriveFolder folder("[disc]\ntype = cd-r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  Mmc::WriteParameters p;
  p.writeType = 2;
  p.multiSession = 3;
  p.mcn = "1234567890123";
  ASSERT_TRUE(mmc.SetWriteParameters(p).good());
  const auto page = mmc.In({0x5A, 0, 0x05, 0, 0, 0, 0, 0, 60, 0}, 60);
  ASSERT_TRUE(page.good());
  ASSERT_EQ(page.data.size(), 60u);
  // The mode data length leaves out its own two bytes: 60 - 2 = 58.
  EXPECT_EQ(Be16At(page.data, 0), 58);
  EXPECT_EQ(page.data[8], 0x05);
  // Reply offsets are page offsets plus the 8-byte header, so byte 10 is page byte 2 with the
  // write type in its low four bits.
  EXPECT_EQ(page.data[10] & 0x0F, 2);
  EXPECT_EQ(page.data[11] >> 6, 3);
  // The catalogue number's 13 digits start at page byte 17, after its validity byte: 8 + 17 = 25.
  EXPECT_EQ(std::string(page.data.begin() + 25, page.data.begin() + 38), "1234567890123");
  // 0x45 is page 0x05 with page control 1, which returns a mask of changeable bits instead of
  // current values.
  const auto changeable = mmc.In({0x5A, 0, 0x45, 0, 0, 0, 0, 0, 60, 0}, 60);
  EXPECT_EQ(changeable.data[10], 0x7F);
  // The capabilities page lists the write speeds; SET CD SPEED picks the nearest of them.
  ASSERT_TRUE(mmc.Run({0xBB, 0, 0xFF, 0xFF, 0x10, 0x88, 0, 0, 0, 0, 0, 0}).good());
  const auto caps = mmc.In({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 255, 0}, 255);
  ASSERT_TRUE(caps.good());
  const size_t at = 8;
  EXPECT_EQ(caps.data[at], 0x2A);
  EXPECT_EQ(Be16At(caps.data, at + 30), 3);
  // The speed asked for was 0x1088 = 4232 kB/s, which is not in the list; 4234 is the entry
  // chosen.
  EXPECT_EQ(Be16At(caps.data, at + 28), 4234);
  EXPECT_EQ(caps.data.size(), at + 32 + 3 * 4);
}

TEST(Commands, TrayEventsAndUnitAttention) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  // Polls the media class alone and returns the event code with the media status, where bit 0
  // means tray open and bit 1 disc present. Reading an event consumes it, so call this once per
  // expected change.
  const auto event = [&] {
    const auto r = mmc.In({0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, 8);
    EXPECT_TRUE(r.good());
    return std::pair<int, int>(r.data[4] & 0x0F, r.data[5]);
  };
  EXPECT_EQ(event(), (std::pair<int, int>{0, 2}));
  // Locked in, the disc stays.
  ASSERT_TRUE(mmc.Run({0x1E, 0, 0, 0, 1, 0}).good());
  EXPECT_EQ(mmc.Eject().sense(), (SenseCode{5, 0x53, 0x02}));
  ASSERT_TRUE(mmc.Run({0x1E, 0, 0, 0, 0, 0}).good());
  ASSERT_TRUE(mmc.Eject().good());
  EXPECT_EQ(event(), (std::pair<int, int>{3, 1}));
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{2, 0x3A, 0x02}));
  const auto mechanism = mmc.In({0xBD, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0}, 8);
  EXPECT_EQ(mechanism.data[1] & 0x10, 0x10);
  ASSERT_TRUE(mmc.Load().good());
  // The event query is answered while the unit attention is still pending. The first TEST UNIT
  // READY then reports that attention and clears it, so the second succeeds.
  EXPECT_EQ(event(), (std::pair<int, int>{2, 2}));
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{6, 0x28, 0x00}));
  EXPECT_TRUE(mmc.TestUnitReady().good());
}

// STOP UNIT stops the spindle and the power status says so (MMC-5 6.6.2.3); reading the disc
// sets it turning again, answering from what the drive knows does not.
TEST(Commands, TheSpindleStopsUntilTheDiscIsRead) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  // 0x14 asks for the media and power classes together, but one reply carries one class, the
  // lowest-numbered with something to report.
  const auto power = [&] {
    const auto r = mmc.In({0x4A, 1, 0, 0, 0x14, 0, 0, 0, 8, 0}, 8);
    EXPECT_TRUE(r.good());
    EXPECT_EQ(r.data[2], 0x02);  // the power management class goes first
    return r.data[5];
  };
  constexpr uint8_t kActive = 1, kStandby = 3;
  EXPECT_EQ(power(), kActive);
  ASSERT_TRUE(mmc.Run({0x1B, 0, 0, 0, 0x00, 0}).good());
  EXPECT_EQ(power(), kStandby);
  ASSERT_TRUE(mmc.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34).good());
  EXPECT_EQ(power(), kStandby);
  ASSERT_TRUE(mmc.Write(0, 16, Pattern(0, 16)).good());
  EXPECT_EQ(power(), kActive);
  // The write has already restarted the spindle, so it is stopped again to show that the start bit
  // alone also turns it.
  ASSERT_TRUE(mmc.Run({0x1B, 0, 0, 0, 0x00, 0}).good());
  ASSERT_TRUE(mmc.Run({0x1B, 0, 0, 0, 0x01, 0}).good());
  EXPECT_EQ(power(), kActive);
  // Only the media class asked for: the media event.
  const auto media = mmc.In({0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, 8);
  EXPECT_EQ(media.data[2], 0x04);
}

// A disc put on the open tray is the one drive.ini names when the tray closes; the same
// drive.ini puts the same disc back, as it was left.
TEST(Commands, ClosingTheTrayTakesTheDiscDriveIniNames) {
  DriveFolder folder("[disc]\ntype = none\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{2, 0x3A, 0x01}));
  ASSERT_TRUE(mmc.Eject().good());
  {
    // The inner block closes the stream, so the new text is in the file before the tray closes and
    // the drive reads it.
    std::ofstream ini(folder.path() + "/drive.ini");
    ini << "[disc]\ntype = dvd+r\n";
  }
  ASSERT_TRUE(mmc.Load().good());
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{6, 0x28, 0x00}));
  EXPECT_TRUE(mmc.TestUnitReady().good());
  const auto profile = mmc.In({0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 8);
  ASSERT_TRUE(profile.good());
  EXPECT_EQ(profile.data[7], 0x1B);  // DVD+R
  // drive.ini is unchanged this time, yet closing the tray still raises a unit attention.
  ASSERT_TRUE(mmc.Eject().good());
  ASSERT_TRUE(mmc.Load().good());
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{6, 0x28, 0x00}));
  EXPECT_TRUE(mmc.TestUnitReady().good());
}

// The buffer fills as data is handed over and drains as the drive records it, never up to the
// fill at which a host waits; a flush records the rest.
TEST(Commands, TheBufferFillsWithWrittenDataAndEmptiesOnAFlush) {
  DriveFolder folder("[disc]\ntype = dvd+r\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  // The flag picks the unit of the free space: blocks or bytes. In blocks only the free space is
  // returned, with 0 standing in for the length.
  const auto buffer = [&mmc](bool blocks) {
    const auto r =
        mmc.In({0x5C, static_cast<uint8_t>(blocks ? 1 : 0), 0, 0, 0, 0, 0, 0, 12, 0}, 12);
    EXPECT_TRUE(r.good());
    const auto be32 = [&r](size_t at) {
      return uint32_t{r.data[at]} << 24 | uint32_t{r.data[at + 1]} << 16 |
             uint32_t{r.data[at + 2]} << 8 | r.data[at + 3];
    };
    EXPECT_EQ(r.data[3] & 1, blocks ? 1 : 0);
    return blocks ? std::pair{0u, be32(8)} : std::pair{be32(4), be32(8)};
  };
  const auto [length, emptyAtFirst] = buffer(false);
  EXPECT_EQ(length, 4u << 20);
  EXPECT_EQ(emptyAtFirst, length);
  std::set<uint32_t> fills;
  for (int64_t lba = 0; lba < 1024; lba += 32) {
    ASSERT_TRUE(mmc.Write(lba, 32, 2048, 1).good());
    const uint32_t free = buffer(false).second;
    // Checked before the subtraction because the values are unsigned: more free space than length
    // would wrap round to a huge fill.
    ASSERT_LE(free, length);
    const uint32_t used = length - free;
    EXPECT_LT(used, length / 4 * 3) << lba;
    fills.insert(used);
  }
  EXPECT_GT(fills.size(), 10u) << "the fill moves";
  // An empty 4 MiB buffer holds 2048 blocks; fewer are free here because some written data is
  // still waiting.
  EXPECT_LT(buffer(true).second, length / 2048);
  ASSERT_TRUE(mmc.Out({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}).good());
  EXPECT_EQ(buffer(false).second, length) << "a flush records the rest";
}

TEST(Commands, PerformanceBufferAndStructures) {
  DriveFolder folder("[disc]\ntype = dvd+r-dl\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  const auto speeds = mmc.In({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0}, 8 + 16 * 8);
  ASSERT_TRUE(speeds.good());
  EXPECT_EQ(speeds.data.size(), 8u + 3 * 16);
  const auto buffer = mmc.In({0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0}, 12);
  ASSERT_TRUE(buffer.good());
  EXPECT_EQ(buffer.data.size(), 12u);
  // These are the upper three bytes of the free space, so a non-zero result means at least 256
  // bytes are free.
  EXPECT_GT(buffer.data[8] | buffer.data[9] | buffer.data[10], 0);
  // The allocation length 0x0804 is 2052: a 4-byte header and a 2048-byte descriptor, which
  // therefore begins at byte 4.
  const auto physical = mmc.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x04, 0, 0}, 2052);
  ASSERT_TRUE(physical.good());
  EXPECT_EQ(physical.data[4] >> 4, 0xE);      // book type DVD+R DL
  // The field holds the number of layers minus one.
  EXPECT_EQ((physical.data[6] >> 5) & 3, 1);  // two layers
  Bytes streaming(28);
  streaming[11] = 0xFF;  // end LBA
  streaming[22] = 0x10;  // write size 4096 kB ...
  streaming[27] = 0xFA;  // ... in 250 ms
  ASSERT_TRUE(mmc.Out({0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0}, streaming).good());
  // A list of 20 bytes is shorter than the 28-byte descriptor and is refused as a parameter list
  // length error.
  EXPECT_EQ(mmc.Out({0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0}, Bytes(20)).sense(),
            (SenseCode{5, 0x1A, 0x00}));
}

TEST(Commands, AtipOfRecordableCds) {
  for (const char* type : {"cd-r", "cd-rw"}) {
    DriveFolder folder(std::string("[disc]\ntype = ") + type + "\n", "atip");
    auto device = folder.Open();
    Mmc mmc(*device);
    const auto atip = mmc.ReadTocFormat(4, 28);
    ASSERT_TRUE(atip.good()) << type;
    EXPECT_EQ(atip.data.size(), 28u);
    // This bit tells rewritable discs from write-once ones.
    EXPECT_EQ((atip.data[6] >> 6) & 1, std::string(type) == "cd-rw" ? 1 : 0);
    // The times are plain binary, not BCD: the lead-in start here, then the last possible lead-out
    // start, 79:59:74.
    EXPECT_EQ(Bytes(atip.data.begin() + 8, atip.data.begin() + 11), (Bytes{97, 26, 66}));
    EXPECT_EQ(Bytes(atip.data.begin() + 12, atip.data.begin() + 15), (Bytes{79, 59, 74}));
  }
}

}  // namespace
}  // namespace simtest
