// The image project without a recorder of its own: an image file is its only entry, laid out
// whole from sector 0 in sectors of 2048 bytes, written track-at-once whatever the write
// method, which only keeps it to CDs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "jobs/task_list.h"
#include "projects/image_project.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::MediumType::Code;

// Each test gets a temporary folder named after itself, emptied before use so that leftovers of an
// aborted run cannot count. The fields are declared in the order of their dependence: callbacks_
// refers to log_ and project_ to callbacks_, so the order must stay as it is.
class ImageProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("image-project-" + std::string(test->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(project_.SetDefaultOptions(), VX_OK);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file name is the same on each call, so a second call overwrites the source that an earlier
  // entry points at. The stream is a temporary: it is closed, and the bytes are on their way to
  // the file, before the path is returned.
  KWideString Image(size_t bytes) {
    const fs::path path = dir_ / "source.iso";
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'i');
    return KWideString::FromHost(path.string());
  }
  std::unique_ptr<DrvLib::MMDevice> Recorder(uint8_t medium) {
    return DrvLib::CreateImageDevice(KWideString::FromHost((dir_ / "out.iso").string()), true,
                                     medium, {});
  }
  // Changes a copy of the current options and hands it back, so that the other defaults stay in
  // force.
  void SetWriteMethod(int32_t method) {
    PravikProjectOptions options = project_.GetOptions();
    options.WriteMethod = method;
    project_.SetOptions(options);
  }

  fs::path dir_;
  KLogger log_;
  CallBacks callbacks_{log_};
  Projects::ImageProject project_{callbacks_};
};

TEST_F(ImageProjectTest, TheFileIsTheOnlyEntryAndIsLaidOutInWholeSectors) {
  // Without an entry there is nothing to lay out, whatever the medium.
  EXPECT_EQ(project_.PrepareForDevice(*Recorder(Code::kCDR)), VX_NOT_READY);
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), KWideString::FromHost((dir_ / "none").string()),
                             u"x", 0),
            VX_INVALID_SOURCE_PATH);
  // The names given here are ignored: the entry is found as "Image" below. The second call
  // replaces the first entry instead of adding one, so the root still counts 1.
  ASSERT_EQ(project_.AddFile(project_.GetRoot(), Image(2049), u"whatever", 1), VX_OK);
  ASSERT_EQ(project_.AddFile(project_.GetRoot(), Image(2049), u"again", 0), VX_OK);
  ASSERT_EQ(project_.GetRoot().GetSize(), 1);
  EXPECT_NE(project_.GetRoot().FindFile(u"Image"), nullptr);
  // The size is that of the file in bytes, not rounded up: 2049 here, while the task below counts
  // 4096.
  EXPECT_EQ(project_.GetImageSize(), 2049u);

  auto recorder = Recorder(Code::kCDR);
  std::unique_ptr<Projects::TaskList> tasks;
  // Tasks come from a layout, and AddFile makes none; PrepareForDevice has to run first.
  EXPECT_EQ(project_.CreateWriteTasks(*recorder, tasks), VX_NOT_ALLOWED);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  ASSERT_EQ(project_.CreateWriteTasks(*recorder, tasks), VX_OK);
  ASSERT_EQ(tasks->Tasks().size(), 1u);
  // Two sectors, the second padded with zeros by the cacher.
  EXPECT_EQ(tasks->Tasks().front()->GetSize(), 2u * 2048);

  // Adding again takes the layout away, and clearing the project the image.
  ASSERT_EQ(project_.AddFile(project_.GetRoot(), Image(0), u"", 0), VX_OK);
  EXPECT_EQ(project_.CreateWriteTasks(*recorder, tasks), VX_NOT_ALLOWED);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);  // an empty image passes
  ASSERT_EQ(project_.ClearAll(), VX_OK);
  EXPECT_EQ(project_.GetImageSize(), 0u);
  // What counts is whether there is an entry, not its size: the empty file passed above, the
  // cleared project does not.
  EXPECT_EQ(project_.PrepareForDevice(*recorder), VX_NOT_READY);
}

TEST_F(ImageProjectTest, AWriteMethodOtherThanTrackAtOnceKeepsItToCDs) {
  ASSERT_EQ(project_.AddFile(project_.GetRoot(), Image(4096), u"", 0), VX_OK);
  SetWriteMethod(VX_WRITE_METHOD_DAO);
  // The write method is accepted when it is set and refused only here, where the medium is known.
  EXPECT_EQ(project_.PrepareForDevice(*Recorder(Code::kDVDPlusR)),
            VX_NOT_WRITABLE_WITH_WRITE_METHOD);
  auto cd = Recorder(Code::kCDRW);
  ASSERT_EQ(project_.PrepareForDevice(*cd), VX_OK);
  std::unique_ptr<Projects::TaskList> tasks;
  ASSERT_EQ(project_.CreateWriteTasks(*cd, tasks), VX_OK);
  EXPECT_EQ(tasks->Tasks().size(), 1u);
}

TEST_F(ImageProjectTest, WhatTheKindTakesAndRefuses) {
  EXPECT_EQ(project_.GetProjectType(), -1);
  EXPECT_EQ(project_.SetIgnoreFileExist(true), VX_NOT_FOR_PROJECT_TYPE);
  const PravikProjectOptions options = project_.GetOptions();
  // The braces make a copy of the field, since gtest takes its arguments by reference and a field
  // of a packed record cannot be bound to one.
  EXPECT_EQ(int32_t{options.WriteMethod}, VX_WRITE_METHOD_TAO);
  EXPECT_EQ(options.Finalize, 1);
  EXPECT_EQ(options.EjectAfterBurn, 1);
  EXPECT_EQ(int32_t{options.CacheSize}, 0x800000);
  EXPECT_EQ(options.JolietFileSystem, 255);  // not its option
  EXPECT_EQ(options.VerifyAfterBurn, 255);
  for (const uint8_t medium : {Code::kCDROM, Code::kCDR, Code::kDVDR, Code::kDVDRAM,
                               Code::kDVDPlusRDL, Code::kBDR, Code::kBDRE}) {
    // Without the cast a uint8_t would be printed as a character in the failure message.
    EXPECT_TRUE(project_.IsMediumSupported(medium)) << int(medium);
  }
  for (const uint8_t medium : {Code::kUnknown, Code::kDDCDR, Code::kBDRRRM, Code::kHDDVDR}) {
    EXPECT_FALSE(project_.IsMediumSupported(medium)) << int(medium);
  }
}

}  // namespace
