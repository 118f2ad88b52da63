/*
 * Checks how KPath trims, splits and judges paths, first on plain strings and then against real
 * files in a host folder. Paths on the disc follow strict rules for separators and reserved
 * characters, while source paths follow the host's rules and may also have to exist.
 */
#include "core/path.h"

#include <gtest/gtest.h>

#include "host_folder.h"
#include "platform/files.h"

namespace {

// One backslash goes from each end, not all of them: a path that begins with two keeps the second.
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
  // Stripping leaves the backslash before the next component in place, so "a\b" becomes "\b", and
  // a path of one component becomes empty.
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
  // The same two strings are used again, so this also shows that a path without a separator clears
  // the folder left by the split before it.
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
  // The flag decides only about the backslash: with true it is refused, while "?" is refused even
  // with false.
  EXPECT_TRUE(KPath::IsValidName(u"a\\b", false));
  EXPECT_FALSE(KPath::IsValidName(u"a\\b", true));
  EXPECT_FALSE(KPath::IsValidName(u"a?b", false));
}

class HostPath : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    std::filesystem::create_directories(dir_ / "sub");
    // The name holds "?" and "*" on purpose, since the tests below need an existing file that the
    // disc rules would refuse.
    Put("f?le*.txt", "x");
  }
};

TEST_F(HostPath, SourcePathValidity) {
  // An empty path and one with a zero byte inside are invalid even when nothing has to exist. A
  // missing file is invalid only when mustExist is set.
  struct Case {
    KWideString path;
    bool mustExist;
    bool valid;
  } cases[] = {
      {u"", false, false},
      {KWideString(std::u16string_view(u"a\0b", 3)), false, false},
      {u"/no/such/file", false, true},
      {u"/no/such/file", true, false},
      {u"/", true, true},
      {Host("sub"), true, true},
      {Host("sub") + u"/", true, true},
      // Linux names may hold the characters that Windows reserves.
      {Host("f?le*.txt"), true, true},
      {Host("f?le*.txt") + u"/", true, true},
      {Host("missing"), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KPath::IsValidSourcePath(c.path, c.mustExist), c.valid) << c.path.GetUTF8();
  }
}

TEST_F(HostPath, SetFileTimesSetsWriteAndAccessTimes) {
  for (const char* name : {"f?le*.txt", "sub"}) {
    // The last two arguments are the write time and the access time. They differ so that a swap
    // would show, and the folder "sub" must take them as well as the file.
    ASSERT_TRUE(KPath::SetFileTimes(Host(name), 100, 1000000000, 1200000000)) << name;
    const auto status = platform::files::GetStatus((dir_ / name).string());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->modificationTime, 1000000000);
    EXPECT_EQ(status->accessTime, 1200000000);
  }
  EXPECT_FALSE(KPath::SetFileTimes(Host("missing"), 0, 0, 0));
}

}  // namespace
