// BDMV discs made through the C interface, burned on a simulated BD-RE and into an image file
// by the image recorder: the kernel mounts each (UDF 2.50) and finds every file whole.
#include <gtest/gtest.h>

#include <string>

#include "kernel_mounts.h"

namespace {

using namespace burntest;

// Both tests run the same chain, in which each step needs the one before: write the tree, pick the
// device, compile, prepare, burn, wait, mount read-back. They differ in where the burn lands, and
// so in what is mounted: Recorded() for drive D:, or the file named through SetImageFilePath for
// the image device.
class VideoMount : public kerneltest::KernelMounts {
 protected:
  VideoMount() : KernelMounts("bdmv-mount") {}
};

class VideoMountOnBDRE : public kerneltest::KernelMounts {
 protected:
  VideoMountOnBDRE() : KernelMounts("bdmv-bd-re-mount", {"bd-re"}) {}
};

TEST_F(VideoMountOnBDRE, TheKernelMountsABDMVDiscWithAllItsFiles) {
  const Tree tree = BDMVTree();
  WriteTree(scratch() / "tree", tree);
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(CompileFolder(scratch() / "tree", {}, VX_PROJECT_BLURAY), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  // VX_OK from Burn() does not mean the disc is finished, so the job's end is awaited before
  // mounting. An empty burnDone text means that no failure was reported.
  ASSERT_EQ(events().WaitForJobDone().burnDone, u"");
  const fs::path mounted = scratch() / "mnt";
  ASSERT_TRUE(Mount(Recorded(), "udf", "", mounted));
  EXPECT_EQ(Differences(ReadTree(mounted), tree), std::vector<std::string>{});
  EXPECT_TRUE(Unmount(mounted));
}

TEST_F(VideoMount, TheKernelMountsABDMVImageWithAllItsFiles) {
  const Tree tree = BDMVTree();
  WriteTree(scratch() / "tree", tree);
  ASSERT_EQ(SetBurnDevice(u"#: Image device"), VX_OK);
  const fs::path image = scratch() / "bdmv.iso";
  ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
  ASSERT_EQ(CompileFolder(scratch() / "tree", {}, VX_PROJECT_BLURAY), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  ASSERT_EQ(events().WaitForJobDone().burnDone, u"");
  const fs::path mounted = scratch() / "mnt";
  ASSERT_TRUE(Mount(image, "udf", "", mounted));
  // An empty list is expected, so a failure prints the differences themselves.
  EXPECT_EQ(Differences(ReadTree(mounted), tree), std::vector<std::string>{});
  EXPECT_TRUE(Unmount(mounted));
}

}  // namespace
