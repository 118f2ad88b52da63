#pragma once
// Write tasks on simulated recorders, found as the engine finds a drive (the drive layer's
// fixture): one drive at a time, with the faults a test asks for. The recorders' waits run on
// a fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../devices/simulated_drives.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/mm_device.h"
#include "platform/text.h"

namespace jobtest {

class SimulatedRecorder : public DrvLib::SimulatedDrives {
 protected:
  void TearDown() override {
    device_.reset();
    driver_.reset();
    SimulatedDrives::TearDown();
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
    auto devices = OpenAll();
    EXPECT_EQ(devices.size(), 1u);
    devices.clear();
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

  platform::FakeClock& clock = clock_;
  KLogger& log = log_;
  CallBacks callbacks{log_};
  std::filesystem::path folder_;
  std::unique_ptr<DrvLib::MMDevice> device_;
};

}  // namespace jobtest
