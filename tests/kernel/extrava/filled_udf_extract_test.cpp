// `extrava IMAGE FOLDER -X` on a UDF volume that mkudffs made empty and the kernel filled with
// the awkward tree through a loop mount: the folder holds what `7zz x` takes out of the same
// image, and that is the tree that was copied in. The image reader takes an image by its
// extension: the volume is named as an ISO image is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../engine/api/burn_helpers.h"

namespace {

using namespace burntest;

TEST(FilledUDFExtract, ExtravaExtractsWhat7ZipExtracts) {
  const fs::path scratch = "/run/extrava-udf";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  // Without the second of two names that differ only in case: the engine's reader gives it
  // "New_" in front, as a compilation does.
  Tree tree = AwkwardTree();
  tree.erase("clash.TXT");
  const fs::path source = scratch / "tree";
  WriteTree(source, tree);
  const fs::path image = scratch / "filled.iso";
  const fs::path mounted = scratch / "mnt";
  fs::create_directories(mounted);
  Shell("mkudffs --new-file -b 2048 -m hd -r 2.01 -l Filled '" + image.string() + "' 20000");
  Shell("mount -t udf -o loop,rw,utf8 '" + image.string() + "' '" + mounted.string() + "'");
  const int copied =
      std::system(("cp -a '" + source.string() + "/.' '" + mounted.string() + "'").c_str());
  Shell("umount '" + mounted.string() + "'");
  ASSERT_EQ(copied, 0);

  const fs::path theirs = scratch / "7zz";
  ASSERT_TRUE(Extract("7zz", image, theirs));
  EXPECT_EQ(Differences(ReadTree(theirs), tree), std::vector<std::string>{});

  const fs::path ours = scratch / "out";
  int status = 0;
  const std::string said = CommandOutput(
      "QT_QPA_PLATFORM=offscreen APPDATA='" + (scratch / "appdata").string() +
          "' XDG_RUNTIME_DIR='" + (scratch / "appdata").string() + "' LC_ALL=C.UTF-8 '" +
          EXTRAVA_PROGRAM + "' '" + image.string() + "' '" + ours.string() + "' -X",
      status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(Differences(ReadTree(ours), ReadTree(theirs)), std::vector<std::string>{});
  fs::remove_all(scratch);
}

}  // namespace
