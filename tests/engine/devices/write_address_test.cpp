/*
 * Checks what the engine reads off a disc (next writable address, lead-in and lead-out, table of
 * contents, disc state, freedb id) and how it computes time stamps. Disc tests fill a fake device
 * with a preset medium, change single fields or make one operation fail, then compare the result
 * code and the output value. The address and freedb tests run as tables whose rows each get a
 * fresh device, so no row sees another's changes. Outputs often start from a marker value, which
 * shows whether a call wrote to them.
 */
#include "devices/write_address.h"

#include <gtest/gtest.h>

#include <string>

#include "devices/freedb_id.h"
#include "devices/make_time.h"
#include "fake_disc_device.h"
#include "platform/text.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using fake::Device;

std::string Text(const KLogger& log) { return platform::text::Utf16ToUtf8(log.Contents()); }

TEST(NextWritableAddress, ByMedium) {
  struct Case {
    const char* name;
    // A plain function pointer, so a row can hold a preset or a lambda without captures, but not
    // one that captures.
    void (*make)(Device&);
    int32_t result;
    uint32_t address;
    // Text the log must contain; null skips the log check for that row.
    const char* line;
  };
  const Case cases[] = {
      {"appendable CD-R", fake::AppendableCDR, VX_OK, 47800, nullptr},
      {"BD-R POW", fake::BDRPseudoOverwrite, VX_OK, 100000, nullptr},
      {"formatted DVD+RW", fake::FormattedDVDPlusRW, VX_OK, 1000, nullptr},
      {"blank DVD+RW",
       [](Device& d) {
         fake::FormattedDVDPlusRW(d);
         d.discStatus = 0;
       },
       VX_OK, 0, nullptr},
      // Its one track spans the whole disc: the session goes behind the file system, at the
      // next ECC block.
      {"DVD-RW restricted overwrite",
       [](Device& d) {
         fake::FormattedDVDPlusRW(d);
         // The disc's data ends at 1000, which is no multiple of the 16 sectors in an ECC block:
         // 1000 / 16 = 62.5, rounded up to 63 * 16 = 1008.
         d.code = MediumType::kDVDRWRestrictedOverwrite;
       },
       VX_OK, 1008, nullptr},
      {"DVD-RW restricted overwrite, nothing written",
       [](Device& d) {
         fake::FormattedDVDPlusRW(d);
         d.code = MediumType::kDVDRWRestrictedOverwrite;
         // Sector 16 is where an ISO 9660 file system has its first volume descriptor; without it
         // nothing counts as written and the session starts at 0.
         d.sectors.erase(16);
       },
       VX_OK, 0, nullptr},
      {"closed DVD-ROM", fake::ClosedDVDROM, VX_NEXT_WRITABLE_ADDRESS_ERROR, 0,
       "Unable to read last track information. Device reported error: 05/24/00"},
      {"no NWA_V",
       [](Device& d) {
         fake::BDRPseudoOverwrite(d);
         d.tracks[1].nextWritable.reset();
       },
       VX_NEXT_WRITABLE_ADDRESS_ERROR, 7,
       "Unable to get next writable address: NWA_V flag is not set in TDB for last track."},
  };
  for (const Case& c : cases) {
    Device device;
    c.make(device);
    KLogger log;
    // Neither 0 nor a real answer: the row whose track read fails expects 0, while the one without
    // NWA_V expects this 7 untouched.
    uint32_t address = 7;
    EXPECT_EQ(GetNextWritableAddress(device, address, log), c.result) << c.name;
    EXPECT_EQ(address, c.address) << c.name;
    if (c.line) {
      EXPECT_NE(Text(log).find(c.line), std::string::npos) << c.name << Text(log);
    }
  }
}

// Is a device and a group of devices at once. It doesn't own its recorders, so they must outlive
// it. The test leaves its own fake disc unset, so 47800 has to come from the recorders.
class Recorders : public Device, public IMultiDevice {
 public:
  std::vector<Device*> recorders;
  size_t GetCount() const override { return recorders.size(); }
  MMDevice& GetDevice(size_t index) override { return *recorders.at(index); }
};

TEST(NextWritableAddress, RecordersMustAgree) {
  Device a, b;
  fake::AppendableCDR(a);
  fake::AppendableCDR(b);
  Recorders both;
  both.recorders = {&a, &b};
  KLogger log;
  uint32_t address = 0;
  EXPECT_EQ(GetNextWritableAddress(both, address, log), VX_OK);
  EXPECT_EQ(address, 47800u);

  // One sector apart is already a disagreement, reported as 457.
  b.tracks[2].nextWritable = 47801;
  EXPECT_EQ(GetNextWritableAddress(both, address, log), 457);
  // The addresses still differ here, yet the failed read decides the result, not the mismatch.
  b.failing[fake::Op::kTrackInformation] = fake::kInvalidField;
  EXPECT_EQ(GetNextWritableAddress(both, address, log), VX_NEXT_WRITABLE_ADDRESS_ERROR);

  // With no recorders the call succeeds and leaves the address as it was, so VX_OK alone doesn't
  // prove an address was found.
  Recorders none;
  address = 5;
  EXPECT_EQ(GetNextWritableAddress(none, address, log), VX_OK);
  EXPECT_EQ(address, 5u);
}

TEST(LeadInAndOut, FromTheDiscInformation) {
  Device device;
  fake::AppendableCDR(device);
  MSFTime location;
  ASSERT_TRUE(GetLeadOutLocation(device, location));
  EXPECT_EQ(location, MSFTime(79, 59, 74));
  ASSERT_TRUE(GetLeadInLocation(device, location));
  EXPECT_EQ(location, MSFTime(1, 2, 3));
  device.failing[fake::Op::kDiscInformation] = fake::kNoMediumSense;
  EXPECT_FALSE(GetLeadOutLocation(device, location));
  EXPECT_FALSE(GetLeadInLocation(device, location));
}

TEST(TocAddresses, TracksAndLeadOut) {
  Device device;
  fake::ClosedCD(device, {{1, false}, {1, false}, {1, true}});
  std::vector<uint32_t> addresses;
  ASSERT_EQ(GetTOCAddresses(device, addresses), VX_OK);
  EXPECT_EQ(addresses, (std::vector<uint32_t>{0, 10000, 20000, 30000}));

  // A length past the buffer reads no further than the buffer.
  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    // The first two bytes of a TOC answer are its big-endian length, here claiming 65535 bytes.
    if (op == fake::Op::kToc) answer[0] = answer[1] = 0xFF;
  };
  addresses.clear();
  ASSERT_EQ(GetTOCAddresses(device, addresses), VX_OK);
  EXPECT_EQ(addresses.size(), 100u);
  EXPECT_EQ(addresses[3], 30000u);

  Device blank;
  fake::BlankCDR(blank);
  // Drops the 100 addresses read before, so that the empty check below speaks for this call alone.
  addresses.clear();
  EXPECT_EQ(GetTOCAddresses(blank, addresses), 285);
  EXPECT_TRUE(addresses.empty());
}

TEST(DiscState, NotEmptyAndBusy) {
  bool notEmpty = false;
  Device device;
  fake::AppendableCDR(device);
  EXPECT_EQ(IsDiscNotEmpty(device, nullptr), VX_GENERAL_ERROR);
  ASSERT_EQ(IsDiscNotEmpty(device, &notEmpty), VX_OK);
  EXPECT_TRUE(notEmpty);
  Device blank;
  fake::BlankCDR(blank);
  // The flag is still true from the first disc, so false shows that the call wrote it.
  ASSERT_EQ(IsDiscNotEmpty(blank, &notEmpty), VX_OK);
  EXPECT_FALSE(notEmpty);
  blank.failing[fake::Op::kDiscInformation] = fake::kNoMediumSense;
  EXPECT_EQ(IsDiscNotEmpty(blank, &notEmpty), 353);

  // Busy takes all three fields together: a failed command, a zero in the middle and the SCSI busy
  // status. Each later row breaks at least one of them.
  const std::pair<CommandStatus, bool> statuses[] = {
      {{CommandStatus::kFailed, 0, CommandStatus::kScsiBusy}, true},
      {{CommandStatus::kFailed, 0, 2}, false},
      {{CommandStatus::kFailed, 1, CommandStatus::kScsiBusy}, false},
      {{CommandStatus::kDone, 0, 0}, false},
  };
  for (const auto& [status, busy] : statuses) {
    device.status = status;
    EXPECT_EQ(IsDeviceBusy(device), busy) << int(status.scsiStatus);
  }
}

TEST(FreedbId, PublishedDiscId) {
  struct Case {
    const char* name;
    void (*make)(Device&);
    int32_t result;
    std::u16string id;
  };
  const Case cases[] = {
      // Starts at 2 s (digit sum 2), ends at 135 s: 133 s long, one track.
      {"one track",
       [](Device& d) {
         fake::ClosedCD(d, {{1, false}});
       },
       VX_OK, u"02008501"},
      // Starts at 2, 135 and 268 s (digit sums 2 + 9 + 16), ends at 402 s.
      {"three tracks",
       [](Device& d) {
         // 2 + 9 + 16 = 27 is 1b, 402 - 2 = 400 seconds is 0190, and 03 is the track count.
         fake::ClosedCD(d, {{1, false}, {1, false}, {1, false}});
       },
       VX_OK, u"1b019003"},
      {"blank", fake::BlankCDR, VX_NO_MEDIUM, u"00000000"},
      {"gone",
       [](Device& d) {
         fake::ClosedCD(d, {{1, false}});
         d.failing[fake::Op::kTrackInformation] = fake::kNoMediumSense;
       },
       353, u"00000000"},
  };
  for (const Case& c : cases) {
    Device device;
    c.make(device);
    // A leftover x would show that a failing call didn't set the id to its eight zeros.
    KWideString id = u"x";
    EXPECT_EQ(GetMediumFreedbId(device, id), c.result) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
}

TEST(MakeTimeStamps, UtcIgnoresDaylight) {
  EXPECT_EQ(MakeTime(2000, 1, 1, 0, 0, 0, false, true), 946684800);
  // The daylight flag must not shift a UTC time by an hour, so both calls give the same stamp.
  EXPECT_EQ(MakeTime(2000, 1, 1, 0, 0, 0, true, true), 946684800);
  EXPECT_EQ(MakeTime(2024, 2, 29, 12, 30, 15, false, true), 1709209815);
}

}  // namespace
}  // namespace DrvLib
