#pragma once
// A test of the C interface whose discs the kernel mounts: the engine over the image recorder,
// the job's events and a scratch folder. Whatever stops the test, an assertion included, the
// fixture unmounts what it mounted and ends the engine before the events that the engine calls
// go, so a failure is reported as one and the next test finds no engine left running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../engine/api/burn_helpers.h"
#include "vxdata.h"

namespace kerneltest {

namespace fs = std::filesystem;

class KernelMounts : public ::testing::Test {
 protected:
  // The folder lies on the guest's own file system: the machine's files are read-only there.
  explicit KernelMounts(const std::string& name) : scratch_(fs::path("/run") / name) {}

  void SetUp() override {
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
    started_ = true;
    events_.Register();
  }
  void TearDown() override {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) Run("umount '" + *it + "'");
    if (started_) {
      EXPECT_EQ(DeInitialize(), VX_OK);
    }
    fs::remove_all(scratch_);
  }

  // Mounts `image` read-only at a folder of the scratch folder; whether mount succeeded.
  bool Mount(const fs::path& image, const std::string& type, const std::string& options,
             const fs::path& at) {
    fs::create_directories(at);
    if (Run("mount -t " + type + " -o loop,ro" + (options.empty() ? "" : "," + options) + " '" +
            image.string() + "' '" + at.string() + "'") != 0) {
      return false;
    }
    mounted_.push_back(at.string());
    return true;
  }
  bool Unmount(const fs::path& at) {
    std::erase(mounted_, at.string());
    return Run("umount '" + at.string() + "'") == 0;
  }

  const fs::path& scratch() const { return scratch_; }
  burntest::JobEvents& events() { return events_; }

 private:
  static int Run(const std::string& command) { return std::system(command.c_str()); }

  fs::path scratch_;
  burntest::JobEvents events_;  // outlives the engine, which TearDown ends
  std::vector<std::string> mounted_;
  bool started_ = false;
};

}  // namespace kerneltest
