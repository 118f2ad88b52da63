/*
 * Drives the engine's C interface through its lifetime and checks what the calls answer before
 * Initialize, while the engine runs and after DeInitialize. The engine and its temporary folder
 * setting belong to the process, not to a fixture, so the first fixture shuts the engine down
 * after each test, and a test that compares the folder sets it first. The second fixture never
 * starts the engine: it fills a scratch folder with small files and asks whether that passes as a
 * VIDEO_TS folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class Lifecycle : public ::testing::Test {
 protected:
  // The result is ignored on purpose: a test that already shut the engine down gets VX_NOT_ALLOWED
  // here, while one stopped by a failed ASSERT still leaves no engine to the next test.
  void TearDown() override { DeInitialize(); }
};

TEST_F(Lifecycle, ExportsAnswerNotAllowedWithoutEngine) {
  vx_char buffer[260];
  EXPECT_EQ(GetTmpPath(buffer), VX_NOT_ALLOWED);
  EXPECT_EQ(SetTmpPath(u"/"), VX_NOT_ALLOWED);
  EXPECT_EQ(ForceDeInitialize(1), VX_NOT_ALLOWED);
  EXPECT_EQ(DeInitialize(), VX_NOT_ALLOWED);
}

TEST_F(Lifecycle, InitializeOnceDeInitializeOnce) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(DeInitialize(), VX_OK);
  EXPECT_EQ(DeInitialize(), VX_NOT_ALLOWED);
}

TEST_F(Lifecycle, TemporaryFolderIsCheckedAndOutlivesTheEngine) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const std::u16string tmp = fs::temp_directory_path().u16string();
  EXPECT_EQ(SetTmpPath(tmp.c_str()), VX_OK);
  // The refused calls come after the accepted one, so the comparison after the restart also shows
  // that neither of them replaced the folder.
  EXPECT_EQ(SetTmpPath(u"/no/such/folder/here"), VX_INVALID_PATH);
  EXPECT_EQ(SetTmpPath(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(GetTmpPath(nullptr), VX_BAD_PARAMETER);
  ASSERT_EQ(DeInitialize(), VX_OK);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  vx_char buffer[260];
  ASSERT_EQ(GetTmpPath(buffer), VX_OK);
  EXPECT_EQ(std::u16string(buffer), tmp);
}

TEST_F(Lifecycle, ATemporaryFolderTooLongToHandBackIsRefused) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const std::u16string tmp = fs::temp_directory_path().u16string();
  ASSERT_EQ(SetTmpPath(tmp.c_str()), VX_OK);
  // An existing folder whose path fills the 260-unit buffer without room for the terminator.
  fs::path deep = fs::temp_directory_path() / "tmp-path-length";
  fs::remove_all(deep);
  fs::path longest = deep;
  // Each pass adds a separator and at most 40 letters, with one unit held back for the separator.
  // From 25 units the path grows to 66, 107, 148, 189 and 230; the last pass adds 1 + 28 and lands
  // on 259.
  while (longest.u16string().size() < 259)
    longest /= std::string(std::min<size_t>(40, 259 - longest.u16string().size() - 1), 'd');
  fs::create_directories(longest);
  ASSERT_EQ(longest.u16string().size(), 259u);
  const std::u16string fits = longest.u16string();
  // The slash still names the same existing folder, so only the length can be the reason for the
  // refusal: 260 units leave no place for the terminator.
  const std::u16string tooLong = fits + u"/";
  EXPECT_EQ(SetTmpPath(tooLong.c_str()), VX_INVALID_PATH);
  vx_char buffer[260];
  ASSERT_EQ(GetTmpPath(buffer), VX_OK);
  EXPECT_EQ(std::u16string(buffer), tmp);  // the old folder stays
  EXPECT_EQ(SetTmpPath(fits.c_str()), VX_OK);
  ASSERT_EQ(GetTmpPath(buffer), VX_OK);
  EXPECT_EQ(std::u16string(buffer), fits);
  fs::remove_all(deep);
}

class VideoTsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, so tests of this fixture that run at the same time
    // do not share files.
    dir_ = fs::temp_directory_path() /
           ("vts-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the file is complete before Check
  // looks at the folder.
  void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  VxResult Check() const { return IsValidVideoTsFolder(dir_.u16string().c_str()); }

  fs::path dir_;
};

TEST_F(VideoTsFolder, AcceptsAFileSetInAnyCaseWithoutEngine) {
  EXPECT_EQ(Check(), 1);  // empty
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "video_ts.bup", "VTS_01_0.IFO",
                           "VTS_01_1.VOB", "vts_01_0.bup"}) {
    Touch(name);
  }
  EXPECT_EQ(Check(), 1);
}

TEST_F(VideoTsFolder, RefusesAnythingElse) {
  for (const char* intruder : {"VTS_1_0.IFO", "VTS_01_0.IFOX", "README.TXT", "VTS_01-0.VOB"}) {
    // An accepted file is present in each round, so the refusal can only come from the intruder.
    Touch("VIDEO_TS.IFO");
    Touch(intruder);
    EXPECT_EQ(Check(), 0) << intruder;
    // Without this the next name would be tested together with this one, and the subfolder check
    // below would not stand alone.
    fs::remove(dir_ / intruder);
  }
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(IsValidVideoTsFolder(u"/no/such/folder"), 0);
}

}  // namespace
