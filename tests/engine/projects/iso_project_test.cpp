// The data disc's layout without a recorder: laid out for a blank image recorder, its burn
// items streamed through their readers make an image that an independent reader extracts as
// the tree; the session's size, the pad of short tracks, the pregap of session-at-once, the
// limits of ISO 9660 and the options that clear or keep a layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project_fixture.h"
#include "projects/iso_project.h"

namespace {

namespace fs = std::filesystem;

using ISOProjectTest = projects_test::LayoutTest<Projects::ISOProject>;

TEST_F(ISOProjectTest, ItsBurnItemsStreamAnImageThatReadsAsTheTree) {
  Add("b.txt", std::string(5000, 'b'));
  Add("a.txt", "alpha");
  ASSERT_EQ(project_.CreateDir(project_.GetRoot(), u"sub"), VX_OK);
  ASSERT_EQ(project_.AddFile(*project_.GetRoot().FindDirectory(u"sub"), Put("c.bin", ""), u"c.bin",
                             VX_SAVE_PATH_NONE),
            VX_OK);
  auto recorder = Recorder();
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_TRUE(project_.IsPreparedFor(*recorder));
  // The structures, then the files in the order of the layout, then the tail.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"file system", "a.txt", "b.txt", "c.bin", "file system"}));
  const fs::path image = Stream();
  EXPECT_EQ(fs::file_size(image), project_.GetImageSize());
  const fs::path out = dir_ / "out";
  const std::string command = "xorriso -osirrox on -indev '" + image.string() + "' -extract / '" +
                              out.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream b(out / "b.txt", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(b), {}) == std::string(5000, 'b'));
  EXPECT_EQ(fs::file_size(out / "a.txt"), 5u);
  EXPECT_EQ(fs::file_size(out / "sub" / "c.bin"), 0u);
}

// The Joliet descriptor's label is filled up with UCS-2 blanks, and blkid takes it as the label.
TEST_F(ISOProjectTest, TheJolietLabelIsFilledWithBlanks) {
  Add("a.txt", "alpha");
  SetOption([](PravikProjectOptions& o) {
    o.JolietFileSystem = 1;
    std::copy_n(u"My Disc", 8, o.VolumeLabel);
  });
  auto recorder = Recorder();
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  const fs::path image = Stream();
  std::ifstream file(image, std::ios::binary);
  std::string joliet(2048, '\0');
  file.seekg(17 * 2048);
  file.read(joliet.data(), 2048);
  ASSERT_EQ(joliet.substr(0, 6), "\2CD001");
  std::string label;
  for (const char c : std::string_view("My Disc")) label += {'\0', c};
  for (int i = 0; i < 9; ++i) label += {'\0', ' '};
  EXPECT_EQ(joliet.substr(40, 32), label);
  int status = -1;
  const std::string info = projects_test::ReaderOutput("blkid -p", image, status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("VERSION=\"Joliet Extension\" LABEL=\"My Disc\""), std::string::npos) << info;
}

TEST_F(ISOProjectTest, SessionSizesPadAndPregap) {
  Add("one", "1");
  auto recorder = Recorder();
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  const uint64_t plain = project_.GetImageSize();
  EXPECT_LT(plain, 300u * 2048);

  // A short track is padded to 300 sectors; one of 300 or more is not.
  SetOption([](PravikProjectOptions& o) { o.PadDataTracks = 1; });
  EXPECT_EQ(project_.GetImageSize(), 0u);  // the option cleared the layout
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(project_.GetImageSize(), 300u * 2048);
  EXPECT_EQ(fs::file_size(Stream()), 300u * 2048);
  Add("big", std::string(300 * 2048, 'x'));
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(project_.GetImageSize(), plain + 300u * 2048);

  // Session-at-once streams two seconds of pregap ahead of the session.
  SetOption([](PravikProjectOptions& o) { o.WriteMethod = VX_WRITE_METHOD_DAO; });
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(Names().front(), "pregap");
  EXPECT_EQ(fs::file_size(Stream()), project_.GetImageSize() + 150u * 2048);
}

TEST_F(ISOProjectTest, FilesAbove2GiBNeedLevel3AndDefaultsComeOnce) {
  const fs::path large = dir_ / "src" / "large";
  std::ofstream(large).close();
  fs::resize_file(large, 0x80000001);  // sparse
  const KWideString path = KWideString::FromHost(large.string());
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), path, u"large", 0), VX_FILE_TOO_BIG);
  // A folder's files are held to the same rule.
  const KWideString folder = KWideString::FromHost((dir_ / "src").string() + "/");
  EXPECT_EQ(project_.AddDir(project_.GetRoot(), folder, u"*", 0x20, false, 0), VX_FILE_TOO_BIG);
  fs::resize_file(large, 0x80000000);
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), path, u"exact", 0), VX_OK);
  fs::resize_file(large, 0x80000001);
  TISOInfoExData info{};
  ASSERT_EQ(project_.GetISOInfoEx(info), VX_OK);
  info.Level = VX_ISO_LEVEL_3;
  ASSERT_EQ(project_.SetISOInfoEx(info), VX_OK);
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), path, u"large", 0), VX_OK);

  EXPECT_EQ(project_.SetDefaultOptions(), VX_NOT_ALLOWED);
  TBootInfoExData boot{};
  ASSERT_EQ(project_.GetBootInfoEx(boot), VX_OK);
  EXPECT_EQ(std::u16string(boot.DeveloperID, 13), u"Harbelund Dev");
  EXPECT_EQ(boot.BootIndicator, 1);
  EXPECT_EQ(int32_t{boot.Emulation}, VX_BOOT_EMULATION_NONE);
}

TEST_F(ISOProjectTest, VolumeInformationAndAnotherBootEntryClearALayout) {
  Add("one", "1");
  auto recorder = Recorder();
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  TBootInfoExData boot{};
  ASSERT_EQ(project_.GetBootInfoEx(boot), VX_OK);
  ASSERT_EQ(project_.SetBootInfoEx(boot), VX_OK);
  EXPECT_TRUE(project_.IsPreparedFor(*recorder));
  // The boot catalog is written from the entry: a burn must not take the one laid out before.
  boot.Emulation = VX_BOOT_EMULATION_HARD_DISK;
  ASSERT_EQ(project_.SetBootInfoEx(boot), VX_OK);
  EXPECT_FALSE(project_.IsPreparedFor(*recorder));
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  TISOInfoExData info{};
  ASSERT_EQ(project_.GetISOInfoEx(info), VX_OK);
  ASSERT_EQ(project_.SetISOInfoEx(info), VX_OK);
  EXPECT_FALSE(project_.IsPreparedFor(*recorder));
  // An empty compilation is not laid out.
  ASSERT_EQ(project_.ClearAll(), VX_OK);
  EXPECT_EQ(project_.PrepareForDevice(*recorder), VX_NOT_ALLOWED);
}

}  // namespace
