// Video discs made through the C interface alone on simulated recorders: a DVD-Video title set
// that dvdauthor authored, burned on a DVD+R and read by lsdvd from what the drive recorded, and
// a BDMV folder burned on a BD-RE as UDF 2.50, which udfinfo reads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../projects/dvd_title.h"
#include "burn_helpers.h"
#include "drive_burns.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class VideoBurning : public DriveBurns<> {
 protected:
  VideoBurning() : DriveBurns("video") {}
};

TEST_F(VideoBurning, ADVDVideoTitleSetOnADVDPlusRIsReadByLsdvd) {
  Start({"dvd+r"});
  events_.Register();
  ASSERT_TRUE(dvdtest::AuthorTitle(scratch_));
  // The authored folder holds VIDEO_TS: its files go into the project's own VIDEO_TS.
  ASSERT_EQ(CompileFolder(
                scratch_ / "dvd",
                [](PravikProjectOptions& o) { std::memcpy(o.VolumeLabel, u"TITLE", 6 * 2); },
                VX_PROJECT_VIDEO_DVD),
            VX_OK);
  BurnAndWait();
  int status = -1;
  const std::string out = CommandOutput("lsdvd '" + Recorded().string() + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Title: 01"), std::string::npos) << out;
  EXPECT_NE(out.find("Disc Title: TITLE"), std::string::npos) << out;
}

TEST_F(VideoBurning, ABDMVFolderOnABDREIsUDF250) {
  Start({"bd-re"});
  events_.Register();
  const Tree tree = BDMVTree();
  WriteTree(scratch_ / "tree", tree);
  ASSERT_EQ(CompileFolder(
                scratch_ / "tree",
                [](PravikProjectOptions& o) { std::memcpy(o.VolumeLabel, u"MOVIE", 6 * 2); },
                VX_PROJECT_BLURAY),
            VX_OK);
  BurnAndWait();
  int status = -1;
  const std::string out = CommandOutput("udfinfo '" + Recorded().string() + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("udfrev=2.50"), std::string::npos) << out;
  EXPECT_NE(out.find("label=MOVIE"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

}  // namespace
