/*
 * Checks file listing, status and folder creation against a real folder, path splitting on plain
 * strings, and KUSleep on a fake clock. The fixture adds four one-byte files and an empty folder
 * to its base's scratch folder. Path appends its text unchanged, so patterns and trailing slashes
 * reach the functions as written, while Paths builds the expected entries.
 */
#include "core/local_files.h"

#include <gtest/gtest.h>

#include "core/sleep.h"
#include "host_folder.h"
#include "platform/clock.h"

namespace {

namespace fs = std::filesystem;

class LocalFiles : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    fs::create_directories(dir_ / "empty");
    for (const char* name : {"b.txt", "A.TXT", ".hidden", "c.iso"}) Put(name, "x");
  }
  KWideString Path(const std::string& rest) const {
    return KWideString::FromHost(dir_.string() + rest);
  }
  std::vector<KWideString> Paths(std::initializer_list<const char*> names) const {
    std::vector<KWideString> paths;
    for (const char* name : names) paths.push_back(Host(name));
    return paths;
  }
};

TEST_F(LocalFiles, ListFilesByPattern) {
  // The order is part of the check, and dot files are listed too.
  EXPECT_EQ(ListFiles(Path("/*")), Paths({".hidden", "A.TXT", "b.txt", "c.iso", "empty"}));
  EXPECT_EQ(ListFiles(Path("/*.txt")), Paths({"A.TXT", "b.txt"}));
  EXPECT_EQ(ListFiles(Path("/B.TXT")), Paths({"b.txt"}));  // the entry's own name comes back
  // An empty folder listed with * gives an empty list, while a pattern that matches nothing gives
  // no value at all; callers have to keep the two apart.
  EXPECT_EQ(ListFiles(Path("/empty/*")), std::vector<KWideString>());  // no error
  EXPECT_FALSE(ListFiles(Path("/empty/*.txt")));
  EXPECT_FALSE(ListFiles(Path("/*.mp3")));
  EXPECT_FALSE(ListFiles(Path("/nothing/*")));
  EXPECT_FALSE(ListFiles(Path("/")));
  EXPECT_TRUE(FolderIsListable(Path("/empty//"), true));
  EXPECT_TRUE(FolderIsListable(Path(""), false));  // the folder itself, as an entry
  EXPECT_FALSE(FolderIsListable(Path("/nothing"), true));
  EXPECT_TRUE(FolderIsListable(u"/", true));
}

TEST_F(LocalFiles, StatusAndFolders) {
  EXPECT_TRUE(PathExists(Path("/b.txt")));
  EXPECT_FALSE(PathExists(Path("/none")));
  EXPECT_FALSE(StatFile(u""));
  EXPECT_EQ(StatFile(Path("/b.txt"))->size, 1u);
  EXPECT_EQ(StatFile(Path("/empty"))->kind, platform::files::Kind::Folder);
  EXPECT_TRUE(MakeDir(Path("/new")));
  // An existing folder is refused, and so is one whose parent is missing: only one level is
  // created.
  EXPECT_FALSE(MakeDir(Path("/new")));
  EXPECT_FALSE(MakeDir(Path("/no/parent")));
  EXPECT_TRUE(fs::is_directory(dir_ / "new"));
}

TEST(PathText, Pieces) {
  // `parent` is just the last folder's name between slashes, "/b/" for "/a/b/f.txt", and "/" when
  // there is none.
  struct Case {
    std::u16string_view path, folder, name, parent;
  } cases[] = {
      {u"/a/b/f.txt", u"/a/b/", u"f.txt", u"/b/"}, {u"a/f.txt", u"a/", u"f.txt", u"/a/"},
      {u"/f.txt", u"/", u"f.txt", u"/"},           {u"f.txt", u"", u"f.txt", u"/"},
      {u"/a/b/", u"/a/b/", u"", u"/b/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path).str(), c.folder);
    EXPECT_EQ(ExtractFileName(c.path).str(), c.name);
    EXPECT_EQ(ExtractParentFolder(c.path).str(), c.parent);
  }
}

TEST(KUSleep, SleepsWholeMillisecondsOnTheClock) {
  platform::FakeClock clock;
  platform::ScopedClock use(clock);
  const auto start = clock.Now();
  KUSleep(999);
  EXPECT_EQ(clock.Now(), start);
  KUSleep(2500);
  // The argument is in microseconds and the remainder is dropped: 999 sleeps not at all, 2500
  // sleeps 2 ms.
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(2));
}

}  // namespace
