// Images that others made, read one after another in one process through the C interface as
// the image file read as a disc: xorriso's and genisoimage's ISO 9660 with Rock Ridge, then a
// UDF volume that mkudffs made and the kernel filled with the awkward tree through a read-write
// mount. Each is listed and extracted whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel_mounts.h"

namespace {

using namespace burntest;

// The names of the root of a session, sorted.
std::vector<std::u16string> RootNames(uint64_t session) {
  std::vector<std::u16string> names = FolderNames(session, nullptr);
  std::sort(names.begin(), names.end());
  return names;
}

// A disc tree, like a compilation, ignores case: of "Clash.txt" and "clash.TXT" the one read
// second is "New_" and its name, and which one that is follows the order on the disc.
Tree WithoutClashPrefix(Tree found) {
  for (const char* name : {"Clash.txt", "clash.TXT"}) {
    if (auto node = found.extract(std::string("New_") + name)) {
      node.key() = name;
      found.insert(std::move(node));
    }
  }
  return found;
}

class FilledUDFVolume : public kerneltest::KernelMounts {
 protected:
  FilledUDFVolume() : KernelMounts("filled-udf") {}
};

TEST_F(FilledUDFVolume, ReadsBackAfterTheISOImagesOfOthers) {
  const fs::path& scratch = this->scratch();
  const Tree tree = AwkwardTree();
  const fs::path source = scratch / "tree";
  WriteTree(source, tree);
  const std::string from = "'" + source.string() + "'";
  const fs::path xorriso = scratch / "xorriso.iso";
  const fs::path genisoimage = scratch / "genisoimage.iso";
  const fs::path udf = scratch / "mkudffs.iso";
  Shell("xorriso -as mkisofs -R -J -V XORRISO -o '" + xorriso.string() + "' " + from);
  Shell("genisoimage -R -J -input-charset utf-8 -V GENISO -o '" + genisoimage.string() + "' " +
        from);
  Shell("mkudffs --new-file -b 2048 -m hd -r 2.01 -l Filled '" + udf.string() + "' 20000");
  const fs::path mounted = scratch / "mnt";
  fs::create_directories(mounted);
  Shell("mount -t udf -o loop,rw,utf8 '" + udf.string() + "' '" + mounted.string() + "'");
  Shell("cp -a " + from + "/. '" + mounted.string() + "'");
  Shell("umount '" + mounted.string() + "'");

  std::vector<std::u16string> root;
  for (const auto& [path, content] : tree) {
    if (path.find('/') == std::string::npos) root.push_back(U16(path));
  }
  std::sort(root.begin(), root.end());

  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  std::vector<uint64_t> sessions;
  for (const fs::path& image : {xorriso, genisoimage, udf}) {
    SCOPED_TRACE(image.filename().string());
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    uint64_t session = 0;
    ASSERT_EQ(OpenDiskSession(-2, -1, &session, 0), VX_OK);
    ASSERT_NE(session, 0u);
    EXPECT_EQ(std::find(sessions.begin(), sessions.end(), session), sessions.end());
    sessions.push_back(session);
    std::vector<std::u16string> names = RootNames(session);
    for (std::u16string& name : names) {
      if (name.starts_with(u"New_")) name.erase(0, 4);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, root);
    const fs::path target = scratch / ("from-" + image.stem().string());
    ASSERT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
    EXPECT_EQ(events().WaitForJobDone().burnDone, u"");
    EXPECT_EQ(Differences(WithoutClashPrefix(ReadTree(target)), tree), std::vector<std::string>{});
  }
  TUDFVolumeInfoData volume{};
  ASSERT_EQ(GetUDFVolumeInformation(sessions.back(), &volume), VX_OK);
  EXPECT_EQ(std::u16string(volume.VolumeLabel), u"Filled");
  EXPECT_EQ(volume.Version, VX_UDF_201);
  EXPECT_EQ(volume.PartitionType, VX_UDF_PHYSICAL);
  for (const uint64_t session : sessions) EXPECT_EQ(CloseDiskSession(session), VX_OK);
}

}  // namespace
