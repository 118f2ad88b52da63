#include "devices/medium_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/exception.h"
#include "devices/medium_sizes.h"
#include "devices/tracks.h"
#include "fake_disc_device.h"

namespace DrvLib {
namespace {

// A field of a packed record, by value: a reference to it could be misaligned.
template <typename T>
T Value(T v) {
  return v;
}

using fake::Device;

struct DiscCase {
  const char* name;
  void (*make)(Device&);
  uint8_t status;
  int16_t extended;
  int32_t firstSession, lastSession, firstTrack, lastTrack;
  uint32_t size, used, free;
  std::u16string manufacturer;
  float speed;
};

class MediumInformation : public ::testing::TestWithParam<DiscCase> {};

TEST_P(MediumInformation, TypeStateSizesAndMaker) {
  const DiscCase& c = GetParam();
  Device device;
  c.make(device);
  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
  EXPECT_EQ(info.type, device.code);
  EXPECT_EQ(info.status, c.status);
  EXPECT_EQ(info.extendedType, c.extended);
  EXPECT_EQ(info.firstSession, c.firstSession);
  EXPECT_EQ(info.lastSession, c.lastSession);
  EXPECT_EQ(info.firstTrack, c.firstTrack);
  EXPECT_EQ(info.lastTrack, c.lastTrack);
  EXPECT_EQ(info.size, c.size);
  EXPECT_EQ(info.usedSize, c.used);
  EXPECT_EQ(info.freeSize, c.free);
  EXPECT_EQ(info.blockSize, 2048u);
  EXPECT_EQ(info.manufacturer, c.manufacturer);
  EXPECT_EQ(info.recordingSpeed, c.speed);
  EXPECT_TRUE(info.catalogueNumber.IsEmpty());
}

// The used size reaches the end of the last recorded track (a copy of the appendable CD-R
// takes 36400 blocks, not the last track's 5000); a closed DVD-ROM has no free space; a blank
// image recorder has no fixed capacity rather than none.
INSTANTIATE_TEST_SUITE_P(
    Discs, MediumInformation,
    ::testing::Values(DiscCase{"BlankCDR", fake::BlankCDR, 0, -1, 0, 0, 0, 0, 359849, 0, 359849,
                               u"97 26 66", 8},
                      DiscCase{"AppendableCDR", fake::AppendableCDR, 1, 5, 1, 2, 1, 2, 359850,
                               36400, 300000, u"97 26 66", -1},
                      DiscCase{"ClosedDVDROM", fake::ClosedDVDROM, 2, 6, 1, 1, 1, 1, 2295104,
                               2295104, 0, u"", -1},
                      DiscCase{"FormattedDVDPlusRW", fake::FormattedDVDPlusRW, 2, 6, 1, 1, 1, 1,
                               2295104, 1000, 2294104, u"RICOHJPN-R02-02", 8},
                      DiscCase{"BDRPseudoOverwrite", fake::BDRPseudoOverwrite, 1, 7, 1, 1, 1, 1,
                               12100000, 100000, 12000000, u"CMCMAG-BA5-00", -1},
                      DiscCase{"BlankCDImage", fake::BlankCDImage, 0, -1, 0, 0, 0, 0,
                               kNoFixedCapacity, 0, 0xFFFFFF00, u"", -1},
                      DiscCase{"DVDImage", fake::DVDImage, 2, 6, 1, 1, 1, 1, kNoFixedCapacity, 0,
                               2295104, u"", -1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MediumInformation, DVDRAMIsAlwaysOpenForMore) {
  Device device;
  fake::ClosedDVDROM(device);
  device.code = MediumType::kDVDRAM;
  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
  EXPECT_EQ(info.status, VX_MEDIUM_STATUS_INCOMPLETE);
}

// A DVD-RW in restricted overwrite whose one track spans the whole disc holds what its file
// system holds; from the next ECC block on, the rest is room.
TEST(MediumInformation, RestrictedOverwriteDVDRWHasRoomBehindItsFileSystem) {
  Device device;
  fake::FormattedDVDPlusRW(device);
  device.code = MediumType::kDVDRWRestrictedOverwrite;
  EXPECT_EQ(GetMediumSize(device), 2295104u);
  EXPECT_EQ(GetMediumUsedSize(device), 1000u);
  EXPECT_EQ(GetMediumFreeSize(device), 2295104u - 1008);
  device.sectors.erase(16);  // formatted, and nothing written yet
  EXPECT_EQ(GetMediumUsedSize(device), 0u);
  EXPECT_EQ(GetMediumFreeSize(device), 2295104u);
}

TEST(MediumInformation, NoUnitReadyIsNoMedium) {
  Device device;
  fake::ClosedDVDROM(device);
  device.ready = false;
  MediumInfo info;
  EXPECT_EQ(GetMediumInformation(device, info), VX_NO_MEDIUM);
}

// Whichever command the disc vanishes before, or the transport fails at, the answer is a
// failure and never a record of defaults.
TEST(MediumInformation, DiscLostAtAnyCommandIsNeverSuccess) {
  for (auto make : {fake::AppendableCDR, fake::FormattedDVDPlusRW, fake::BDRPseudoOverwrite}) {
    Device whole;
    make(whole);
    MediumInfo info;
    ASSERT_EQ(GetMediumInformation(whole, info), VX_OK);
    for (const SenseCode removal : {fake::kNoMediumSense, fake::kTransportError}) {
      for (int after = 0; after < whole.commands; ++after) {
        Device device;
        make(device);
        device.removeAfter = after;
        device.removal = removal;
        EXPECT_NE(GetMediumInformation(device, info), VX_OK)
            << "code " << int(device.code) << " lost after " << after << " commands";
      }
    }
  }
}

// A path to the drive that cannot carry one command fails it in transport (a host adapter
// error); while the unit still answers, only that answer is missing. A command that timed out
// ends the question all the same.
TEST(MediumInformation, CommandNotCarriedWhileTheUnitAnswers) {
  struct Case {
    fake::Op op;
    SenseCode failure;
    bool answered;
  };
  const Case cases[] = {
      {fake::Op::kSubChannel, fake::kTransportError, true},
      {fake::Op::kTrackInformation, fake::kTransportError, true},
      {fake::Op::kSubChannel, fake::kTransportTimeout, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.op));
    Device device;
    fake::AppendableCDR(device);
    device.catalogueNumber = "0123456789012";
    device.failing[c.op] = c.failure;
    MediumInfo info;
    const int32_t result = GetMediumInformation(device, info);
    if (!c.answered) {
      EXPECT_NE(result, VX_OK);
      continue;
    }
    ASSERT_EQ(result, VX_OK);
    const auto failed = std::find(device.log.begin(), device.log.end(), c.op);
    ASSERT_NE(failed, device.log.end());
    ASSERT_NE(failed + 1, device.log.end());
    EXPECT_EQ(failed[1], fake::Op::kTestUnitReady) << "the unit is asked whether it is there";
    EXPECT_EQ(info.status, VX_MEDIUM_STATUS_INCOMPLETE);
    EXPECT_EQ(info.size, 359850u);
    EXPECT_EQ(info.lastSession, 2);
    EXPECT_EQ(info.catalogueNumber.IsEmpty(), c.op == fake::Op::kSubChannel);
  }
}

// A drive that answers neither READ TRACK INFORMATION nor READ FORMAT CAPACITIES (a plain
// CD-ROM drive): a closed disc is as large as what it holds; of a disc that is not closed the
// size stays what the blank tells.
TEST(MediumInformation, ClosedDiscSizeWithoutTrackInformation) {
  struct Case {
    const char* name;
    void (*make)(Device&);
    uint32_t size, used;
  };
  const auto pressedCD = [](Device& d) { fake::ClosedCD(d, {{1, true}}); };
  const Case cases[] = {
      {"closed CD", pressedCD, 10000, 10000},
      {"closed DVD-ROM", fake::ClosedDVDROM, 2295104, 2295104},
      {"appendable CD-R", fake::AppendableCDR, 359850, 47800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    c.make(device);
    device.refuseTrackInformation = true;
    // READ CAPACITY: the last block of what was recorded.
    device.capacity = Capacity{c.used - 1, 2048};
    MediumInfo info;
    ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
    EXPECT_EQ(info.size, c.size);
    EXPECT_EQ(info.usedSize, c.used);
  }
}

TEST(MediumInformation, ExtendedTypeOfCDs) {
  struct Case {
    std::initializer_list<fake::TrackKind> tracks;
    int16_t extended;
  };
  const Case cases[] = {
      {{{1, false}, {1, false}}, VX_EXTENDED_CD_AUDIO},
      {{{1, true, 1}}, VX_EXTENDED_CD_ROM},
      {{{1, true, 2}}, VX_EXTENDED_CD_ROM_XA},
      {{{1, true, 1}, {1, false}}, VX_EXTENDED_MIXED_MODE_CD},
      {{{1, true, 2}, {1, true, 2}}, VX_EXTENDED_CD_ROM_XA},
      {{{1, false}, {1, false}, {2, true, 2}}, VX_EXTENDED_ENHANCED_CD},
      {{{1, true}, {2, true}}, VX_EXTENDED_MULTISESSION_CD},
      {{{1, false}, {2, false}, {3, true}}, VX_EXTENDED_MULTISESSION_CD},
  };
  for (const Case& c : cases) {
    Device device;
    fake::ClosedCD(device, c.tracks);
    MediumInfo info;
    ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
    EXPECT_EQ(info.extendedType, c.extended) << c.tracks.size() << " tracks";
    EXPECT_EQ(info.lastTrack, int32_t(c.tracks.size()));
  }
}

TEST(MediumInformation, CatalogueNumberOnlyWhenValid) {
  Device device;
  fake::ClosedCD(device, {{1, false}});
  device.catalogueNumber = "0123456789012";
  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
  EXPECT_EQ(info.catalogueNumber, u"0123456789012");

  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op == fake::Op::kSubChannel) answer[8] = 0;  // valid bit clear
  };
  ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
  EXPECT_TRUE(info.catalogueNumber.IsEmpty());
}

TEST(MediumInformation, AtipSpeedOnlyFromKnownNibbles) {
  const std::pair<uint8_t, float> cases[] = {{1, 2}, {12, 52}, {0, -1}, {13, -1}, {15, -1}};
  for (const auto& [nibble, speed] : cases) {
    Device device;
    fake::BlankCDR(device);
    device.atipSpeed = nibble;
    MediumInfo info;
    ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
    EXPECT_EQ(info.recordingSpeed, speed) << int(nibble);
  }
}

// Length fields that claim more than the buffer holds, or fewer bytes than a field needs.
TEST(MediumInformation, AnswersAreHeldToTheirLengths) {
  Device device;
  fake::AppendableCDR(device);
  device.catalogueNumber = "0123456789012";
  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op == fake::Op::kToc) answer[0] = answer[1] = 0xFF;      // past every buffer
    if (op == fake::Op::kSubChannel) answer[2] = answer[3] = 0;  // no catalogue number sent
  };
  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(device, info), VX_OK);
  EXPECT_EQ(info.lastTrack, 2);
  EXPECT_EQ(info.size, 359850u);
  EXPECT_TRUE(info.catalogueNumber.IsEmpty());

  // An ATIP that ends before its lead-out field: the size comes from the tracks.
  Device shortAtip;
  fake::AppendableCDR(shortAtip);
  shortAtip.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op == fake::Op::kToc && answer.size() == 28) answer[1] = 8;
  };
  EXPECT_EQ(GetMediumSize(shortAtip), 47800u + 300000u);
}

TEST(MediumInformation, DiscInformationCutToItsLength) {
  Device device;
  fake::AppendableCDR(device);
  // A disc information answer of 4 bytes: the session and track fields were never sent.
  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op == fake::Op::kDiscInformation) answer[1] = 2;
  };
  EXPECT_EQ(GetSessionCount(device), 0);
  EXPECT_EQ(GetTrackCount(device), 0);
}

TEST(MediumInfoData, RecordForCallers) {
  MediumInfo info;
  info.type = MediumType::kDVDRWRestrictedOverwrite;
  info.status = 2;
  info.size = 3;
  info.usedSize = 2;
  info.freeSize = 1;
  info.firstSession = 1;
  info.lastSession = 4;
  info.lastSessionState = 3;
  info.extendedType = 6;
  info.catalogueNumber = u"0123456789012345";  // longer than its field
  info.manufacturer = u"MAKER";
  info.recordingSpeed = 8;
  TMediumInfoData data;
  std::memset(&data, 0xAB, sizeof data);
  ToMediumInfoData(info, data);

  std::u16string name(25, u'\0');
  std::memcpy(name.data(), reinterpret_cast<const char*>(&data), 50);
  EXPECT_EQ(name, u"DVD-RW Restricted Overwri");  // cut, no terminator
  EXPECT_EQ(Value(data.MediumStatus), 2u);
  EXPECT_EQ(Value(data.MediumSize), 3 * 2048.0);
  EXPECT_EQ(Value(data.MediumUsedSize), 2 * 2048.0);
  EXPECT_EQ(Value(data.MediumFreeSize), 2048.0);
  EXPECT_EQ(Value(data.LastSession), 4);
  EXPECT_EQ(Value(data.LastSessionStatus), 3u);
  EXPECT_EQ(Value(data.MediumTypeCode), 7);
  EXPECT_EQ(Value(data.ExtendedMediumType), 6);
  std::u16string upc(14, u'\0'), maker(20, u'x');
  std::memcpy(upc.data(), reinterpret_cast<const char*>(&data) + 102, 28);
  std::memcpy(maker.data(), reinterpret_cast<const char*>(&data) + 130, 40);
  EXPECT_EQ(upc, u"01234567890123");
  EXPECT_EQ(maker, std::u16string(u"MAKER") + std::u16string(15, u'\0'));
  EXPECT_EQ(Value(data.MediumRecordingSpeed), 8.0f);

  info.type = MediumType::kCDR;
  ToMediumInfoData(info, data);
  std::memcpy(name.data(), reinterpret_cast<const char*>(&data), 50);
  EXPECT_EQ(name, std::u16string(u"CD-R") + std::u16string(21, u'\0'));
}

}  // namespace
}  // namespace DrvLib
