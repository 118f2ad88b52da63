// UDF images that we lay out, mounted by the kernel's UDF file system: every revision with
// every partition kind it allows gives back the awkward tree's names, bytes and modification
// times, and a file above 4 GiB its last bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../engine/filesystems/iso/awkward_tree.h"
#include "../../engine/filesystems/udf/udf_image.h"

namespace {

using namespace isotest;

struct Kind {
  int32_t revision;
  int32_t partition;
};

// Dot files come with the hidden attribute, which the kernel shows only when asked to.
void Mount(const fs::path& image, const fs::path& at) {
  fs::create_directories(at);
  Shell("mount -t udf -o loop,ro,unhide '" + image.string() + "' '" + at.string() + "'");
}

TEST(UDFMount, TheKernelFindsTheAwkwardTreeInEveryKind) {
  const ScopedZone zone(kZone);
  const Scratch scratch("udf-mount", "/run");
  MakeAwkwardTree(scratch / "tree");
  for (const int32_t revision :
       {VX_UDF_102, VX_UDF_150, VX_UDF_200, VX_UDF_201, VX_UDF_250, VX_UDF_260}) {
    for (const int32_t partition : {VX_UDF_PHYSICAL, VX_UDF_VIRTUAL, VX_UDF_SPARABLE}) {
      if (revision == VX_UDF_102 && partition != VX_UDF_PHYSICAL) continue;
      SCOPED_TRACE(std::to_string(revision) + "/" + std::to_string(partition));
      auto root = TreeOf(scratch / "tree");
      const fs::path image = scratch / "image.udf";
      udftest::WriteImage(*root, udftest::Params(revision, partition), image);
      const fs::path mounted = scratch / "mnt";
      Mount(image, mounted);
      CheckExtracted(mounted, udftest::ExpectedOf(*root));
      Shell("umount '" + mounted.string() + "'");
      fs::remove(image);
    }
  }
}

TEST(UDFMount, AFileAbove4GiBReadsToItsEnd) {
  const Scratch scratch("udf-large", "/run");
  constexpr uint64_t kSize = (uint64_t{5} << 30) + 12345;
  {
    std::ofstream out(scratch / "large.bin", std::ios::binary);
    out << "head";
    out.seekp(static_cast<std::streamoff>(kSize - 4));
    out << "tail";
  }
  const fs::path tree = scratch / "tree";
  fs::create_directories(tree);
  fs::rename(scratch / "large.bin", tree / "large.bin");
  for (const int32_t revision : {VX_UDF_150, VX_UDF_260}) {
    SCOPED_TRACE(revision);
    auto root = TreeOf(tree);
    const fs::path image = scratch / "large.udf";
    udftest::WriteImage(*root, udftest::Params(revision, VX_UDF_PHYSICAL), image);
    const fs::path mounted = scratch / "mnt";
    Mount(image, mounted);
    EXPECT_EQ(fs::file_size(mounted / "large.bin"), kSize);
    EXPECT_EQ(Shell("tail -c 4 '" + (mounted / "large.bin").string() + "'"), "tail");
    EXPECT_EQ(Shell("head -c 4 '" + (mounted / "large.bin").string() + "'"), "head");
    Shell("umount '" + mounted.string() + "'");
    fs::remove(image);
  }
}

}  // namespace
