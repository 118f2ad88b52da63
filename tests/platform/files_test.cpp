#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "data"; }
  std::vector<std::string> Names(std::u16string_view mask = u"*") {
    std::vector<std::string> names;
    const auto entries = ListFolder(dir_.string(), mask);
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
  EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "A.TXT", "b.txt", "link", "sub"}));
  EXPECT_EQ(Names(u"*.*"), Names());
  EXPECT_EQ(Names(u"*.txt"), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_TRUE(ListFolder((dir_ / "sub").string())->empty());
  EXPECT_FALSE(ListFolder((dir_ / "nothing").string()).has_value());
}

TEST_F(Folder, MakeFolderMakesOneLevel) {
  const std::string one = (dir_ / "one").string();
  EXPECT_TRUE(platform::files::MakeFolder(one));
  EXPECT_FALSE(platform::files::MakeFolder(one));
  EXPECT_FALSE(platform::files::MakeFolder((dir_ / "two" / "three").string()));
  EXPECT_TRUE(platform::files::IsFolder(one));
  EXPECT_FALSE(fs::exists(dir_ / "two"));
}

TEST(Mask, Wildcards) {
  EXPECT_TRUE(MatchesMask(u"VIDEO_TS.IFO", u"video_ts.*"));
  EXPECT_TRUE(MatchesMask(u"abc", u"a?c"));
  EXPECT_FALSE(MatchesMask(u"abc", u"a?d"));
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
  EXPECT_FALSE(platform::files::ReadFile(path, 3).has_value());
  EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

}  // namespace
