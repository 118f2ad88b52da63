// Several recorders as one device: answers that hold for every recorder, the set's own
// conditions where they disagree, the recorder named when it fails, and access that is let go
// again when one of them refuses it. Writing, which runs on threads, is in
// multi_writer_threads_test.cpp.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/logger.h"
#include "devices/device_result.h"
#include "devices/multi_device.h"
#include "fake_recorders.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using fake::Recorder;

// Result codes for conditions that belong to the set as a whole and not to one recorder.
constexpr int32_t kDiscsDiffer = 457;
constexpr int32_t kInvalidWriteSpeed = 458;

// The set owns the recorders, and the raw pointers are there only so that a test can change a
// recorder behind the set's back. Because set_ is constructed from log_, log_ has to be declared
// before it.
class MultiDeviceTest : public ::testing::Test {
 protected:
  // A set of recorders D:, E:, ... kept reachable for the test.
  MultiDevice& Set(size_t count) {
    // Names restart at D: with each call, so a second call in one test would add recorders with
    // names already taken.
    for (size_t i = 0; i < count; ++i) {
      const std::u16string name{static_cast<char16_t>(u'D' + i), u':'};
      auto recorder = std::make_unique<Recorder>(name.c_str());
      // The pointer is taken before the move, which leaves the unique_ptr empty.
      recorders_.push_back(recorder.get());
      set_.AddDevice(std::move(recorder));
    }
    return set_;
  }
  Recorder& At(size_t i) { return *recorders_.at(i); }
  // Translates the sense the set holds now, so ask right after the command under test.
  int32_t Result() const { return DeviceSenseToResultCode(set_); }

  KLogger log_;
  std::vector<Recorder*> recorders_;
  MultiDevice set_{log_};
};

TEST_F(MultiDeviceTest, IsOneDeviceOfItsOwnName) {
  MultiDevice& set = Set(2);
  // A null device is ignored: the count stays at 2 and the display name gains nothing.
  set.AddDevice(nullptr);
  EXPECT_EQ(set.GetCount(), 2u);
  const DeviceIdentity& identity = set.GetIdentity();
  EXPECT_EQ(identity.displayName, u"D:E:");
  EXPECT_EQ(identity.hostAdapter, 255);
  EXPECT_EQ(identity.Vendor(), "BS");
  EXPECT_EQ(identity.Product(), "MultiDevice");
  EXPECT_EQ(identity.Revision(), "1.0");
  EXPECT_EQ(set.GetDriverDeviceName(), u"");
  EXPECT_EQ(&set.GetDevice(1), &At(1));
  EXPECT_THROW(set.GetDevice(2), std::out_of_range);

  // INQUIRY gives the set's strings whatever the recorders say.
  At(0).inquiry.fill('x');
  At(1).inquiry.fill('y');
  InquiryData data{};
  ASSERT_TRUE(set.Inquiry(data));
  // Read as a C string, so the set must end its text with a zero byte; otherwise the recorder's
  // 'y' fill would show up behind "BS".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data() + 8)), "BS");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data() + 16)), "MultiDevice");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data() + 32)), "1.0");
  // Byte 0 lies outside the three strings and still holds the second recorder's fill, so the set's
  // strings are laid over a recorder's answer.
  EXPECT_EQ(data[0], 'y');
}

TEST_F(MultiDeviceTest, TheMediumMustBeWrittenAlikeInEveryRecorder) {
  struct Case {
    uint8_t first, second, combined;
    int32_t result;
  };
  using namespace MediumType;
  // CD-R and CD-RW may be mixed, in either order, and the set then passes for a CD-R. CD-R with
  // DVD-R has no common type, which gives kUnknown and the condition that the discs differ.
  const Case cases[] = {
      {kCDR, kCDRW, kCDR, VX_OK},
      {kCDRW, kCDR, kCDR, VX_OK},
      {kDVDPlusR, kDVDPlusR, kDVDPlusR, VX_OK},
      {kCDR, kDVDR, kUnknown, kDiscsDiffer},
  };
  MultiDevice& set = Set(2);
  for (const Case& c : cases) {
    At(0).code = c.first;
    At(1).code = c.second;
    EXPECT_EQ(set.GetMediumType(), c.combined) << int(c.first) << " " << int(c.second);
    if (c.result != VX_OK) {
      EXPECT_EQ(Result(), c.result);
      EXPECT_EQ(set.GetName(), u"");  // the set's own condition names no recorder
    }
  }
  // A recorder without a medium is the failing one, named once.
  At(0).code = kDVDPlusR;
  At(1).code = kUnknown;
  EXPECT_EQ(set.GetMediumType(), kUnknown);
  EXPECT_EQ(set.GetName(), u"E:");
  // Asking for the name clears it, so a caller that needs it twice must keep it.
  EXPECT_EQ(set.GetName(), u"");
}

TEST_F(MultiDeviceTest, SpeedsAreThoseEveryRecorderOffers) {
  struct Case {
    const char* name;
    SpeedSet first, second;
    SpeedSet common;
    std::optional<uint32_t> maximum;  // none: the speed sense
  };
  // Speeds are matched with the tolerance of two: 1764 and 1765 are one speed, reported with the
  // first recorder's value. In the last case 0xFFFFFFFF makes the second recorder accept any
  // speed, so 7056 survives although it is not in that recorder's list.
  const Case cases[] = {
      {"common", {1764, 3528, 7056}, {1765, 3528}, {1764, 3528}, 3528},
      {"none in common", {1764}, {7056}, {}, std::nullopt},
      {"no list", {1764, 7056}, {1764, 0xFFFFFFFF}, {1764, 7056}, 7056},
  };
  MultiDevice& set = Set(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    At(0).writeSpeedList = c.first;
    At(1).writeSpeedList = c.second;
    // The stale 999 must be gone afterwards: the output is replaced, not added to.
    SpeedSet speeds{999};
    // Having no speed in common is still a success here, with an empty set; only the question for
    // the maximum fails.
    ASSERT_TRUE(set.GetPossibleWriteSpeeds(speeds));
    EXPECT_EQ(speeds, c.common);
    uint32_t maximum = 0;
    EXPECT_EQ(set.GetMaxWriteSpeed(maximum), c.maximum.has_value());
    if (c.maximum) {
      EXPECT_EQ(maximum, *c.maximum);
    } else {
      EXPECT_EQ(Result(), kInvalidWriteSpeed);
    }
  }

  // The current write speeds must agree within 2 KB/s.
  At(0).currentWriteSpeed = 5540;
  At(1).currentWriteSpeed = 5542;
  uint32_t speed = 0;
  ASSERT_TRUE(set.GetWriteSpeed(speed));
  // Of two speeds that agree, the first recorder's is reported. 5543 is three away from 5540 and
  // no longer agrees.
  EXPECT_EQ(speed, 5540u);
  At(1).currentWriteSpeed = 5543;
  EXPECT_FALSE(set.GetWriteSpeed(speed));
  EXPECT_EQ(Result(), kInvalidWriteSpeed);
}

TEST_F(MultiDeviceTest, SectorsMustReadAlike) {
  MultiDevice& set = Set(3);
  for (size_t i = 0; i < 3; ++i) At(i).sectors[20] = std::vector<uint8_t>(2048, 0x5A);
  std::vector<uint8_t> buffer(2048);
  ASSERT_TRUE(set.Read10(20, 1, buffer));
  EXPECT_EQ(buffer[100], 0x5A);

  // One different byte in the last recorder's sector is enough to fail the read.
  At(2).sectors[20][7] = 0;
  EXPECT_FALSE(set.Read10(20, 1, buffer));
  EXPECT_EQ(Result(), kDiscsDiffer);
  EXPECT_EQ(set.GetName(), u"");

  // F: still holds the altered sector, so this also shows that a recorder's own read error is
  // reported ahead of the mismatch.
  At(1).readableEnd = 10;
  EXPECT_FALSE(set.Read10(20, 1, buffer));
  EXPECT_EQ(set.GetSenseCode(), (SenseCode{0x03, 0x11, 0x00}));
  EXPECT_EQ(set.GetName(), u"E:");
  EXPECT_EQ(set.GetName(), u"");
  // E: still cannot read sector 20, yet a count of zero succeeds.
  EXPECT_TRUE(set.Read10(20, 0, {}));  // nothing asked, nothing sent
}

TEST_F(MultiDeviceTest, DiscAndTrackInformationHoldForEveryDisc) {
  MultiDevice& set = Set(2);
  fake::AppendableCDR(At(0));
  fake::AppendableCDR(At(1));
  At(1).discStatus = 2;  // the second disc is closed
  At(1).lastSessionState = 3;
  At(0).leadIn = 0x00615A20;
  At(1).leadIn = 0x00611A42;
  DiscStatusBlock block{};
  ASSERT_TRUE(set.ReadDiscInformation(block));
  // The closed disc decides for the set, since what cannot be appended to in one recorder cannot
  // be written in all of them.
  EXPECT_EQ(block.DiscStatus(), 2);
  EXPECT_EQ(block.LastSessionState(), 3);
  // The lower of the two lead-in addresses is the one reported.
  EXPECT_EQ(uint32_t{block.lastSessionLeadInStart}, 0x00611A42u);
  EXPECT_EQ(uint32_t{block.discIdentification}, 0u);

  // Index 2 is track 3, as track numbers start at 1. Free space is narrowed to the smaller disc's,
  // here 1000 blocks.
  At(1).tracks[2].freeBlocks = 1000;
  TrackInformation info{};
  ASSERT_TRUE(set.ReadTrackInformation(3, info, 1));
  EXPECT_EQ(uint32_t{info.freeBlocks}, 1000u);
  EXPECT_EQ(uint32_t{info.trackStart}, 47800u);
  // Unlike free space, the start has no common value to fall back on: a difference of a single
  // block is a failure.
  At(1).tracks[2].start = 47801;
  EXPECT_FALSE(set.ReadTrackInformation(3, info, 1));
  EXPECT_EQ(Result(), kDiscsDiffer);
}

TEST_F(MultiDeviceTest, ARefusedLockLetsGoOfTheRecordersLockedBeforeIt) {
  MultiDevice& set = Set(3);
  // The last recorder refuses, so D: and E: come before it and must be released again.
  At(2).lockRefusal = VX_DEVICE_LOCKED;
  EXPECT_EQ(set.LockExclusiveAccess(), VX_DEVICE_LOCKED);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(At(i).locked) << i;

  At(2).lockRefusal = 0;
  ASSERT_EQ(set.LockExclusiveAccess(), VX_OK);
  // A refusal to unlock keeps none of the others locked.
  At(0).unlockRefusal = VX_GENERAL_ERROR;
  // D: refuses first, so a loop that stopped at the first error would leave E: and F: locked. The
  // refusal is still what the caller gets.
  EXPECT_EQ(set.UnlockExclusiveAccess(false), VX_GENERAL_ERROR);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(At(i).locked) << i;
}

TEST_F(MultiDeviceTest, AFlushWithNothingWrittenReachesEveryRecorder) {
  MultiDevice& set = Set(2);
  EXPECT_TRUE(set.FlushCache(Milliseconds(1000), true));
  EXPECT_EQ(At(0).flushes, 1);
  EXPECT_EQ(At(1).flushes, 1);
  // Sense 03/0C/00 is a write error; coming from one recorder, it fails the flush of the whole
  // set, and that recorder is named.
  At(1).flushError = SenseCode{0x03, 0x0C, 0x00};
  EXPECT_FALSE(set.FlushCache(Milliseconds(1000), true));
  EXPECT_EQ(set.GetName(), u"E:");
}

}  // namespace
}  // namespace DrvLib
