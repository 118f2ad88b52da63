/*
 * Pins three sets of rules: which medium type codes belong to which kind, how far two speeds may
 * differ and still be the same speed, and how 16-bit session and track numbers are split over two
 * bytes. The predicates are swept over a range of codes and compared with full lists, so one code
 * too many fails just like one missing. The other tests work with values on both sides of a limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/disc_blocks.h"
#include "devices/medium_type.h"
#include "devices/speeds.h"

namespace DrvLib {
namespace {

// Matches come back in ascending order, so the expected lists must be ascending too. A code of 28
// or above stays unseen until the bound is raised.
std::vector<int> Codes(bool (*predicate)(uint8_t)) {
  std::vector<int> codes;
  for (int code = 0; code < 28; ++code) {
    if (predicate(uint8_t(code))) codes.push_back(code);
  }
  return codes;
}

TEST(MediumPredicates, CodesOfEachKind) {
  using V = std::vector<int>;
  EXPECT_EQ(Codes([](uint8_t c) { return IsCD(c); }), (V{1, 2, 3}));
  EXPECT_EQ(Codes([](uint8_t c) { return IsDVD(c); }), (V{4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17}));
  EXPECT_EQ(Codes([](uint8_t c) { return IsBD(c); }), (V{18, 19, 20, 21}));
  EXPECT_EQ(Codes([](uint8_t c) { return IsHDDVD(c); }), (V{22, 23, 24}));
  EXPECT_EQ(Codes([](uint8_t c) { return IsOverwritable(c); }), (V{6, 10, 16, 19}));
  EXPECT_EQ(Codes([](uint8_t c) { return IsRewritable(c); }), (V{3, 6, 7, 8, 9, 10, 16, 19}));
  // Code 0 is not listed, so IsWritable holds for it although none of the kinds above includes it.
  EXPECT_EQ(Codes([](uint8_t c) { return !IsWritable(c); }), (V{1, 4, 20, 24}));
  EXPECT_EQ(OneXSpeed(MediumType::kDVDPlusRDL), 1385.0);
  EXPECT_EQ(OneXSpeed(MediumType::kBDRRRM), 4495.5);
  EXPECT_EQ(OneXSpeed(MediumType::kDDCDR), 176.4);
}

TEST(Speeds, WithinTwoIsOneSpeed) {
  EXPECT_TRUE(SpeedEqual(1764, 1766));
  EXPECT_FALSE(SpeedEqual(1764, 1767));
  EXPECT_TRUE(SpeedNotEqual(1767, 1764));
  EXPECT_TRUE(SpeedLess(1764, 1767));
  EXPECT_FALSE(SpeedLess(1764, 1766));
  EXPECT_TRUE(SpeedGreater(1767, 1764));
  EXPECT_FALSE(SpeedGreater(1766, 1764));
  EXPECT_TRUE(SpeedGreaterOrEqual(1762, 1764));
  EXPECT_FALSE(SpeedGreaterOrEqual(1761, 1764));
  EXPECT_TRUE(SpeedGreaterOrEqual(5, 0));
  EXPECT_FALSE(SpeedGreater(1, 0xFFFFFFFFu));  // no wrap-around
}

TEST(Speeds, SetIsFastestFirstAndMergesNearSpeeds) {
  SpeedSet set;
  // Insertion order matters: 1766 is dropped because 1764 is already there, while 1767 is three
  // above 1764 and stays. Had 1766 come first, it would have absorbed both neighbours.
  for (const uint32_t s : {1764u, 1766u, 7056u, 1767u, 4234u, 4233u}) set.insert(s);
  EXPECT_EQ(std::vector<uint32_t>(set.begin(), set.end()),
            (std::vector<uint32_t>{7056, 4234, 1767, 1764}));
  EXPECT_TRUE(IsMaximumSpeedRequest(0));
  EXPECT_TRUE(IsMaximumSpeedRequest(0xFFFFFFFFu));
  EXPECT_FALSE(IsMaximumSpeedRequest(176));
}

TEST(DiscStatusBlock, SplitFieldsAndSessionCount) {
  struct Case {
    uint16_t sessions;
    uint8_t lastSessionState;
    uint16_t count;
  };
  // A last session in state 0 is not counted, so 3 becomes 2, but a count of 0 stays 0 and does
  // not wrap.
  const Case cases[] = {{3, 0, 2}, {3, 3, 3}, {0, 0, 0}, {0x0102, 1, 0x0102}, {1, 0, 0}};
  for (const auto& c : cases) {
    DiscStatusBlock block{};
    block.SetSessions(c.sessions);
    // The state sits in bits 2 and 3 of the status byte.
    block.status = static_cast<uint8_t>(c.lastSessionState << 2);
    EXPECT_EQ(block.Sessions(), c.sessions);
    EXPECT_EQ(SessionCountOf(block), c.count) << c.sessions << " " << int(c.lastSessionState);
  }
  DiscStatusBlock block{};
  block.SetLastTrackInLastSession(0x1234);
  EXPECT_EQ(block.lastTrackLastSessionLow, 0x34);
  EXPECT_EQ(block.lastTrackLastSessionHigh, 0x12);
  TrackInformation track{};
  track.SetSession(0x0201);
  EXPECT_EQ(track.sessionLow, 0x01);
  EXPECT_EQ(track.sessionHigh, 0x02);
}

}  // namespace
}  // namespace DrvLib
