#pragma once
// Simulated recorders found as a burner finds a real one: QUILLMERE_DRIVES names a folder whose
// sub-folders are the drives, listed in the order of their names. The drives' waits, and every
// pause of the burning stack, run on a fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/drives_folder.h"

namespace multirecorder::testing {

class SimulatedRecorders : public ::testing::Test {
 protected:
  // A drive with a disc of `type` (drive.ini's names) and the extra drive.ini lines `ini`
  // ("[faults]\nbusy = 3\n"); its folder.
  std::filesystem::path AddDrive(const std::string& type, const std::string& ini = {}) {
    const auto folder = root_ / (std::to_string(10 + drives_++) + "-" + type);
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / "drive.ini");
    file << "[disc]\ntype = " << type << "\n" << ini;
    if (ini.find("[speed]") == std::string::npos) file << "[speed]\noperation_ms = 0\n";
    return folder;
  }

  // A file of `bytes` bytes at `path`, each its offset's low byte.
  static void WriteFile(const std::filesystem::path& path, size_t bytes) {
    std::vector<char> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i);
    std::ofstream(path, std::ios::binary).write(data.data(), std::streamsize(data.size()));
  }

  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  testsupport::DrivesFolder folder_{"quillmere-recorders-"};
  const std::filesystem::path root_ = folder_.Root();
  int drives_ = 0;
};

}  // namespace multirecorder::testing
