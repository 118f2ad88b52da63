// The file systems of a track as the track question reports them, read from the disc of a
// simulated drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "simulated_drives.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

class TrackFileSystems : public simdrives::WithDrives<> {};

TEST_F(TrackFileSystems, AreReadFromTheDisc) {
  const fs::path tree = fs::path(drives_.path()) / "tree";
  fs::create_directories(tree);
  std::ofstream(tree / "boot.img") << std::string(2048, 'b');
  const std::string image = drives_.path() + "/disc.iso";
  // -J adds Joliet, -R Rock Ridge and -b a boot entry, whose file is named relative to the tree;
  // with the ISO 9660 base these give the four flags expected below.
  ASSERT_EQ(std::system(("genisoimage -quiet -J -R -no-emul-boot -b boot.img -o '" + image + "' '" +
                         tree.string() + "'")
                            .c_str()),
            0);
  // Add gets an ini written here because AddDisc would attach an image of zeros, with no file
  // system to find.
  drives_.Add("a", "[disc]\ntype = dvd-rom\nimage = " + image + "\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  TTrackInfoData track{};
  ASSERT_EQ(GetTrackInformation(0, 1, &track), VX_OK);
  // The unary plus passes the macro a value, not a reference to the field.
  EXPECT_EQ(+track.FileSystem, VX_TRACK_FS_ISO9660 | VX_TRACK_FS_JOLIET | VX_TRACK_FS_BOOTABLE |
                                   VX_TRACK_FS_ROCK_RIDGE);
}

}  // namespace
