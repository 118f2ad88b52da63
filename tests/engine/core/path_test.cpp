#include "core/path.h"

#include <gtest/gtest.h>

namespace {

TEST(KPath, NormalizesOneTrailingAndOneLeadingBackslash) {
  EXPECT_EQ(KPath(u"\\Data\\"), u"\\Data");
  EXPECT_EQ(KPath(u"\\"), u"");
  EXPECT_EQ(KPath(u"\\\\server\\share"), u"\\server\\share");
}

TEST(KPath, Components) {
  struct Case {
    const char16_t* path;
    const char16_t* first;
    const char16_t* stripped;
  } cases[] = {
      {u"\\a\\b\\c", u"a", u"\\b\\c"},
      {u"a\\b", u"a", u"\\b"},
      {u"\\a", u"a", u""},
      {u"a", u"a", u""},
  };
  for (const auto& c : cases) {
    KPath p(c.path);
    EXPECT_EQ(p.GetFirstComponent(), c.first);
    p.StripFirstComponent();
    EXPECT_EQ(p, c.stripped);
  }
  KWideString folder, name;
  KPath(u"\\a\\b.txt").Split(&folder, &name);
  EXPECT_EQ(folder, u"\\a");
  EXPECT_EQ(name, u"b.txt");
  KPath(u"b.txt").SplitKeepSeparator(&folder, &name);
  EXPECT_EQ(folder, u"");
  EXPECT_EQ(name, u"b.txt");
}

TEST(KPath, Validity) {
  EXPECT_TRUE(KPath::IsValidDiscPath(u""));
  EXPECT_TRUE(KPath::IsValidDiscPath(u"\\folder\\file"));
  EXPECT_FALSE(KPath::IsValidDiscPath(u"folder\\file"));
  EXPECT_FALSE(KPath::IsValidDiscPath(u"\\a\\\\b"));
  EXPECT_FALSE(KPath::IsValidDiscPath(u"\\a:b"));
  EXPECT_TRUE(KPath::IsValidName(u"a\\b", false));
  EXPECT_FALSE(KPath::IsValidName(u"a\\b", true));
  EXPECT_FALSE(KPath::IsValidName(u"a?b", false));
}

}  // namespace
