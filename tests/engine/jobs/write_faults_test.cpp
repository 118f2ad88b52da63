// How a write task ends when the recorder, the disc or the user stops it: each fault with its
// result code, and a test write that leaves the disc as it was.
#include <gtest/gtest.h>

#include "devices/image_recorders.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "fake_cacher.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

class WriteFaults : public SimulatedRecorder {
 protected:
  int32_t Burn(DrvLib::MMDevice& device, uint32_t sectors, Projects::WriteTaskParams params = {},
               int abortAfterBlocks = -1, uint8_t medium = DrvLib::MediumType::kUnknown) {
    auto cacher = std::make_unique<FakeCacher>(Pattern(sectors));
    Projects::WriteTaskBase* task = nullptr;
    if (abortAfterBlocks >= 0) {
      cacher->onRelease = [&](int released) {
        if (released == abortAfterBlocks) task->Abort();
      };
    }
    params.startAddress = 0;
    if (medium == DrvLib::MediumType::kUnknown) medium = device.GetMediumType();
    auto made = Projects::CreateTAOTask(medium, std::move(cacher), params, callbacks);
    if (!made) return -1;
    task = made.get();
    return made->Run(device);
  }
};

TEST_F(WriteFaults, EachFaultEndsWithItsResult) {
  using DrvLib::MediumType::Code;
  constexpr uint32_t kNoLimit = Projects::WriteTaskParams::kNoLimit;
  const int32_t fixationError = DrvLib::SenseToResultCode({0x03, 0x72, 0x00});
  struct Case {
    const char* name;
    const char* type;
    uint8_t medium;   // as listed: a busy recorder cannot tell it when the task is made
    const char* ini;  // drive.ini lines once the drive is listed
    uint32_t endLimit;
    int abortAfterBlocks;
    int32_t result;
    uint32_t recorded;  // sectors that reached the disc
  };
  const Case cases[] = {
      {"busy", "dvd+r", Code::kDVDPlusR, "[faults]\nbusy = 3\n", kNoLimit, -1, VX_DEVICE_BUSY, 0},
      {"write error", "dvd+r", Code::kDVDPlusR, "[faults]\nwrite_error = 50\n", kNoLimit, -1,
       VX_WRITE_ERROR, 50},
      {"failed close", "dvd+r", Code::kDVDPlusR, "[faults]\nclose_error = true\n", kNoLimit, -1,
       fixationError, 100},
      {"failed close on CD", "cd-r", Code::kCDR, "[faults]\nclose_error = true\n", kNoLimit, -1,
       fixationError, 100},
      {"past the end address", "dvd+r", Code::kDVDPlusR, "", 64, -1, VX_TOO_MUCH_DATA, 64},
      {"aborted", "bd-r", Code::kBDR, "", kNoLimit, 2, VX_ABORTED_BY_USER, 64},
  };
  for (const Case& c : cases) {
    DrvLib::MMDevice& device = Drive(c.type, {}, c.ini);
    Projects::WriteTaskParams params;
    params.endAddressLimit = c.endLimit;
    EXPECT_EQ(Burn(device, 100, params, c.abortAfterBlocks, c.medium), c.result) << c.name << "\n"
                                                                                 << Log();
    EXPECT_EQ(RecordedBytes(), uint64_t{c.recorded} * 2048) << c.name;
    EXPECT_EQ(Recorded(0, c.recorded), Pattern(c.recorded)) << c.name;
  }
}

// A file system that refuses the bytes of an image recorder: the task fails, whether the
// refusal comes with a write or at the close.
TEST_F(WriteFaults, AFullDiskFailsTheImage) {
  DrvLib::CDImageDevice cd(u"/dev/full", true);
  EXPECT_EQ(Burn(cd, 100), VX_WRITE_ERROR);
  DrvLib::DVDImageDevice dvd(u"/dev/full", true);
  EXPECT_EQ(Burn(dvd, 100), VX_WRITE_ERROR);
}

// A test write changes nothing: the recorder that keeps the test bit only simulates, and to
// one that drops it (or has none on the disc) nothing is sent at all.
TEST_F(WriteFaults, ATestWriteLeavesTheDiscAsItWas) {
  struct Case {
    const char* name;
    const char* type;
    const char* ini;
    bool simulated;  // the recorder kept the bit and was sent the data
  };
  const Case cases[] = {
      {"CD-R that keeps the bit", "cd-r", "", true},
      {"DVD-R that keeps the bit", "dvd-r", "", true},
      {"DVD-RW that keeps the bit", "dvd-rw", "", true},
      {"CD-R that drops the bit", "cd-r", "[faults]\nignores_test_write = true\n", false},
      {"DVD-R that drops the bit", "dvd-r", "[faults]\nignores_test_write = true\n", false},
      {"DVD+R", "dvd+r", "", false},
      {"DVD+RW, never formatted", "dvd+rw", "", false},
      {"BD-R", "bd-r", "", false},
      {"BD-RE, never formatted", "bd-re", "", false},
  };
  for (const bool finalize : {false, true}) {
    for (const Case& c : cases) {
      DrvLib::MMDevice& device = Drive(c.type, c.ini);
      const std::string before = State();
      log.Clear();
      Projects::WriteTaskParams params;
      params.testWrite = true;
      params.finalize = finalize;
      EXPECT_EQ(Burn(device, 100, params), VX_OK) << c.name << "\n" << Log();
      EXPECT_EQ(RecordedBytes(), 0u) << c.name;
      EXPECT_EQ(State(), before) << c.name;
      EXPECT_EQ(Log().find("Test write: the recorder does not simulate") != std::string::npos,
                !c.simulated)
          << c.name;
      DrvLib::MediumInfo info;
      ASSERT_EQ(DrvLib::GetMediumInformation(device, info), VX_OK) << c.name;
      EXPECT_EQ(info.status, VX_MEDIUM_STATUS_EMPTY) << c.name;
    }
  }
  // An image recorder would write its file: a test write sends it nothing.
  const auto path = (root_ / "image.iso").string();
  DrvLib::CDImageDevice image(KWideString::FromHost(path), true);
  Projects::WriteTaskParams params;
  params.testWrite = true;
  EXPECT_EQ(Burn(image, 100, params), VX_OK);
  EXPECT_FALSE(std::filesystem::exists(path) && std::filesystem::file_size(path) > 0);
}

}  // namespace
}  // namespace jobtest
