/*
 * Checks the name builders for four disc formats and the copying of text into byte fields of fixed
 * size. The tables pair a built name with the text expected for it, while the field tests also
 * compare the returned byte count and what stands after the text. Characters that take two UTF-16
 * units recur because such a pair must be kept or replaced as a whole.
 */
#include "core/disc_names.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using FileSys::BuildISOName;
using FileSys::BuildJolietName;
using FileSys::BuildRockRidgeName;
using FileSys::BuildUDFName;

const std::u16string_view kLone = u"\xDC80";  // a host byte that was not UTF-8

TEST(DiscNames, CharacterRules) {
  struct Case {
    KWideString built;
    std::u16string_view expected;
  } cases[] = {
      {BuildISOName(u"readme.txt", false), u"README.TXT"},
      {BuildISOName(u"readme.txt", true), u"readme.txt"},  // kept case keeps a-z
      {BuildISOName(u"Caf\u00E9 bar-1.mp3", true), u"Caf__bar_1.mp3"},
      {BuildISOName(u"\U0001F600x~", false), u"_X_"},  // one character, one "_"
      {BuildJolietName(u"a;b"), u"a_b"},
      {BuildJolietName(u"*/:;?\\\"<>|"), u"______\"<>|"},
      {BuildJolietName(u"\x01\x1F "), u"__ "},  // Joliet forbids every control
      {BuildJolietName(u"\u00E9\U0001F600"), u"\u00E9\U0001F600"},
      {BuildJolietName(KWideString(u"a") + kLone), u"a_"},
      {BuildRockRidgeName(u"\u00E9\U0001F600;ok"), u"___ok"},
      {BuildUDFName(u"\u00E9<a>|\"\x1F", false), u"__a____"},
      {BuildUDFName(u"\u00E9\U0001F600;:", true), u"\u00E9\U0001F600;_"},
      {BuildUDFName(KWideString(kLone) + u"\U0001F600", true), u"_\U0001F600"},
      {ReplaceNonAscii(u"a\u00E9\U0001F600~"), u"a__~"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built.str(), c.expected);
}

TEST(DiscNames, PaddedAnsiFields) {
  std::array<uint8_t, 6> field;
  // The euro sign becomes the one byte 0x80 and the emoji one underscore, so the count is 4; the
  // two padding spaces are not counted.
  EXPECT_EQ(CopyPaddedAnsi(u"AB\u20AC\U0001F600", field), 4u);
  EXPECT_EQ(field, (std::array<uint8_t, 6>{'A', 'B', 0x80, '_', ' ', ' '}));
  std::array<uint8_t, 3> small;
  EXPECT_EQ(CopyPaddedAnsi(u"ABCDEF", small), 3u);
  EXPECT_EQ(small, (std::array<uint8_t, 3>{'A', 'B', 'C'}));
}

TEST(DiscNames, BigEndianFieldsKeepPairsWhole) {
  struct Case {
    size_t fieldSize;
    size_t written;
  } cases[] = {{6, 6}, {5, 2}, {4, 2}, {1, 0}};
  // In a field of five bytes the A takes two, and the three left cannot hold the four of the pair,
  // so the count stays 2.
  for (const auto& c : cases) {
    std::array<uint8_t, 6> field;
    field.fill(0xEE);
    EXPECT_EQ(CopyUCS2BigEndian(u"A\U0001F600", std::span(field).first(c.fieldSize)), c.written);
    const std::array<uint8_t, 6> all = {0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00};
    for (size_t i = 0; i < field.size(); ++i) {
      // Bytes past the count must still be 0xEE, as this copy does not pad.
      EXPECT_EQ(field[i], i < c.written ? all[i] : 0xEE) << c.fieldSize << " " << i;
    }
  }
}

}  // namespace
