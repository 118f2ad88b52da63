/*
 * Checks how disc addresses in minutes, seconds and frames turn into signed frame numbers and
 * back, then the arithmetic, order and BCD form built on them. There are 75 frames to a second,
 * and minutes 90 to 99 stand for negative numbers.
 */
#include "core/msf_time.h"

#include <gtest/gtest.h>

namespace {

TEST(MSFTime, FramesAndAddresses) {
  struct Case {
    int32_t frames, offset;
    MSFTime address;
  } cases[] = {
      {0, 150, {0, 2, 0}},        {4500, 0, {1, 0, 0}},   {359999, 0, {79, 59, 74}},
      {-11625, 0, {97, 27, 0}},    // lead-in numbers as ToFrames gives them
      {-11625, 150, {97, 27, 0}},  // and as logical block addresses of the lead-in
      {-151, 150, {99, 59, 74}},  {-150, 150, {0, 0, 0}}, {-45150, 0, {90, 0, 0}},
  };
  // With offset 150, -151 gives -1, which is negative and wraps by 450000 to 449999, or 99:59:74.
  // With offset 0, -11625 wraps by 450150 to 438525, or 97:27:00.
  for (const auto& c : cases) {
    EXPECT_EQ(MSFTime(c.frames, c.offset), c.address) << c.frames << "+" << c.offset;
  }
  EXPECT_EQ(MSFToFrames(0, 2, 0), 150);
  EXPECT_EQ(MSFToFrames(99, 59, 74), -151);
  EXPECT_EQ(MSFToFrames(90, 0, 0), -45150);
  EXPECT_EQ(MSFTime(97, 27, 0).ToFrames(), -11625);
  for (const int32_t frames : {0, 1, 74, 75, 449999 - 450150, -45150, 359999}) {
    EXPECT_EQ(MSFTime(frames, 0).ToFrames(), frames);
  }
  EXPECT_EQ(FramesToMSFString(4500).str(), u"01:00:00");
  EXPECT_EQ(FramesToMSFString(76).str(), u"00:01:01");
}

TEST(MSFTime, Arithmetic) {
  MSFTime last(99, 59, 74);
  EXPECT_EQ(++last, MSFTime(0, 0, 0));
  EXPECT_EQ(--last, MSFTime(99, 59, 74));
  MSFTime t(0, 59, 74);
  EXPECT_EQ(++t, MSFTime(1, 0, 0));
  EXPECT_EQ(--t, MSFTime(0, 59, 74));
  EXPECT_EQ(MSFTime(0, 2, 0) - MSFTime(0, 0, 74), MSFTime(0, 1, 1));
  // Lead-in addresses count from -450150, the others from 0: 99:59:70 is 155 frames before
  // 00:00:00.
  EXPECT_EQ(MSFTime(0, 0, 10) - MSFTime(99, 59, 70), MSFTime(0, 2, 15));
  EXPECT_EQ(MSFTime(1, 59, 74) + MSFTime(0, 0, 1), MSFTime(2, 0, 0));
  // 80 frames leave 5 and carry a second, 61 seconds leave 1 and carry a minute, and 261 minutes
  // wrap at 256 to 5.
  EXPECT_EQ(MSFTime(250, 30, 40) + MSFTime(10, 30, 40), MSFTime(5, 1, 5));  // the minute wraps
  EXPECT_LT(MSFTime(1, 0, 0), MSFTime(1, 0, 1));
  EXPECT_LT(MSFTime(0, 59, 74), MSFTime(1, 0, 0));
  EXPECT_LE(MSFTime(1, 0, 0), MSFTime(1, 0, 0));
  EXPECT_TRUE(MSFTime().IsZero());
  EXPECT_TRUE(MSFTime(0, 0, 1).IsNonZero());
  MSFTime bcd(79, 59, 74);
  bcd.ToBCD();
  EXPECT_EQ(bcd, MSFTime(0x79, 0x59, 0x74));
}

}  // namespace
