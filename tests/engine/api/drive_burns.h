#pragma once
// A burn test over simulated drives: a scratch folder of its own, the job's events, and the
// disc that a drive recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace burntest {

template <typename Base = ::testing::Test>
class DriveBurns : public simdrives::WithDrives<Base> {
 protected:
  explicit DriveBurns(std::string name) : name_(std::move(name)) {}

  void SetUp() override { scratch_ = ScratchFolder(name_); }
  void TearDown() override {
    simdrives::WithDrives<Base>::TearDown();
    fs::remove_all(scratch_);
  }

  // Prepares and burns the project; the burn ends without an error.
  void BurnAndWait() {
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    EXPECT_EQ(events_.WaitForJobDone().burnDone, u"");
  }
  // What the drive in the folder `drive` recorded.
  fs::path Recorded(char drive = 'a') const {
    return fs::path(this->drives_.path()) / std::string(1, drive) / "user.img";
  }

  JobEvents events_;
  fs::path scratch_;

 private:
  std::string name_;
};

}  // namespace burntest
