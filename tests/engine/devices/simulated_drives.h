#pragma once
// Simulated drives found as the engine finds a real drive: QUILLMERE_DRIVES names a folder
// whose sub-folders are the drives, and the system's drive driver lists and opens them. The
// drives' waits run on a fake clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "devices/sg_driver.h"
#include "fake_disc_device.h"
#include "platform/clock.h"
#include "support/drives_folder.h"

namespace DrvLib {

class SimulatedDrives : public ::testing::Test {
 protected:
  // Drives are listed in the order of their folder names.
  void AddDrive(const std::string& type, const std::string& image = {}) {
    const std::filesystem::path folder = root_ / (std::to_string(10 + drives_++) + "-" + type);
    std::filesystem::create_directories(folder);
    std::ofstream ini(folder / "drive.ini");
    ini << "[disc]\ntype = " << type << "\n";
    if (!image.empty()) ini << "image = " << image << "\n";
    ini << "[speed]\noperation_ms = 0\n";
  }

  // An ISO 9660 image of `blocks` blocks.
  std::string Image(uint32_t blocks) {
    const std::filesystem::path path = root_ / "volume.iso";
    std::vector<uint8_t> bytes(size_t{blocks} * 2048, 0);
    const auto descriptor = fake::PrimaryVolumeDescriptor(blocks);
    std::copy(descriptor.begin(), descriptor.end(), bytes.begin() + 16 * 2048);
    bytes[17 * 2048] = 255;  // the set terminator
    std::memcpy(bytes.data() + 17 * 2048 + 1, "CD001", 5);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  std::vector<std::unique_ptr<MMDevice>> OpenAll() {
    driver_ = SGDriver::Create(log_);
    EXPECT_TRUE(driver_->Scan());
    std::vector<std::unique_ptr<MMDevice>> devices;
    for (size_t i = 0; i < driver_->GetDeviceCount(); ++i) {
      devices.push_back(driver_->CreateDevice(i));
      EXPECT_TRUE(devices.back()) << i;
    }
    return devices;
  }

  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  testsupport::DrivesFolder folder_{"quillmere-media-"};
  const std::filesystem::path root_ = folder_.Root();
  int drives_ = 0;
  KLogger log_;
  std::shared_ptr<SGDriver> driver_;
};

}  // namespace DrvLib
