// The session content probe on images that others made and on images bent to sit on the edge
// of each test: blank discs, ISO 9660 with its extensions, UDF, the bridge of both, and the
// engine's marker of compressed and encrypted content.
#include "filesystems/session_content_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "../devices/fake_disc_device.h"
#include "core/exception.h"
#include "iso/awkward_tree.h"
#include "session_trees.h"

namespace {

using DrvLib::TrackFileSystems;
using isotest::ReadAll;
using isotest::Scratch;
using isotest::Shell;
namespace fs = std::filesystem;

struct Expected {
  int32_t kind;
  bool joliet = false, bootable = false, rockRidge = false, compressed = false, encrypted = false;
};

class SessionContentProbe : public testing::Test {
 protected:
  SessionContentProbe() {
    fs::create_directories(*scratch_ / "tree");
    std::ofstream(*scratch_ / "tree/a.txt") << "a";
    std::ofstream(*scratch_ / "tree/boot.img") << isotest::Bytes(2048, 1);
  }
  std::string Make(const std::string& name, const std::string& command) {
    const std::string image = (*scratch_ / name).string();
    Shell(command + " '" + image + "' '" + (*scratch_ / "tree").string() + "'");
    return image;
  }
  void Expect(const std::string& image, const Expected& e, int32_t track = 0) {
    SCOPED_TRACE(image);
    auto device = sessiontest::OpenImage(image);
    TrackFileSystems found;
    ASSERT_EQ(FileSys::DetectTrackFileSystem(*device, track, found), VX_OK);
    EXPECT_EQ(found.kind, e.kind);
    EXPECT_EQ(found.joliet, e.joliet);
    EXPECT_EQ(found.bootable, e.bootable);
    EXPECT_EQ(found.rockRidge, e.rockRidge);
    EXPECT_EQ(found.compressed, e.compressed);
    EXPECT_EQ(found.encrypted, e.encrypted);
  }
  std::string Bent(const std::string& image, const std::function<void(std::string&)>& bend) {
    std::string bytes = ReadAll(image);
    bend(bytes);
    const std::string path = image + ".bent.iso";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }

  // One folder per test: ctest runs the tests of a suite side by side.
  const Scratch scratch_{std::string("probe-") +
                         testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(SessionContentProbe, TellsTheFileSystemsOfImagesThatOthersMade) {
  Expect(Make("plain.iso", "genisoimage -quiet -o"), {TrackFileSystems::kISO9660});
  Expect(Make("all.iso", "genisoimage -quiet -J -R -no-emul-boot -b boot.img -o"),
         {TrackFileSystems::kISO9660, true, true, true});
  Expect(Make("xorriso.iso", "xorriso -as mkisofs -quiet -R -o"),
         {TrackFileSystems::kISO9660, false, false, true});
  // The enhanced descriptor of ISO 9660:1999 is a supplementary one, but not Joliet's.
  Expect(Make("enhanced.iso", "genisoimage -quiet -iso-level 4 -o"), {TrackFileSystems::kISO9660});
  Expect(Make("enhanced-joliet.iso", "genisoimage -quiet -iso-level 4 -J -o"),
         {TrackFileSystems::kISO9660, true});
  Expect(Make("bridge.iso", "genisoimage -quiet -udf -J -o"),
         {TrackFileSystems::kISO9660AndUDF, true});
  const std::string udf = (*scratch_ / "udf.iso").string();
  Shell("mkudffs --new-file -b 2048 -m hd '" + udf + "' 2000");
  Expect(udf, {TrackFileSystems::kUDF});
  // A track beyond the disc's.
  Expect(udf, {TrackFileSystems::kBlank}, 2);
}

TEST_F(SessionContentProbe, ReadsTheEdgesOfEachTest) {
  const std::string plain = Make("plain.iso", "genisoimage -quiet -o");
  const auto sector = [](std::string& bytes, size_t s) { return bytes.begin() + s * 2048; };
  // The marker at the start of the disc.
  Expect(Bent(plain, [](std::string& b) { b.replace(0, 8, "PRAVIKec"); }),
         {TrackFileSystems::kISO9660, false, false, false, true, true});
  Expect(Bent(plain, [](std::string& b) { b.replace(0, 8, "PRAVIK-c"); }),
         {TrackFileSystems::kISO9660, false, false, false, true, false});
  // A supplementary descriptor alone is no ISO 9660 volume.
  Expect(Bent(plain, [](std::string& b) { b[16 * 2048] = 2; }), {TrackFileSystems::kNone});
  // Blank: 32 zero sectors, whatever follows; "EMPTY MEDIA" at byte 9 but not at byte 10.
  Expect(Bent(plain, [&](std::string& b) { std::fill(sector(b, 0), sector(b, 32), 0); }),
         {TrackFileSystems::kBlank});
  Expect(Bent(plain, [](std::string& b) { b.replace(9, 11, "EMPTY MEDIA"); }),
         {TrackFileSystems::kBlank});
  Expect(Bent(plain, [](std::string& b) { b.replace(10, 11, "EMPTY MEDIA"); }),
         {TrackFileSystems::kISO9660});
  // A recognition sequence that starts at sector 29 is beyond the search.
  Expect(Bent(plain,
              [&](std::string& b) {
                b.resize(40 * 2048);
                for (const auto& [at, id] :
                     {std::pair<size_t, const char*>{29, "BEA01"}, {30, "NSR02"}, {31, "TEA01"}}) {
                  b.replace(at * 2048 + 1, 5, id);
                }
              }),
         {TrackFileSystems::kISO9660});
}

// Recorders read as one that disagree on a sector (00/FF/01) end the probe with their result,
// in the Rock Ridge test too, which reads the root directory itself.
TEST_F(SessionContentProbe, EndsWhereRecordersDisagree) {
  for (int i = 0; i < 400; ++i) {
    fs::create_directories(*scratch_ / "tree" / ("folder with a long name " + std::to_string(i)));
  }
  const std::string image = Make("many.iso", "genisoimage -quiet -R -J -joliet-long -o");
  uint32_t root = 0;
  std::memcpy(&root, ReadAll(image).data() + 16 * 2048 + 158, 4);
  ASSERT_GT(root, 36u);  // beyond the sectors that the other tests read
  Expect(image, {TrackFileSystems::kISO9660, true, false, true});
  sessiontest::DamagedImage device(image, {root}, {0x00, 0xFF, 0x01});
  TrackFileSystems found;
  EXPECT_EQ(FileSys::DetectTrackFileSystem(device, 0, found), 457);
}

TEST(SessionContentProbeOfNoTracks, Throws) {
  DrvLib::fake::Device empty;
  empty.code = VX_MEDIUM_DVD_R;
  TrackFileSystems found;
  try {
    FileSys::DetectTrackFileSystem(empty, 0, found);
    ADD_FAILURE() << "no exception";
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_INVALID_SESSION);
  }
}

}  // namespace
