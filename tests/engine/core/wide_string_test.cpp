/*
 * Checks the string class at its edges: null and empty text, indexes outside the string,
 * comparison without case, trimming, and conversion to and from bytes. Out-of-range arguments must
 * give a defined answer and not an error.
 */
#include "core/wide_string.h"

#include <gtest/gtest.h>

namespace {

TEST(KWideString, EmptyFormsAreEqual) {
  const char16_t* null = nullptr;
  EXPECT_EQ(KWideString(), KWideString(null));
  EXPECT_EQ(KWideString(), KWideString(u""));
  EXPECT_EQ(KWideString(null).GetLength(), 0);
}

TEST(KWideString, IndexesAreClamped) {
  const KWideString s(u"abcdef");
  // Find does not clamp its start as the other calls do: a start at the length or below 0 finds
  // nothing, even though "c" is there.
  EXPECT_EQ(s.Find(u'a', 6), -1);
  EXPECT_EQ(s.Find(u'c', -1), -1);
  EXPECT_EQ(s.GetAt(99), u'f');
  EXPECT_EQ(s.GetAtFromEnd(0), u'f');
  // Counting back past the first character gives 0, while GetAt past the end gives the last
  // character.
  EXPECT_EQ(s.GetAtFromEnd(6), 0);
  EXPECT_EQ(s.Mid(-3), s);
  EXPECT_EQ(s.Mid(2, 99), u"cdef");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Right(2), u"ef");
  KWideString d = s;
  // The start of -1 becomes 0, so "ab" goes, and the answer is the new length.
  EXPECT_EQ(d.Delete(-1, 2), 4);
  EXPECT_EQ(d, u"cdef");
  EXPECT_EQ(KWideString().GetAt(0), 0);
}

TEST(KWideString, CompareNoCaseAndTrim) {
  EXPECT_EQ(KWideString(u"Stra\u00DFe").CompareNoCase(u"STRA\u00DFE"), 0);
  EXPECT_LT(KWideString().CompareNoCase(u"a"), 0);
  EXPECT_GT(KWideString(u"a").CompareNoCase(u""), 0);
  KWideString t(u" \t x y \r\n");
  EXPECT_EQ(t.Trim(), u"x y");
  KWideString z(u"00120");
  EXPECT_EQ(z.TrimLeft(u'0'), u"120");
}

TEST(KWideString, ConvertsToAndFromBytes) {
  struct Utf8Case {
    std::string_view bytes;
    std::u16string_view text;
  } utf8[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},      // a surrogate pair, not one cut unit
      {"\xA9", u"\uFFFD"},                      // a stray continuation byte is no character
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // an overlong "/" must not pass for one
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},          // cut short
  };
  // A malformed sequence gives one replacement character for each of its bytes, so the two bytes
  // left of a cut-off euro sign give two.
  for (const auto& c : utf8) EXPECT_EQ(KWideString::FromUTF8(c.bytes).str(), c.text);
  EXPECT_EQ(KWideString(u"\u20AC").GetUTF8(), "\xE2\x82\xAC");
  // The euro sign has the single byte 0x80 in the ANSI code page. The Chinese character has none
  // and becomes "?", which TryGetAnsi reports as a failure instead.
  EXPECT_EQ(KWideString(u"\u20AC\u4E2D").GetAnsi(), "\x80?");
  std::string ansi;
  EXPECT_FALSE(KWideString(u"\u4E2D").TryGetAnsi(ansi));
  // 0xFF is never valid in UTF-8, yet a host name holding it must come back byte for byte, or the
  // file could not be opened again.
  EXPECT_EQ(KWideString::FromHost("a\xFF").GetHost(), "a\xFF");
}

}  // namespace
