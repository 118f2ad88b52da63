/*
 * Checks text conversions against results written out in full: UTF-8 and UTF-16, host text,
 * Windows-1252, and upper and lower case. The tests call the functions directly and share no
 * state, so they may run in any order. Malformed input is treated in two ways: the plain UTF-8
 * conversion puts U+FFFD in its place, while host text keeps the bytes so that they can be turned
 * back.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::text;

TEST(Utf8, DecodesEveryLengthAndSurrogatePairs) {
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82\xAC"), u"\u20AC");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x92\xBF"), u"\U0001F4BF");
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC\U0001F4BF"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xBF");
}

TEST(Utf8, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u16string expected;
  } cases[] = {
      {"\xA9", u"\uFFFD"},                      // stray continuation byte
      {"\xC3", u"\uFFFD"},                      // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"a\xE2\x82z", u"a\uFFFD\uFFFDz"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(HostText, InvalidBytesSurviveTheRoundTrip) {
  const std::string name = "caf\xE9-\xC3\xA9-\xFF\xFE.txt";
  const std::u16string wide = HostToUtf16(name);
  // An undecodable byte becomes a lone low surrogate, DC00h plus the byte: E9h gives DCE9h.
  EXPECT_EQ(wide.substr(0, 4), u"caf\xDCE9");
  EXPECT_EQ(Utf16ToHost(wide), name);
}

TEST(Cp1252, MapsTheHighRangeBothWays) {
  EXPECT_EQ(Cp1252ToUtf16("\x80\x96\xE9"), u"\u20AC\u2013\u00E9");
  EXPECT_EQ(Utf16ToCp1252(u"\u20AC\u2013\u00E9"), std::string("\x80\x96\xE9"));
  EXPECT_FALSE(Utf16ToCp1252(u"\u4E2D").has_value());
  EXPECT_EQ(DecodeHostText("\xEF\xBB\xBF\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(DecodeHostText("\xE9t\xE9"), u"\u00E9t\u00E9");  // not UTF-8: Windows-1252
}

TEST(CaseMapping, CoversLatinGreekAndCyrillic) {
  EXPECT_EQ(ToUpper(u'a'), u'A');
  EXPECT_EQ(ToUpper(u'\u00E9'), u'\u00C9');
  EXPECT_EQ(ToUpper(u'\u00FF'), u'\u0178');
  EXPECT_EQ(ToUpper(u'\u0101'), u'\u0100');
  EXPECT_EQ(ToUpper(u'\u013A'), u'\u0139');
  EXPECT_EQ(ToUpper(u'\u03B1'), u'\u0391');
  EXPECT_EQ(ToUpper(u'\u0436'), u'\u0416');
  EXPECT_EQ(ToUpper(u'\u00F7'), u'\u00F7');
  // This also rules out two lower-case letters sharing one capital, since ToLower could return
  // only one of them.
  for (char16_t c = 0; c < 0x500; ++c) {
    if (ToUpper(c) != c) {
      EXPECT_EQ(ToLower(ToUpper(c)), c) << int(c);
    }
  }
}

}  // namespace
