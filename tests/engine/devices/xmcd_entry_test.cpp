// The xmcd entries and reply lines of the online disc database, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/freedb_client.h"
#include "devices/xmcd_entry.h"

namespace {

// An entry as a read's reply carries it: the status line, the lines, the end marker.
NetworkDiscTags Parse(const std::u16string& lines) {
  NetworkDiscTags tags;
  Readers::ParseEntry(u"210 misc 12345678 entry follows\r\n" + lines + u".\r\n", tags);
  return tags;
}

int32_t Refusal(const std::u16string& lines) {
  try {
    Parse(lines);
  } catch (const FDBException& e) {
    return static_cast<int32_t>(e.Code());
  }
  return 0;
}

TEST(XmcdEntry, TheOffsetListEndsAtTheFirstLineThatIsNoNumber) {
  const NetworkDiscTags tags =
      Parse(u"# Track frame offsets:\r\n#\t150\r\n#\t21052\r\n#\r\n#       33000\r\n");
  ASSERT_EQ(tags.Tracks.size(), 2u);
  EXPECT_EQ(tags.Tracks[0].FrameOffset, 150);
  EXPECT_EQ(tags.Tracks[1].FrameOffset, 21052);
  EXPECT_EQ(tags.Category, u"misc");
  // A CD holds no more than 99 tracks; a longer list is no entry of one.
  std::u16string many = u"# Track frame offsets:\r\n";
  for (int i = 0; i < 100; ++i) many += u"# 150\r\n";
  EXPECT_EQ(Refusal(many), 5);
}

TEST(XmcdEntry, TitlesJoinAcrossLinesAndSplitAtTheirSeparator) {
  NetworkDiscTags tags = Parse(u"DTITLE=Band / Album\r\nDTITLE=continued\r\n");
  EXPECT_EQ(tags.Artist, u"Band ");  // the second line's empty artist joins with a space
  EXPECT_EQ(tags.Title, u"Album continued");
  tags = Parse(
      u"# Track frame offsets:\r\n# 150\r\n# 300\r\nDTITLE=Band / Album\r\n"
      u"TTITLE0=Solo\r\nTTITLE1=Guest / Duet\r\nEXTT1=x\r\nEXTT1=y\r\n");
  EXPECT_EQ(tags.Tracks[0].Artist, u"Band");
  EXPECT_EQ(tags.Tracks[0].Title, u"Solo");
  EXPECT_EQ(tags.Tracks[1].Artist, u"Guest");
  EXPECT_EQ(tags.Tracks[1].Title, u"Duet");
  EXPECT_EQ(tags.Tracks[1].ExtendedInfo, u"x y");
  // A track title that goes on over lines takes the disc artist once, as the disc title's
  // artist joins: a server's lines cannot make copies of a long disc artist without end.
  tags = Parse(
      u"# Track frame offsets:\r\n# 150\r\nDTITLE=Band / Album\r\n"
      u"TTITLE0=Solo\r\nTTITLE0=continued\r\nTTITLE0=again\r\n");
  EXPECT_EQ(tags.Tracks[0].Artist, u"Band  ");
  EXPECT_EQ(tags.Tracks[0].Title, u"Solo continued again");
  // Track numbers count from 0 and stay below the offsets' count.
  EXPECT_EQ(
      Refusal(u"# Track frame offsets:\r\n# 1\r\n# 2\r\n# 3\r\n# 4\r\n# 5\r\nTTITLE5=Six\r\n"), 5);
  EXPECT_EQ(Refusal(u"# Track frame offsets:\r\n# 1\r\nTTITLE-1=None\r\n"), 5);
  EXPECT_EQ(Refusal(u"# Track frame offsets:\r\n# 1\r\nTTITLE99999999999=None\r\n"), 5);
}

TEST(XmcdEntry, IdsYearsAndNumbers) {
  const struct {
    std::u16string line;
    std::u16string discId;
    uint16_t year;
    int32_t length, revision;
  } cases[] = {
      {u"DISCID=1234567\r\n", u"", 0, 0, 0},
      {u"DISCID=12345678,9abcdef0\r\n", u"12345678", 0, 0, 0},
      {u"DYEAR=\r\n", u"", 0, 0, 0},
      {u"DYEAR= 1999 \r\n", u"", 1999, 0, 0},
      {u"DYEAR=70000\r\n", u"", 70000 & 0xFFFF, 0, 0},
      {u"# Disc length: 2112 seconds\r\n", u"", 0, 2112, 0},
      {u"# Revision: 12\r\n", u"", 0, 0, 12},
  };
  for (const auto& c : cases) {
    const NetworkDiscTags tags = Parse(c.line);
    EXPECT_EQ(tags.DiscID, c.discId);
    EXPECT_EQ(tags.Year, c.year);
    EXPECT_EQ(tags.DiskLength, c.length);
    EXPECT_EQ(tags.Revision, c.revision);
  }
  for (const std::u16string line :
       {u"DYEAR=soon\r\n", u"# Disc length:  2112 seconds\r\n", u"# Revision: x\r\n"})
    EXPECT_EQ(Refusal(line), 5);
}

TEST(XmcdEntry, EscapesAndTrimming) {
  const NetworkDiscTags tags =
      Parse(u"EXTD=one\\ntwo\r\nDGENRE=  Jazz\\t  \r\n# Submitted via: Tool \\\\n 1\r\n");
  EXPECT_EQ(tags.ExtendedInfo, u"one\ntwo");
  EXPECT_EQ(tags.Genre, u"Jazz\t");
  EXPECT_EQ(tags.SubmittedVia, u"Tool \\n 1");
  EXPECT_EQ(Readers::Unescape(u"a\\\\nb\\q\\"), u"a\\nb\\q\\");
  // Spaces, then tabs, from each end: a space behind a tab stays.
  EXPECT_EQ(Readers::Trim(u" \t a \t"), u" a ");
}

TEST(XmcdEntry, LinesEndAtEitherBreakAndRunsOfBreaksCollapse) {
  using Lines = std::vector<std::u16string_view>;
  EXPECT_EQ(Readers::SplitLines(u"a\r\nb\nc\rd"), (Lines{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(Readers::SplitLines(u"a\n\n\r\rb\r\n"), (Lines{u"a", u"b"}));
  EXPECT_EQ(Readers::SplitLines(u"a\r\n\r\nb"), (Lines{u"a", u"", u"b"}));
  EXPECT_EQ(Readers::SplitLines(u""), Lines{});
}

TEST(XmcdEntry, MatchLinesAndTheTocParameter) {
  const NetworkMatchInfo both = Readers::ParseMatchLine(u"rock 0a1b2c3d Band / Title / More");
  EXPECT_EQ(both.Category, u"rock");
  EXPECT_EQ(both.DiscID, u"0a1b2c3d");
  EXPECT_EQ(both.Artist, u"Band");
  EXPECT_EQ(both.Title, u"Title / More");
  const NetworkMatchInfo titleOnly = Readers::ParseMatchLine(u"rock 0a1b2c3d Band/Title");
  EXPECT_EQ(titleOnly.Artist, u"");
  EXPECT_EQ(titleOnly.Title, u"Band/Title");
  for (const std::u16string_view line : {u"", u"rock", u" 0a1b2c3d x", u"rock  x"}) {
    EXPECT_THROW(Readers::ParseMatchLine(line), FDBException);
  }

  EXPECT_EQ(MakeTOCMatchParam({0}), nullptr);
  const auto param = MakeTOCMatchParam({0, 16012, 262875});
  ASSERT_TRUE(param);
  EXPECT_EQ(param->Offsets, (std::vector<int32_t>{150, 16162}));
  EXPECT_EQ(param->LeadOut, 263025);
  EXPECT_EQ(param->TotalSeconds, 3507);  // 58:27.00
}

TEST(FreeDBErrors, EveryCodeHasItsTextAndClass) {
  const struct {
    int32_t code, kind;
    std::u16string text;
  } cases[] = {
      {0, 0, u"Ok."},
      {9, 5, u"Timeuot reached."},
      {15, 2, u"Attempt to connect failed. Please, check your connection."},
      {18, 3, u"Very big answer received from server. Looks like an error."},
      {26, 4, u"No matches found for this disc."},
      {31, 3, u"Cancelled by user."},
      {32, 5, u"Unknown error."},
      {-1, 5, u"Unknown error."},
  };
  for (const auto& c : cases) {
    const FreeDBError error(c.code);
    EXPECT_EQ(error.GetClass(), c.kind) << c.code;
    EXPECT_EQ(error.GetText(), c.text) << c.code;
    EXPECT_EQ(error.Clone()->GetCode(), c.code);
  }
}

}  // namespace
