// A BD-R in pseudo-overwrite made through the C interface on a simulated recorder: the kernel
// mounts the UDF 2.60 volume of the first session and then that of the second, which continued
// it (files added, one replaced, one removed), and finds every file whole in each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel_mounts.h"

namespace {

using namespace burntest;

class PseudoOverwriteMount : public kerneltest::KernelMounts {
 protected:
  PseudoOverwriteMount() : KernelMounts("bdr-pow-mount", {"bd-r"}) {}

  void BurnAndWait() {
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    ASSERT_EQ(events().WaitForJobDone().burnDone, u"");
  }
  // The disc as the kernel mounts it holds `expected`, nothing more.
  void ExpectMounted(const Tree& expected) {
    const fs::path mounted = scratch() / "mnt";
    ASSERT_TRUE(Mount(Recorded(), "udf", "", mounted));
    EXPECT_EQ(Differences(ReadTree(mounted), expected), std::vector<std::string>{});
    EXPECT_TRUE(Unmount(mounted));
  }
};

TEST_F(PseudoOverwriteMount, TheKernelMountsEachSessionWithAllItsFiles) {
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  Tree first = BDMVTree();
  first["notes.txt"] = Bytes(5000, 21);
  first["old.txt"] = Bytes(70000, 22);
  WriteTree(scratch() / "first", first);
  CreatePseudoOverwriteProject(-1);
  ASSERT_EQ(AddFolder(scratch() / "first"), VX_OK);
  BurnAndWait();
  ExpectMounted(first);

  const Tree second = {{"notes.txt", Bytes(9000, 31)},
                       {"BDMV", std::nullopt},
                       {"BDMV/JAR", std::nullopt},
                       {"BDMV/JAR/00000.jar", Bytes(300000, 32)},
                       {"extra.bin", Bytes(1, 33)}};
  WriteTree(scratch() / "second", second);
  CreatePseudoOverwriteProject(0);
  const TPathPairData old{u"old.txt", u"\\"};
  ASSERT_EQ(RemoveFile(&old), VX_OK);
  ASSERT_EQ(AddFolder(scratch() / "second"), VX_OK);
  BurnAndWait();
  Tree both = first;
  both.erase("old.txt");
  for (const auto& [path, bytes] : second) both[path] = bytes;
  ExpectMounted(both);
}

}  // namespace
