#pragma once
// A folder of simulated drives for one test: made empty under the temporary folder, named by
// QUILLMERE_DRIVES for the life of the object (so that the platform lists its sub-folders as
// the machine's drives), and removed with whatever the test left in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch.h"

namespace testsupport {

class DrivesFolder {
 public:
  // The folder's name holds `prefix`, the process and the running test.
  explicit DrivesFolder(const std::string& prefix)
      : root_(std::filesystem::temp_directory_path() /
              AsPathComponent(prefix + std::to_string(::getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    RemoveTree(root_);
    std::filesystem::create_directories(root_);
    if (const char* old = std::getenv(kVariable)) old_ = old;
    ::setenv(kVariable, root_.c_str(), 1);
  }
  ~DrivesFolder() {
    if (old_.empty()) {
      ::unsetenv(kVariable);
    } else {
      ::setenv(kVariable, old_.c_str(), 1);
    }
    RemoveTree(root_);
  }
  DrivesFolder(const DrivesFolder&) = delete;
  DrivesFolder& operator=(const DrivesFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }

  static constexpr const char* kVariable = "QUILLMERE_DRIVES";

 private:
  std::filesystem::path root_;
  std::string old_;
};

}  // namespace testsupport
