// The image creation task on a disc held in memory, its producer thread and the job thread
// sharing the ring: what a whole copy, an abort and a full disk leave behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/exception.h"
#include "devices/medium_type.h"
#include "jobs/image_create_task.h"
#include "memory_disc.h"

namespace {

namespace fs = std::filesystem;
using jobtest::MemoryDisc;
using jobtest::VerifyEvents;

// A drive that tells its highest write speed alone.
class SpeedDisc : public MemoryDisc {
 public:
  using MemoryDisc::MemoryDisc;
  bool GetMaxWriteSpeed(uint32_t& speed) override {
    speed = 11080;
    return true;
  }
};

class ImageCreateTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("image-task-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static TImageCreateData Record(const fs::path& image, int16_t format = VX_IMAGE_FORMAT_ISO) {
    TImageCreateData data{};
    const std::u16string path = KWideString::FromHost(image.string()).str();
    std::copy(path.begin(), path.end(), data.ImageFile);
    data.ImageFormat = format;
    data.SectorsPerRead = 4;
    data.FullCapacity = 1;
    data.ReadErrorCorrection.ErrorCorrection = 1;
    data.ReadErrorCorrection.BlankBadSectors = 1;
    return data;
  }

  fs::path folder_;
  VerifyEvents events_;
  SpeedDisc disc_{DrvLib::MediumType::kDVDROM, 64};
};

TEST_F(ImageCreateTaskTest, ACopyMadeWholeEqualsTheDisc) {
  const fs::path image = folder_ / "disc.iso";
  auto task = Projects::CreateImageCreateTask(Record(image), events_.callbacks,
                                              VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
  EXPECT_EQ(task->Run(disc_), VX_OK);
  EXPECT_FALSE(task->HasWrittenMedium());
  ASSERT_EQ(fs::file_size(image), 64u * 2048);
  std::ifstream in(image, std::ios::binary);
  std::vector<uint8_t> sector(2048);
  in.seekg(63 * 2048);
  in.read(reinterpret_cast<char*>(sector.data()), 2048);
  EXPECT_EQ(sector, MemoryDisc::Content(63));
  EXPECT_EQ(events_.Lines(), (std::vector<std::string>{"StartVerify", "VerifyDone 0"}));
  // A DVD drive takes its read speed with the write speed (SET STREAMING carries both).
  EXPECT_EQ(disc_.writeSpeeds, std::vector<uint32_t>{11080});
}

// An abort before the copy (the job may abort a task just before it starts it) removes the
// image it began; one during a verification of the caller's image leaves that image.
TEST_F(ImageCreateTaskTest, AnAbortRemovesOnlyWhatTheCopyCreated) {
  const fs::path image = folder_ / "disc.bin";
  auto task = Projects::CreateImageCreateTask(Record(image, VX_IMAGE_FORMAT_CUE_BIN),
                                              events_.callbacks, VX_IMAGE_CREATE_COPY);
  task->Abort();
  EXPECT_EQ(task->Run(disc_), VX_ABORTED_BY_USER);
  EXPECT_FALSE(fs::exists(image));
  EXPECT_FALSE(fs::exists(folder_ / "disc.cue"));

  const fs::path theirs = folder_ / "theirs.iso";
  std::ofstream(theirs) << "the caller's";
  std::ofstream(folder_ / "theirs.cue") << "the caller's";
  auto verify =
      Projects::CreateImageCreateTask(Record(theirs), events_.callbacks, VX_IMAGE_CREATE_VERIFY);
  verify->Abort();
  EXPECT_EQ(verify->Run(disc_), VX_ABORTED_BY_USER);
  EXPECT_TRUE(fs::exists(theirs));
  EXPECT_TRUE(fs::exists(folder_ / "theirs.cue"));
  EXPECT_EQ(events_.Lines(), (std::vector<std::string>{"StartVerify", "VerifyDone 0"}));
}

// A disk that takes nothing more fails the copy with the write error; the file that stood
// there is not removed.
TEST_F(ImageCreateTaskTest, AFullDiskIsAWriteError) {
  auto task =
      Projects::CreateImageCreateTask(Record("/dev/full"), events_.callbacks, VX_IMAGE_CREATE_COPY);
  EXPECT_EQ(task->Run(disc_), VX_WRITE_ERROR);
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
