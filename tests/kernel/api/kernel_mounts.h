#pragma once
// A test of the C interface whose discs the kernel mounts: the engine over the image recorder
// or over simulated recorders of its own, the job's events and a scratch folder. Whatever stops the
// test, an assertion included, the fixture unmounts what it mounted and ends the engine before the
// events that the engine calls go, so a failure is reported as one and the next test finds no
// engine left running.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../engine/api/burn_helpers.h"
#include "vxdata.h"

namespace kerneltest {

namespace fs = std::filesystem;

class KernelMounts : public ::testing::Test {
 protected:
  // The folder lies on the guest's own file system: the machine's files are read-only there.
  // With `discs` ("bd-r", ...) the engine sees simulated recorders holding them as its only
  // drives, D:, E:, ..., and no image recorder; without, the image recorder alone.
  explicit KernelMounts(const std::string& name, std::vector<std::string> discs = {})
      : scratch_(fs::path("/run") / name), discs_(std::move(discs)) {}

  void SetUp() override {
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
    if (!discs_.empty()) {
      char letter = 'a';
      for (const std::string& type : discs_) {
        const fs::path folder = scratch_ / "drives" / std::string(1, letter++);
        fs::create_directories(folder);
        std::ofstream(folder / "drive.ini") << "[disc]\ntype = " << type << "\n";
      }
      ::setenv("QUILLMERE_DRIVES", (scratch_ / "drives").c_str(), 1);
    }
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, discs_.empty() ? 1 : 0), VX_OK);
    started_ = true;
    events_.Register();
  }
  void TearDown() override {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) Run("umount '" + *it + "'");
    if (started_) {
      EXPECT_EQ(DeInitialize(), VX_OK);
    }
    // The other tests reach the kernel's drives.
    ::unsetenv("QUILLMERE_DRIVES");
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
  // What the simulated recorder holding the `index`th disc has recorded: its user data.
  fs::path Recorded(size_t index = 0) const {
    return scratch_ / "drives" / std::string(1, static_cast<char>('a' + index)) / "user.img";
  }
  burntest::JobEvents& events() { return events_; }

 private:
  static int Run(const std::string& command) { return std::system(command.c_str()); }

  fs::path scratch_;
  std::vector<std::string> discs_;
  burntest::JobEvents events_;  // outlives the engine, which TearDown ends
  std::vector<std::string> mounted_;
  bool started_ = false;
};

}  // namespace kerneltest
