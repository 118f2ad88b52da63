// Several simulated recorders burned at once through the C interface: each at its own pace,
// one of them slower than the others, they end with the same disc; one that fails midway ends
// the job without a hang, and the failure names it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class MultiRecorderBurn : public ::testing::Test {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("multi-recorder"); }
  void TearDown() override {
    DeInitialize();
    fs::remove_all(scratch_);
  }

  // Blank discs of `type` in D:, E: and so on, all of them the burn devices; E: gets `extra`
  // in its drive.ini.
  void Start(const std::string& extra, const char* type = "dvd+r", int count = 3) {
    for (int i = 0; i < count; ++i) {
      std::string ini = std::string("[disc]\ntype = ") + type + "\n";
      ini += i == 1 ? extra : "[speed]\noperation_ms = 0\n";
      drives_.Add(std::string(1, char('a' + i)), ini);
    }
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
    for (int i = 1; i < count; ++i) {
      const char16_t name[] = {char16_t(u'D' + i), u':', 0};
      ASSERT_EQ(AddBurnDevice(name), VX_OK);
    }
  }

  // More data than the writer's ring holds, so that the slowest recorder sets the pace.
  // The discs are verified, from every recorder.
  void Compile(int32_t type = VX_PROJECT_DATA,
               const std::function<void(PravikProjectOptions&)>& options = {}) {
    WriteTree(scratch_ / "tree", tree_);
    ASSERT_EQ(CompileFolder(
                  scratch_ / "tree",
                  [&](PravikProjectOptions& o) {
                    o.VerifyAfterBurn = 1;
                    if (options) options(o);
                  },
                  type),
              VX_OK);
  }

  // A set of the image recorder ("#", writing `image`) and D:, a CD-R whose drive.ini gets
  // `faults`; the data compilation is burned to it.
  JobEvents::End BurnToTheImageRecorderAndD(
      const fs::path& image, const std::string& faults,
      const std::function<void(PravikProjectOptions&)>& options = {}) {
    drives_.Add("a", "[disc]\ntype = cd-r\n[speed]\noperation_ms = 0\n" + faults);
    EXPECT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
    EXPECT_EQ(EnableImageDevice(1), VX_OK);
    EXPECT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    EXPECT_EQ(AddBurnDevice(u"D:"), VX_OK);
    Compile(VX_PROJECT_DATA, options);
    EXPECT_EQ(Burn(), VX_OK);
    return events_.WaitForJobDone();
  }

  std::string UserImage(const char* drive) const {
    std::ifstream in(fs::path(drives_.path()) / drive / "user.img", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // `count` sectors from `sector` on, as drive folder `drive` recorded them.
  std::string Sectors(const char* drive, uint32_t sector, uint32_t count) const {
    std::ifstream in(fs::path(drives_.path()) / drive / "user.img", std::ios::binary);
    in.seekg(std::streamoff(sector) * 2048);
    std::string bytes(size_t{count} * 2048, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
  }

  static std::u16string ErrorDeviceName() {
    vx_char name[VX_DEVICE_NAME_UNITS] = {};
    EXPECT_EQ(GetErrorDeviceName(name, VX_DEVICE_NAME_UNITS), VX_OK);
    return name;
  }

  simdrives::SimulatedDrives drives_;
  JobEvents events_;
  fs::path scratch_;
  const Tree tree_ = {
      {"big.bin", Bytes(3 << 20, 11)}, {"docs", std::nullopt}, {"docs/notes.txt", Bytes(5000, 12)}};
};

TEST_F(MultiRecorderBurn, ThreeRecordersOneOfThemSlowEndWithTheSameDisc) {
  Start("[speed]\noperation_ms = 0\nwrite_delay_ms = 2\n");
  Compile();
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);

  const std::string first = UserImage("a");
  ASSERT_GT(first.size(), size_t{3} << 20);
  EXPECT_TRUE(UserImage("b") == first);
  EXPECT_TRUE(UserImage("c") == first);
  ExpectImageHolds(fs::path(drives_.path()) / "a" / "user.img", tree_, scratch_, 0, {"xorriso"});
}

TEST_F(MultiRecorderBurn, ARecorderThatFailsMidwayIsNamed) {
  Start("[speed]\noperation_ms = 0\n[faults]\nwrite_error = 600\n");
  Compile();
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  // Whether the job met the failure at a write or at the flush, the text is the same.
  EXPECT_EQ(end.burnDone, TextOf(VX_WRITE_ERROR) + u" (E:)");
  EXPECT_EQ(ErrorDeviceName(), u"E:");

  const fs::path log = scratch_ / "engine.log";
  ASSERT_EQ(SaveLogToFile(U16(log.string()).c_str()), VX_OK);
  std::ifstream in(log, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
  EXPECT_NE(text.find(u"Recorder E:"), std::u16string::npos);
  // The disc in E: holds what came before the sector that failed, and nothing after it.
  EXPECT_LT(UserImage("b").size(), size_t{601} * 2048);
}

// A set that holds the image recorder is a set of recorders like any other: the image file
// and the disc in the drive get the same sectors and the drive's disc is verified.
TEST_F(MultiRecorderBurn, ASetWithTheImageRecorderWritesTheFileAndTheDisc) {
  const fs::path image = scratch_ / "set.iso";
  const JobEvents::End end = BurnToTheImageRecorderAndD(image, "");
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);
  const std::string disc = UserImage("a");
  ASSERT_GT(disc.size(), size_t{3} << 20);
  EXPECT_TRUE(FileBytes(image) == disc.substr(0, fs::file_size(image)));
  ExpectImageHolds(image, tree_, scratch_, 0, {"xorriso"});
}

// A drive of such a set that fails is named, as it would be in a set of drives alone.
TEST_F(MultiRecorderBurn, ADriveThatFailsBesideTheImageRecorderIsNamed) {
  const JobEvents::End end =
      BurnToTheImageRecorderAndD(scratch_ / "set.iso", "[faults]\nwrite_error = 600\n");
  EXPECT_EQ(end.burnDone, TextOf(VX_WRITE_ERROR) + u" (D:)");
  EXPECT_EQ(ErrorDeviceName(), u"D:");
}

// A test write of such a set tests the drive with the data: a drive whose disc goes during
// the writes fails it, and the image file is not written.
TEST_F(MultiRecorderBurn, ATestWriteBesideTheImageRecorderReachesTheDrive) {
  const fs::path image = scratch_ / "test.iso";
  const JobEvents::End end =
      BurnToTheImageRecorderAndD(image, "[faults]\nremoved_after_writes = 3\n",
                                 [](PravikProjectOptions& o) { o.TestBurn = 1; });
  EXPECT_NE(end.burnDone, u"");
  EXPECT_FALSE(fs::exists(image) && fs::file_size(image) > 0);
}

// The post-burn steps reach every recorder as well: each disc gets the anchors of the new UDF
// image at its end, written once the data had reached every recorder.
TEST_F(MultiRecorderBurn, AnOverwritableDiscGetsItsAnchorsInEveryRecorder) {
  Start("[speed]\noperation_ms = 0\nwrite_delay_ms = 1\n", "dvd+rw", 2);
  Compile(VX_PROJECT_UDF_DVD);
  ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_SPARABLE), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);

  constexpr uint32_t kDiscBlocks = 2295104;  // a DVD+RW formatted whole
  const std::string head = Sectors("a", 0, 2000);
  const std::string tail = Sectors("a", kDiscBlocks - 300, 300);
  const std::string anchor = tail.substr(299 * 2048, 16);
  EXPECT_EQ(anchor[0], 2);  // the anchor volume descriptor pointer's tag
  const uint32_t location = uint8_t(anchor[12]) | uint8_t(anchor[13]) << 8 |
                            uint8_t(anchor[14]) << 16 | uint32_t(uint8_t(anchor[15])) << 24;
  EXPECT_EQ(location, kDiscBlocks - 1);
  EXPECT_TRUE(Sectors("b", 0, 2000) == head);
  EXPECT_TRUE(Sectors("b", kDiscBlocks - 300, 300) == tail);
  for (const char* drive : {"a", "b"}) {
    const fs::path image = fs::path(drives_.path()) / drive / "user.img";
    EXPECT_EQ(std::system(("udfinfo '" + image.string() + "' >/dev/null 2>&1").c_str()), 0)
        << drive;
  }
}

}  // namespace
