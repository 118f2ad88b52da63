/*
 * Runs the format functions and ConfigureWriteParams against a scripted fake disc drive and checks
 * what reached it: format descriptors, write speeds and write parameter pages. The format tests
 * set how many polls answer busy and how the format ends, then compare the returned code and the
 * log text. Time comes from a fake clock, so long waits and the time limit cost no real time. The
 * page tests start from a chosen medium and disc state and compare the page sent byte by byte.
 */
#include "devices/formatting.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "core/exception.h"
#include "devices/write_parameters.h"
#include "fake_disc_device.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace DrvLib {
namespace {

using fake::Device;

// Member order matters here. The scoped clock refers to clock and the callbacks refer to log, so
// each is declared after what it uses and is destroyed before it.
class Formatting : public ::testing::Test {
 protected:
  // The log holds UTF-16; converting it lets the tests search with plain string literals.
  std::string Log() const { return platform::text::Utf16ToUtf8(log.Contents()); }

  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  Device device;
};

// Each row pairs a format call with the medium in the drive and the descriptor expected from it.
// The last argument selects the variant: 0, 1 and 2 give BD-R types 0x00, 0x01 and 0x02. For
// DVD-RW, 7 goes with restricted overwrite and gives 0x4C, while 9 goes with sequential and gives
// 0x54.
TEST_F(Formatting, DescriptorsAndTexts) {
  struct Case {
    const char* name;
    std::function<int32_t(CallBacks&, Device&)> format;
    uint8_t code;
    uint32_t blocks;
    uint8_t type;
    uint32_t parameter;
    const char* text;
  };
  const Case cases[] = {
      {"BD-R POW", [](CallBacks& c, Device& d) { return FormatBDR(c, d, 0, 0); }, MediumType::kBDR,
       0, 0x00, 0, "Formating BD-R SRM+POW"},
      {"BD-R no POW", [](CallBacks& c, Device& d) { return FormatBDR(c, d, 0, 1); },
       MediumType::kBDR, 0, 0x01, 0, "Formating BD-R SRM-POW"},
      {"BD-R RRM", [](CallBacks& c, Device& d) { return FormatBDR(c, d, 0, 2); }, MediumType::kBDR,
       0, 0x02, 0, "Formating BD-R RRM"},
      {"BD-RE", [](CallBacks& c, Device& d) { return FormatBDRE(c, d, 0); }, MediumType::kBDRE, 0,
       0xC4, 0, "Formating BD-RE"},
      {"DVD-RW restricted overwrite",
       [](CallBacks& c, Device& d) { return FormatDVDRWMinus(c, d, 0, 7); },
       MediumType::kDVDRWRestrictedOverwrite, 0, 0x4C, 0x10, "Formating DVD-RW"},
      {"DVD-RW sequential", [](CallBacks& c, Device& d) { return FormatDVDRWMinus(c, d, 0, 9); },
       MediumType::kDVDRWSequential, 0, 0x54, 0x10, "Formating DVD-RW"},
      {"DVD+RW", [](CallBacks& c, Device& d) { return FormatDVDRWPlus(c, d, 0); },
       MediumType::kDVDPlusRW, 0xFFFFFFFF, 0x98, 0, "Formating DVD+RW"},
  };
  for (const Case& c : cases) {
    // A new device for each row keeps formats at one entry. The log is shared through callbacks,
    // so it is cleared instead; otherwise a text from an earlier row could satisfy the search.
    Device d;
    d.code = c.code;
    // Two busy answers make every row pass through the waiting loop before the format ends.
    d.formatBusyReads = 2;
    log.Clear();
    ASSERT_EQ(c.format(callbacks, d), VX_OK) << c.name;
    ASSERT_EQ(d.formats.size(), 1u) << c.name;
    EXPECT_EQ(d.formats[0].blocks, c.blocks) << c.name;
    EXPECT_EQ(d.formats[0].formatType, c.type) << c.name;
    EXPECT_EQ(d.formats[0].typeParameter, c.parameter) << c.name;
    EXPECT_EQ(d.formats[0].flags, 0x82) << c.name;
    EXPECT_NE(Log().find(c.text), std::string::npos) << c.name;
    EXPECT_NE(Log().find("Formating is done, burn resume"), std::string::npos) << c.name;
  }
}

TEST_F(Formatting, WaitsUntilTheDriveFinishes) {
  device.code = MediumType::kBDRE;
  device.formatBusyReads = 40;
  EXPECT_EQ(FormatBDRE(callbacks, device, 0), VX_OK);
  // Zero shows that the function polled until the drive stopped being busy, rather than returning
  // once the format was accepted.
  EXPECT_EQ(device.formatBusyReads, 0);
}

// The drive took the format and then reported that it failed, or the disc went, or the drive
// stopped answering: the format failed.
TEST_F(Formatting, FailureAfterAcceptanceIsAFailure) {
  const SenseCode outcomes[] = {{0x03, 0x31, 0x00}, fake::kNoMediumSense, fake::kTransportError};
  for (const SenseCode& outcome : outcomes) {
    Device d;
    d.code = MediumType::kBDRE;
    // The outcome arrives only after three busy answers, so the failure is met while waiting and
    // not as a refusal of the format command.
    d.formatBusyReads = 3;
    d.formatOutcome = outcome;
    EXPECT_EQ(FormatBDRE(callbacks, d, 0), VX_FORMAT_ERROR) << int(outcome.asc);
  }
}

TEST_F(Formatting, EndlessFormatIsGivenUp) {
  device.code = MediumType::kDVDRWSequential;
  // The busy count cannot run out in practice, so only the time limit ends the wait. That gives
  // VX_TIMEOUT, a different result from the VX_FORMAT_ERROR of a format the drive reports as
  // failed.
  device.formatBusyReads = INT_MAX;
  const platform::TimePoint start = clock.Now();
  EXPECT_EQ(FormatDVDRWMinus(callbacks, device, 0, 9), VX_TIMEOUT);
  // Guards against giving up early: at least the whole limit must have passed on the fake clock.
  EXPECT_GE(clock.Now() - start, kFormatTimeLimit);
}

TEST_F(Formatting, RefusedOrNotReady) {
  device.code = MediumType::kBDRE;
  device.refuseFormat = fake::kInvalidField;
  EXPECT_EQ(FormatBDRE(callbacks, device, 0), VX_FORMAT_ERROR);
  device.code = MediumType::kDVDPlusRW;
  // The refusal set above still applies. The same refusal gives VX_FORMAT_ERROR for BD-RE, but
  // DVD+RW hands the drive's own result to the caller, so callers cannot test for one code only.
  EXPECT_EQ(FormatDVDRWPlus(callbacks, device, 0), 285);  // the drive's sense result

  Device absent;
  absent.code = MediumType::kBDR;
  // With a drive that is not ready both functions agree on VX_FORMAT_ERROR, and the empty list
  // below proves that no format command was sent.
  absent.ready = false;
  EXPECT_EQ(FormatBDR(callbacks, absent, 0, 0), VX_FORMAT_ERROR);
  EXPECT_EQ(FormatDVDRWPlus(callbacks, absent, 0), VX_FORMAT_ERROR);
  EXPECT_TRUE(absent.formats.empty());
}

// The generic DVD-RW code does not say whether the disc is sequential or restricted overwrite, so
// no descriptor can be chosen and nothing is sent. The closing text is logged on this path too, so
// its presence does not prove success.
TEST_F(Formatting, DVDRWOfUnknownModeIsNotFormatted) {
  device.code = MediumType::kDVDRW;
  EXPECT_EQ(FormatDVDRWMinus(callbacks, device, 0, MediumType::kDVDRW), VX_FORMAT_ERROR);
  EXPECT_TRUE(device.formats.empty());
  EXPECT_NE(Log().find("Formating is done"), std::string::npos);
}

TEST_F(Formatting, PreparesSpeedAndPage) {
  device.code = MediumType::kBDR;
  ASSERT_EQ(FormatBDR(callbacks, device, 4495, 0), VX_OK);
  EXPECT_EQ(device.writeSpeeds, std::vector<uint32_t>{4495});
  ASSERT_EQ(device.pagesSent.size(), 1u);
  EXPECT_EQ(device.pagesSent[0][4], 8);  // Mode 1 data blocks
  // Variants end at 2; the next value throws instead of returning an error code.
  EXPECT_THROW(FormatBDR(callbacks, device, 0, 3), KException);
}

// One row of the page test: the medium, the three switches passed to ConfigureWriteParams, the
// data block type and the capabilities the drive offers, then the expected bytes 2 to 5 of the
// page.
struct PageCase {
  const char* name;
  uint8_t code;
  bool test, bufe, open;
  uint8_t dataBlockType;
  uint64_t offered;
  uint8_t byte2, byte3, byte4, linkSize;
};

class WriteParameters : public ::testing::TestWithParam<PageCase> {};

TEST_P(WriteParameters, PageForMediumAndMethod) {
  const PageCase& c = GetParam();
  Device device;
  device.code = c.code;
  // An appendable disc: one closed session and the open one.
  device.discStatus = 1;
  // The session count matters: a DVD-R with sessions = 1 gets bytes 0x42 and 0x05, as a later test
  // shows, while this disc gets 0x40 and 0x25.
  device.sessions = 2;
  device.tracks = {{.start = 0, .size = 100}, {.start = 200, .size = 100, .session = 2}};
  device.capabilityMask = c.offered;
  // The page read from the drive starts as all ones, so every zero checked below must have been
  // written by ConfigureWriteParams and cannot be a leftover.
  device.page.fill(0xFF);
  ASSERT_TRUE(
      ConfigureWriteParams(device, c.test, c.bufe, c.open, c.code, c.dataBlockType, {}, {}));
  ASSERT_EQ(device.pagesSent.size(), 1u);
  const auto& page = device.pagesSent[0];
  EXPECT_EQ(page[2], c.byte2);
  EXPECT_EQ(page[3], c.byte3);
  EXPECT_EQ(page[4], c.byte4);
  EXPECT_EQ(page[5], c.linkSize);
  for (size_t i = 6; i < 14; ++i) EXPECT_EQ(page[i], 0) << i;
  EXPECT_EQ(page[14], 0x00);
  EXPECT_EQ(page[15], 150);
  for (size_t i = 16; i < 48; ++i) EXPECT_EQ(page[i], 0) << i;
}

constexpr uint64_t kBoth = Capability::WriteTest | Capability::UnderrunProtection;

// Rows are best read in pairs. Without the WriteTest capability a CD test write still succeeds but
// loses bit 0x10 of byte 2, 0x51 becoming 0x41; DVDRTest gets that bit although nothing is
// offered. Open rows have both top bits of byte 3 set, as in 0xC4 against 0x04 for CD and 0xE5
// against 0x25 for DVD-R. Row names become test names, so they must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Media, WriteParameters,
    ::testing::Values(
        PageCase{"CDMultiSession", MediumType::kCDR, false, true, true, 8, kBoth, 0x41, 0xC4, 8, 0},
        PageCase{"CDTestOffered", MediumType::kCDR, true, true, false, 8, kBoth, 0x51, 0x04, 8, 0},
        PageCase{"CDTestNotOffered", MediumType::kCDR, true, true, false, 8,
                 Capability::UnderrunProtection, 0x41, 0x04, 8, 0},
        PageCase{"CDAudio", MediumType::kCDRW, false, false, false, 0, kBoth, 0x01, 0x00, 0, 0},
        PageCase{"DVDRAppend", MediumType::kDVDR, false, false, false, 8, 0, 0x40, 0x25, 8, 16},
        PageCase{"DVDROpen", MediumType::kDVDR, false, false, true, 8, 0, 0x40, 0xE5, 8, 16},
        PageCase{"DVDRTest", MediumType::kDVDR, true, false, true, 8, 0, 0x50, 0xE5, 8, 16},
        PageCase{"DVDRWSequential", MediumType::kDVDRWSequential, false, false, false, 8, 0, 0x42,
                 0x05, 8, 16},
        PageCase{"DVDRWSequentialOpen", MediumType::kDVDRWSequential, true, false, true, 8, 0, 0x70,
                 0xE5, 8, 16},
        PageCase{"DVDRAM", MediumType::kDVDRAM, false, false, false, 8, 0, 0x60, 0x25, 8, 16},
        PageCase{"DVDPlusROpen", MediumType::kDVDPlusR, false, false, true, 8, 0, 0x02, 0xC4, 8, 0},
        PageCase{"BDR", MediumType::kBDR, false, false, false, 8, 0, 0x01, 0x04, 8, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(WriteParametersPage, FirstDVDRSessionIsDiscAtOnce) {
  Device device;
  device.code = MediumType::kDVDR;
  device.sessions = 1;  // blank
  ASSERT_TRUE(ConfigureWriteParams(device, false, false, false, device.code, 8, {}, {}));
  EXPECT_EQ(device.pagesSent.at(0)[2], 0x42);
  EXPECT_EQ(device.pagesSent.at(0)[3], 0x05);
}

// A CD of Mode 2 XA sectors is a CD-ROM XA disc: its session format says so.
TEST(WriteParametersPage, XASectorsMakeACDROMXADisc) {
  // Block types 10 and 13 give 0x20 in byte 8 on CD, and types 8 and 0 give zero. The last row
  // repeats type 13 on DVD+R and expects zero, so the medium decides as well as the block type.
  for (const auto& [code, blockType, format] :
       std::vector<std::tuple<uint8_t, uint8_t, uint8_t>>{{MediumType::kCDR, 13, 0x20},
                                                          {MediumType::kCDRW, 10, 0x20},
                                                          {MediumType::kCDR, 8, 0x00},
                                                          {MediumType::kCDR, 0, 0x00},
                                                          {MediumType::kDVDPlusR, 13, 0x00}}) {
    Device device;
    device.code = code;
    ASSERT_TRUE(ConfigureWriteParams(device, false, false, false, code, blockType, {}, {}));
    // The casts make the codes print as numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(device.pagesSent.at(0)[8], format) << int(code) << " " << int(blockType);
  }
}

TEST(WriteParametersPage, CataloguesAndRefusals) {
  Device device;
  device.code = MediumType::kCDR;
  device.capabilityMask = kBoth;
  ASSERT_TRUE(ConfigureWriteParams(device, false, true, false, device.code, 0, u"0123456789012",
                                   u"USABC1234567"));
  const auto& page = device.pagesSent.at(0);
  // Each catalogue field is a 0x80 byte followed by its text: 13 characters in bytes 17 to 29,
  // then 12 characters in bytes 33 to 44. With empty strings the marker bytes stay zero, as the
  // page test above checks.
  EXPECT_EQ(page[16], 0x80);
  EXPECT_EQ(std::string(page.begin() + 17, page.begin() + 30), "0123456789012");
  EXPECT_EQ(page[32], 0x80);
  EXPECT_EQ(std::string(page.begin() + 33, page.begin() + 45), "USABC1234567");

  // A catalogue number of the wrong length throws, unlike a drive failure, which returns false.
  EXPECT_THROW(ConfigureWriteParams(device, false, true, false, device.code, 0, u"123", {}),
               KException);
  // Restricted overwrite takes no page at all.
  Device overwrite;
  // True here means that there was nothing to send, so a caller cannot take it as proof that a
  // page was written.
  EXPECT_TRUE(ConfigureWriteParams(overwrite, false, false, false,
                                   MediumType::kDVDRWRestrictedOverwrite, 8, {}, {}));
  EXPECT_TRUE(overwrite.pagesSent.empty());
  // No page, or no capabilities to decide test writing by: nothing written.
  device.pagesSent.clear();
  // Test writing is requested on a CD, which is the case that depends on the capabilities, so
  // failing to read them must stop the call before a page goes out.
  device.failing[fake::Op::kCapabilities] = fake::kInvalidField;
  EXPECT_FALSE(ConfigureWriteParams(device, true, true, false, device.code, 8, {}, {}));
  // The capabilities failure stays in force, so this second call, for BD-R, runs with both
  // commands failing.
  device.failing[fake::Op::kGetWriteParams] = fake::kInvalidField;
  EXPECT_FALSE(ConfigureWriteParams(device, true, true, false, MediumType::kBDR, 8, {}, {}));
  EXPECT_TRUE(device.pagesSent.empty());
}

}  // namespace
}  // namespace DrvLib
