// A bridge disc made through the C interface and burned into an image file by the image
// recorder: the kernel mounts it both as UDF and as ISO 9660 and finds the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../engine/api/burn_helpers.h"
#include "vxdata.h"

namespace {

using namespace burntest;

TEST(UDFBridge, TheKernelMountsItAsUDFAndAsISO9660) {
  const fs::path scratch = fs::path("/run") / "udf-bridge";
  fs::remove_all(scratch);
  const Tree tree = AwkwardTree();
  WriteTree(scratch / "tree", tree);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"#: Image device"), VX_OK);
  JobEvents events;
  events.Register();
  for (const int32_t revision : {VX_UDF_102, VX_UDF_201, VX_UDF_260}) {
    SCOPED_TRACE(revision);
    const fs::path image = scratch / "bridge.iso";
    fs::remove(image);
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    ASSERT_EQ(CompileFolder(scratch / "tree", {}, VX_PROJECT_ISO_UDF), VX_OK);
    TUDFOptionsExData udf{};
    udf.Size = sizeof udf;
    udf.Mask = VX_UDF_MASK_VERSION;
    udf.Version = revision;
    ASSERT_EQ(SetUDFOptionsEx(&udf), VX_OK);
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    EXPECT_EQ(events.WaitForJobDone().burnDone, u"");
    for (const char* type : {"udf", "iso9660"}) {
      SCOPED_TRACE(type);
      const fs::path mounted = scratch / "mnt";
      fs::create_directories(mounted);
      // Dot files are hidden on the UDF side; Joliet keeps the names that ISO 9660 cuts.
      const std::string options = std::string(type) == "udf" ? "loop,ro,unhide" : "loop,ro";
      ASSERT_EQ(std::system(("mount -t " + std::string(type) + " -o " + options + " '" +
                             image.string() + "' '" + mounted.string() + "'")
                                .c_str()),
                0);
      const Tree found = ReadTree(mounted);
      EXPECT_EQ(found, CompiledTree(tree));
      ASSERT_EQ(std::system(("umount '" + mounted.string() + "'").c_str()), 0);
    }
  }
  EXPECT_EQ(DeInitialize(), VX_OK);
  fs::remove_all(scratch);
}

}  // namespace
