// A bridge disc made through the C interface and burned into an image file by the image
// recorder: the kernel mounts it both as UDF and as ISO 9660 and finds the same files.
#include <gtest/gtest.h>

#include <string>

#include "kernel_mounts.h"

namespace {

using namespace burntest;

class UDFBridge : public kerneltest::KernelMounts {
 protected:
  UDFBridge() : KernelMounts("udf-bridge") {}
};

TEST_F(UDFBridge, TheKernelMountsItAsUDFAndAsISO9660) {
  const Tree tree = AwkwardTree();
  WriteTree(scratch() / "tree", tree);
  ASSERT_EQ(SetBurnDevice(u"#: Image device"), VX_OK);
  for (const int32_t revision : {VX_UDF_102, VX_UDF_201, VX_UDF_260}) {
    SCOPED_TRACE(revision);
    const fs::path image = scratch() / "bridge.iso";
    fs::remove(image);
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    ASSERT_EQ(CompileFolder(scratch() / "tree", {}, VX_PROJECT_ISO_UDF), VX_OK);
    TUDFOptionsExData udf{};
    udf.Size = sizeof udf;
    udf.Mask = VX_UDF_MASK_VERSION;
    udf.Version = revision;
    ASSERT_EQ(SetUDFOptionsEx(&udf), VX_OK);
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    ASSERT_EQ(events().WaitForJobDone().burnDone, u"");
    for (const char* type : {"udf", "iso9660"}) {
      SCOPED_TRACE(type);
      const fs::path mounted = scratch() / "mnt";
      // Dot files are hidden on the UDF side; Joliet keeps the names that ISO 9660 cuts.
      ASSERT_TRUE(Mount(image, type, std::string(type) == "udf" ? "unhide" : "", mounted));
      EXPECT_EQ(ReadTree(mounted), CompiledTree(tree));
      ASSERT_TRUE(Unmount(mounted));
    }
  }
}

}  // namespace
