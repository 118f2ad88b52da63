// Video discs made through the C interface and burned into image files by the image recorder:
// the kernel mounts a BDMV disc (UDF 2.50) and finds every file whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../engine/api/burn_helpers.h"
#include "vxdata.h"

namespace {

using namespace burntest;

TEST(VideoMount, TheKernelMountsABDMVDiscWithAllItsFiles) {
  const fs::path scratch = fs::path("/run") / "bdmv-mount";
  fs::remove_all(scratch);
  const Tree tree = BDMVTree();
  WriteTree(scratch / "tree", tree);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"#: Image device"), VX_OK);
  JobEvents events;
  events.Register();
  const fs::path image = scratch / "bdmv.iso";
  ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
  ASSERT_EQ(CompileFolder(scratch / "tree", {}, VX_PROJECT_BLURAY), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  EXPECT_EQ(events.WaitForJobDone().burnDone, u"");
  const fs::path mounted = scratch / "mnt";
  fs::create_directories(mounted);
  ASSERT_EQ(
      std::system(
          ("mount -t udf -o loop,ro '" + image.string() + "' '" + mounted.string() + "'").c_str()),
      0);
  EXPECT_EQ(ReadTree(mounted), tree);
  ASSERT_EQ(std::system(("umount '" + mounted.string() + "'").c_str()), 0);
  EXPECT_EQ(DeInitialize(), VX_OK);
  fs::remove_all(scratch);
}

}  // namespace
