/*
 * Checks folder listing, file status, folder making, mask matching and atomic writing against real
 * files in a temporary folder. The fixture empties that folder before a test and removes it
 * afterwards; its helpers put small files there and read back the names that a listing gives. What
 * is expected comes either from the file system itself, through stat and std::filesystem, or from
 * lists written out by hand. Mask matching touches no files, so its test does without the fixture.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::files::ListFolder;
using platform::files::MatchesMask;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed leaves its folder behind, and old files would show up in the listings,
    // which are compared whole.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "data"; }
  std::vector<std::string> Names(std::u16string_view mask = u"*") {
    std::vector<std::string> names;
    const auto entries = ListFolder(dir_.string(), mask);
    // value() throws when there is no listing, so a folder that cannot be read fails the test
    // instead of passing for an empty one.
    for (const auto& e : entries.value()) names.push_back(e.name);
    return names;
  }
  fs::path dir_;
};

TEST_F(Folder, ListsSortedWithDotFilesAndSkipsPipes) {
  Touch("b.txt");
  Touch("A.TXT");
  Touch(".hidden");
  ::mkfifo((dir_ / "pipe").c_str(), 0600);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(dir_ / "b.txt", dir_ / "link");
  fs::create_symlink(dir_ / "missing", dir_ / "dangling");
  // "link" is listed because what it leads to is a regular file; "dangling" leads nowhere and is
  // left out along with the pipe.
  EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "A.TXT", "b.txt", "link", "sub"}));
  // As in DOS, this mask also takes names without a dot, here "link" and "sub".
  EXPECT_EQ(Names(u"*.*"), Names());
  EXPECT_EQ(Names(u"*.txt"), (std::vector<std::string>{"A.TXT", "b.txt"}));
  // An empty folder gives an empty list and a missing one gives no list, so a caller can tell the
  // two apart.
  EXPECT_TRUE(ListFolder((dir_ / "sub").string())->empty());
  EXPECT_FALSE(ListFolder((dir_ / "nothing").string()).has_value());
  // What is left out can be named to the user.
  std::vector<std::string> skipped;
  ListFolder(dir_.string(), u"*", &skipped);
  // Sorted here so that the test does not depend on the order in which names are skipped.
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{"dangling", "pipe"}));
}

// A listed entry carries the status that asking for its path gives: links followed, the
// identity of stat, the birth time where the file system keeps one.
TEST_F(Folder, ListingGivesEachEntryTheStatusOfItsPath) {
  std::ofstream(dir_ / "data.bin") << std::string(5000, 'x');
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(dir_ / "data.bin", dir_ / "link");
  fs::create_symlink(dir_ / "sub", dir_ / "folderlink");
  const auto entries = ListFolder(dir_.string());
  ASSERT_TRUE(entries);
  // Checked before the loop, which would pass without testing anything on an empty list.
  ASSERT_EQ(entries->size(), 4u);
  for (const auto& entry : *entries) {
    SCOPED_TRACE(entry.name);
    const std::string path = (dir_ / entry.name).string();
    const auto status = platform::files::GetStatus(path);
    ASSERT_TRUE(status);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The status from the listing and the one asked for by path are both held against stat, not
    // just against each other.
    for (const auto* s : {&entry.status, &*status}) {
      EXPECT_EQ(s->device, static_cast<uint64_t>(st.st_dev));
      EXPECT_EQ(s->inode, static_cast<uint64_t>(st.st_ino));
      EXPECT_EQ(s->modificationTime, st.st_mtim.tv_sec);
      EXPECT_EQ(s->accessTime, st.st_atim.tv_sec);
      // struct stat has no birth time to compare with, so it is only bounded: nothing here was
      // modified before it was made.
      EXPECT_LE(s->creationTime, s->modificationTime);
      EXPECT_FALSE(s->readOnly);
      EXPECT_FALSE(s->hidden);
    }
    EXPECT_EQ(entry.status.kind, status->kind);
    EXPECT_EQ(entry.status.size, status->size);
    EXPECT_EQ(entry.status.creationTime, status->creationTime);
    const bool folder = S_ISDIR(st.st_mode);
    EXPECT_EQ(status->kind, folder ? platform::files::Kind::Folder : platform::files::Kind::File);
    // The links report what they lead to, so "link" has 5000 bytes; a folder counts as 0 whatever
    // size stat gives it.
    EXPECT_EQ(status->size, folder ? 0u : 5000u);
  }
}

TEST_F(Folder, MakeFolderMakesOneLevel) {
  const std::string one = (dir_ / "one").string();
  EXPECT_TRUE(platform::files::MakeFolder(one));
  EXPECT_FALSE(platform::files::MakeFolder(one));
  // The parent "two" does not exist, and the check at the end shows that it was not made on the
  // way.
  EXPECT_FALSE(platform::files::MakeFolder((dir_ / "two" / "three").string()));
  EXPECT_TRUE(platform::files::IsFolder(one));
  EXPECT_FALSE(fs::exists(dir_ / "two"));
}

TEST(Mask, Wildcards) {
  EXPECT_TRUE(MatchesMask(u"VIDEO_TS.IFO", u"video_ts.*"));
  EXPECT_TRUE(MatchesMask(u"abc", u"a?c"));
  EXPECT_FALSE(MatchesMask(u"abc", u"a?d"));
  // The first star takes nothing, the second takes "aa" and the b matches the end. In "aaac" no
  // split between the stars leaves a b for the end.
  EXPECT_TRUE(MatchesMask(u"aaab", u"*a*b"));
  EXPECT_FALSE(MatchesMask(u"aaac", u"*a*b"));
}

TEST_F(Folder, AtomicWriteReplacesWholeFiles) {
  const std::string path = (dir_ / "settings.ini").string();
  const std::string first = "one", second = "two two";
  ASSERT_TRUE(platform::files::WriteFileAtomically(
      path, {reinterpret_cast<const uint8_t*>(first.data()), first.size()}));
  ASSERT_TRUE(platform::files::WriteFileAtomically(
      path, {reinterpret_cast<const uint8_t*>(second.data()), second.size()}));
  EXPECT_EQ(platform::files::ReadFile(path, 100), second);
  // The file holds 7 bytes, so a limit of 3 gives no value at all, not the first 3 bytes.
  EXPECT_FALSE(platform::files::ReadFile(path, 3).has_value());
  // No helper file may be left beside the target once the writes are done.
  EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

}  // namespace
