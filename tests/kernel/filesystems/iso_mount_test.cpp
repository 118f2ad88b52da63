// Images that we lay out, mounted by the kernel's ISO 9660 file system: every file of the
// awkward tree under the name the kernel takes (Rock Ridge, else Joliet, else ISO 9660 in
// small letters), with its bytes and its modification time.
#include <gtest/gtest.h>

#include <string>

#include "../../engine/filesystems/iso/awkward_tree.h"
#include "../../engine/filesystems/iso/iso_image.h"

namespace {

using namespace isotest;

struct Config {
  const char* name;
  int32_t level;
  bool joliet;
  bool rockRidge;
  Names names;
  Shown shown;
};

TEST(ISOMount, TheKernelFindsTheAwkwardTree) {
  const ScopedZone zone(kZone);
  const Config configs[] = {
      {"rockridge", 3, true, true, Names::RockRidge, Shown::AsWritten},
      {"joliet", 2, true, false, Names::Joliet, Shown::AsWritten},
      {"plain", 1, false, false, Names::ISO, Shown::Lowered},
  };
  for (const Config& c : configs) {
    SCOPED_TRACE(c.name);
    // The guest's memory file system: the shared folders are slow to create many files in.
    const Scratch scratch(std::string("mount-") + c.name, "/run");
    MakeAwkwardTree(scratch / "tree");
    auto root = TreeOf(scratch / "tree");
    ISOBuildOptions options;
    options.info.isoLevel = c.level;
    options.info.addSuffix = c.names == Names::ISO;
    options.joliet = c.joliet;
    options.rockRidge = c.rockRidge;
    const fs::path image = scratch / "image.iso";
    WriteImage(*root, options, image);
    const fs::path mounted = scratch / "mnt";
    fs::create_directories(mounted);
    Shell("mount -t iso9660 -o loop,ro '" + image.string() + "' '" + mounted.string() + "'");
    CheckExtracted(mounted, ExpectedOf(*root, Reader{c.names, c.shown}));
    Shell("umount '" + mounted.string() + "'");
  }
}

}  // namespace
