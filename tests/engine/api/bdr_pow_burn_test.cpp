// Blu-ray compilations on a BD-R in pseudo-overwrite, through the C interface alone: a first
// session on a blank disc, then a second that continues it (files added, one replaced, one
// removed). udfinfo takes the disc after each; 7-Zip extracts the first session whole and our
// reader the second. (7-Zip opens no volume whose metadata file has more than one extent, and
// a continued session's metadata file grows by an extent of its own.)
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "drive_burns.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class PseudoOverwrite : public DriveBurns<> {
 protected:
  PseudoOverwrite() : DriveBurns("bdr-pow") {}

  // udfinfo reads the disc as a UDF 2.60 volume without a remark.
  void ExpectUdfinfo(uint32_t files) const {
    int status = -1;
    const std::string out = CommandOutput("udfinfo '" + Recorded().string() + "'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("udfwriterev=2.60\n"), std::string::npos) << out;
    EXPECT_NE(out.find("label=MOVIE\n"), std::string::npos) << out;
    EXPECT_NE(out.find("numfiles=" + std::to_string(files) + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  }
};

TEST_F(PseudoOverwrite, TwoSessionsOnABDRKeepEveryFile) {
  Start({"bd-r"});
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  Tree first = BDMVTree();
  first["notes.txt"] = Bytes(5000, 21);
  first["old.txt"] = Bytes(70000, 22);
  WriteTree(scratch_ / "first", first);
  CreatePseudoOverwriteProject(-1);
  ASSERT_EQ(AddFolder(scratch_ / "first"), VX_OK);
  BurnAndWait();
  ExpectUdfinfo(static_cast<uint32_t>(std::count_if(
      first.begin(), first.end(), [](const auto& entry) { return entry.second.has_value(); })));
  // 7-Zip remarks on the volume's end (exit code 2), as for every volume with a metadata
  // partition, and extracts everything.
  const fs::path extracted = scratch_ / "extracted";
  int status = -1;
  const std::string out = CommandOutput(
      "7zz x -y -o'" + extracted.string() + "' '" + Recorded().string() + "'", status);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_TRUE(code == 0 || code == 2) << out;
  ASSERT_TRUE(fs::exists(extracted)) << out;
  EXPECT_EQ(Differences(ReadTree(extracted), first), std::vector<std::string>{}) << out;

  // The second session: new files, notes.txt replaced, old.txt removed.
  const Tree second = {{"notes.txt", Bytes(9000, 31)},
                       {"BDMV", std::nullopt},
                       {"BDMV/JAR", std::nullopt},
                       {"BDMV/JAR/00000.jar", Bytes(300000, 32)},
                       {"extra.bin", Bytes(1, 33)}};
  WriteTree(scratch_ / "second", second);
  CreatePseudoOverwriteProject(0);
  const TPathPairData old{u"old.txt", u"\\"};
  ASSERT_EQ(RemoveFile(&old), VX_OK);
  ASSERT_EQ(AddFolder(scratch_ / "second"), VX_OK);
  BurnAndWait();

  Tree both = first;
  both.erase("old.txt");
  for (const auto& [path, bytes] : second) both[path] = bytes;
  ExpectUdfinfo(static_cast<uint32_t>(std::count_if(
      both.begin(), both.end(), [](const auto& entry) { return entry.second.has_value(); })));
  ExpectLastSessionImports(both, scratch_ / "imported", events_, VX_SESSION_FS_UDF);
}

}  // namespace
