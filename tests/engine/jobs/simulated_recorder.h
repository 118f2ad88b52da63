#pragma once
// Write tasks on simulated recorders, found as the engine finds a drive: QUILLMERE_DRIVES names
// a folder whose sub-folders are the drives. The recorders' waits run on a fake clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/mm_device.h"
#include "devices/sg_driver.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace jobtest {

class SimulatedRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("quillmere-write-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    if (const char* old = std::getenv(kVariable)) old_ = old;
    ::setenv(kVariable, root_.c_str(), 1);
  }
  void TearDown() override {
    device_.reset();
    driver_.reset();
    if (old_.empty()) {
      ::unsetenv(kVariable);
    } else {
      ::setenv(kVariable, old_.c_str(), 1);
    }
    std::filesystem::remove_all(root_);
  }

  // A drive of its own with a blank disc of `type` and the extra lines of drive.ini; opened.
  // `opened` is added to drive.ini once the drive is listed: faults that the listing would
  // meet (a BUSY answer hides a drive).
  DrvLib::MMDevice& Drive(const std::string& type, const std::string& extra = {},
                          const std::string& opened = {}) {
    device_.reset();
    driver_.reset();
    // One drive at a time: the machine has only the newest.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    folder_ = root_ / (std::to_string(10 + drives_++) + "-" + type);
    std::filesystem::create_directories(folder_);
    const std::string ini = "[disc]\ntype = " + type + "\n[speed]\noperation_ms = 0\n" + extra;
    std::ofstream(folder_ / "drive.ini") << ini;
    driver_ = DrvLib::SGDriver::Create(log);
    EXPECT_TRUE(driver_->Scan());
    EXPECT_EQ(driver_->GetDeviceCount(), 1u);
    if (!opened.empty()) std::ofstream(folder_ / "drive.ini") << ini << opened;
    device_ = driver_->CreateDevice(0);
    EXPECT_TRUE(device_);
    return *device_;
  }

  // What the disc holds from `sector` on, as user data: `count` sectors.
  std::vector<uint8_t> Recorded(uint32_t sector, uint32_t count) const {
    std::ifstream in(folder_ / "user.img", std::ios::binary);
    std::vector<uint8_t> bytes(size_t{count} * 2048);
    in.seekg(std::streamoff(sector) * 2048);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  }
  uint64_t RecordedBytes() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(folder_ / "user.img", error);
    return error ? 0 : size;
  }
  // The disc's sessions and tracks as the drive keeps them.
  std::string State() const {
    std::ifstream in(folder_ / "state");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log.Contents()); }

  static constexpr const char* kVariable = "QUILLMERE_DRIVES";
  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  std::filesystem::path root_, folder_;
  std::string old_;
  int drives_ = 0;
  std::shared_ptr<DrvLib::SGDriver> driver_;
  std::unique_ptr<DrvLib::MMDevice> device_;
};

}  // namespace jobtest
