/*
 * Checks printf-style formatting into UTF-16 text, where the types of the arguments are checked
 * against the conversions. A conversion that can't be carried out stays in the output as written,
 * and the text around it is still formatted.
 */
#include "core/format.h"

#include <gtest/gtest.h>

namespace {

using core::Format;

TEST(Format, Conversions) {
  EXPECT_EQ(Format(u"%ls.ID_%04d", KWideString(u"English"), 7), u"English.ID_0007");
  EXPECT_EQ(Format(u"%s and %hs", u"wide", "narrow"), u"wide and narrow");
  EXPECT_EQ(Format(u"%d %i %u", -5, 7, 42u), u"-5 7 42");
  EXPECT_EQ(Format(u"%x %X %#x %08X", 255, 255, 255, 0xBEEFu), u"ff FF 0xff 0000BEEF");
  EXPECT_EQ(Format(u" : %f", 1.5), u" : 1.500000");
  EXPECT_EQ(Format(u"%.2f|%8.3f|%-6d|", 3.14159, 2.5, 42), u"3.14|   2.500|42    |");
  EXPECT_EQ(Format(u"%5s|%-5s|%.2s", u"ab", u"ab", u"abc"), u"   ab|ab   |ab");
  EXPECT_EQ(Format(u"100%% %c", u'x'), u"100% x");
  // A value of 2 to the 40th needs more than 32 bits, so cutting it to an int would give 0.
  EXPECT_EQ(Format(u"%I64d %lld", int64_t{1} << 40, -1LL), u"1099511627776 -1");
  EXPECT_EQ(Format(u"%+d %05d", 3, -42), u"+3 -0042");
}

TEST(Format, MismatchedOrMissingArgumentsAreWrittenAsTheyStand) {
  EXPECT_EQ(Format(u"%d and %ls"), u"%d and %ls");
  EXPECT_EQ(Format(u"%d", u"text"), u"%d");
  // The first conversion uses up the only argument, so the second one stays.
  EXPECT_EQ(Format(u"%ls %ls", u"one"), u"one %ls");
  EXPECT_EQ(Format(u"trailing %"), u"trailing %");
  EXPECT_EQ(Format(u"%n %p", 1, 2), u"%n %p");
}

// Widths and precisions that no int holds, as a language file's text may end with one.
TEST(Format, OverlongWidthsAndPrecisionsAreWrittenAsTheyStand) {
  // 4294967297 is 2 to the 32nd plus 1 and would wrap to a width of 1 in 32 bits, giving "[5]"
  // instead of the text unchanged.
  EXPECT_EQ(Format(u"[%4294967297d]", 5), u"[%4294967297d]");
  EXPECT_EQ(Format(u"[%.4294967298f]", 1.5), u"[%.4294967298f]");
  EXPECT_EQ(Format(u"%d %99999999999999999999", 1), u"1 %99999999999999999999");
}

}  // namespace
