// A data compilation of awkward names and contents, added, laid out and burned through the C
// interface alone: into an image file through the image recorder "#", and onto every writable
// simulated medium, track-at-once and (on CD) session-at-once; rewritable ones are erased and
// burned again. What independent readers extract from the image, or from the sectors that the
// simulated drive recorded, must be the tree. And an ISO image burned onto a disc is on the
// disc as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class Burning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("compilation"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // The engine over drives of these discs; "#" too with `imageRecorder`.
  void StartEngine(std::initializer_list<const char*> discs, bool imageRecorder = false) {
    Start(discs, imageRecorder);
    events_.Register();
  }

  // A new data compilation of the host folder's contents, written `method`.
  void Compile(const fs::path& folder, int32_t method = VX_WRITE_METHOD_TAO) {
    ASSERT_EQ(CompileFolder(folder,
                            [&](PravikProjectOptions& o) {
                              o.WriteMethod = method;
                              std::memcpy(o.VolumeLabel, u"Awkward", 8 * sizeof(vx_char));
                            }),
              VX_OK);
  }

  // Burns and waits for the job's end, which must be a success.
  void BurnAndWait(VxResult (*burn)() = &Burn) {
    ASSERT_EQ(burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
    EXPECT_EQ(end.burnDone, u"");
  }

  fs::path DriveFolder(const char* name) const { return fs::path(drives_.path()) / name; }

  JobEvents events_;
  fs::path scratch_;
};

TEST_F(Burning, AnImageFileThroughTheImageRecorderHoldsTheTree) {
  StartEngine({}, true);
  const Tree tree = AwkwardTree();
  WriteTree(scratch_ / "tree", tree);
  const fs::path image = scratch_ / "awkward.iso";
  ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
  Compile(scratch_ / "tree");

  double size = 0;
  ASSERT_EQ(GetImageSize(&size), VX_OK);
  EXPECT_GT(size, 300000.0);
  EXPECT_EQ(std::fmod(size, 2048.0), 0.0);
  ASSERT_EQ(Prepare(), VX_OK);
  BurnAndWait();
  ASSERT_TRUE(fs::exists(image));
  EXPECT_EQ(static_cast<double>(fs::file_size(image)), size);
  ExpectImageHolds(image, CompiledTree(tree), scratch_);
}

// Burn reuses no layout that GetImageSize made for the image recorder: the disc, which holds a
// session already, gets one of its own, at its next writable address, made when the burn finds
// none for it.
TEST_F(Burning, ALayoutForTheImageRecorderIsNotBurnedOntoADisc) {
  // The drives are listed first; the image recorder joins them.
  StartEngine({"dvd+r"});
  ASSERT_EQ(EnableImageDevice(1), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  const Tree first = {{"first.txt", Bytes(5000, 7)}};
  WriteTree(scratch_ / "first", first);
  Compile(scratch_ / "first");
  PravikProjectOptions options = UnchangedOptions();
  options.Finalize = 0;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  BurnAndWait();

  const Tree second = {{"second.txt", Bytes(7000, 8)}};
  WriteTree(scratch_ / "second", second);
  Compile(scratch_ / "second");
  ASSERT_EQ(SetImageFilePath(U16((scratch_ / "size.iso").string()).c_str()), VX_OK);
  double size = 0;
  ASSERT_EQ(GetImageSize(&size), VX_OK);
  BurnAndWait();
  EXPECT_FALSE(fs::exists(scratch_ / "size.iso"));
  TSessionInfo session{};
  ASSERT_EQ(GetSessionInformation(-1, 2, &session), VX_OK);
  EXPECT_GT(int32_t{session.StartLBA}, 0);
  ExpectImageHolds(DriveFolder("a") / "user.img", first, scratch_);
  ExpectImageHolds(DriveFolder("a") / "user.img", second, scratch_,
                   static_cast<uint32_t>(int32_t{session.StartLBA}));
}

// A CD that holds a session takes the next one session-at-once, from its next writable
// address, with the next track number.
TEST_F(Burning, ASecondSessionGoesOntoACDSessionAtOnce) {
  StartEngine({"cd-r"});
  const Tree first = {{"first.txt", Bytes(5000, 7)}};
  const Tree second = {{"second.txt", Bytes(9000, 8)}};
  WriteTree(scratch_ / "first", first);
  WriteTree(scratch_ / "second", second);
  ASSERT_EQ(CompileFolder(scratch_ / "first", [](PravikProjectOptions& o) { o.Finalize = 0; }),
            VX_OK);
  BurnAndWait();
  Compile(scratch_ / "second", VX_WRITE_METHOD_DAO);
  BurnAndWait();
  TSessionInfo session{};
  ASSERT_EQ(GetSessionInformation(-1, 2, &session), VX_OK);
  ExpectImageHolds(DriveFolder("a") / "user.img", first, scratch_);
  ExpectImageHolds(DriveFolder("a") / "user.img", second, scratch_,
                   static_cast<uint32_t>(int32_t{session.StartLBA}));
}

struct Medium {
  const char* type;
  int32_t method;
  bool rewritable;
};

void PrintTo(const Medium& medium, std::ostream* os) { *os << medium.type; }

std::string MediumName(const ::testing::TestParamInfo<Medium>& info) {
  std::string name = info.param.type;
  for (char& c : name) {
    if (c == '-') c = '_';
    if (c == '+') c = 'P';
  }
  static constexpr const char* kMethods[] = {"_TAO", "_SAO", "_RAW96"};
  return name + kMethods[info.param.method];
}

class BurningOnMedium : public simdrives::WithDrives<::testing::TestWithParam<Medium>> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("medium"); }
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Medium>>::TearDown();
    fs::remove_all(scratch_);
  }
  fs::path scratch_;
};

TEST_P(BurningOnMedium, TheDiscHoldsTheTreeAndARewritableOneIsErasedAndBurnedAgain) {
  const Medium medium = GetParam();
  Start({medium.type});
  JobEvents events;
  events.Register();
  const fs::path userImage = fs::path(drives_.path()) / "a" / "user.img";

  const auto compile = [&](const fs::path& folder) {
    ASSERT_EQ(
        CompileFolder(folder, [&](PravikProjectOptions& o) { o.WriteMethod = medium.method; }),
        VX_OK);
  };
  const auto burn = [&] {
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events.WaitForJobDone();
    EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
    EXPECT_EQ(end.burnDone, u"");
  };

  const Tree tree = AwkwardTree();
  WriteTree(scratch_ / "first", tree);
  compile(scratch_ / "first");
  burn();
  ExpectImageHolds(userImage, CompiledTree(tree), scratch_);
  if (!medium.rewritable) return;

  ASSERT_EQ(Erase(1, 0), VX_OK);
  const JobEvents::End erased = events.WaitForJobDone();
  EXPECT_EQ(erased.order, (std::vector<std::string>{"EraseDone", "BurnDone", "JobDone"}));
  EXPECT_EQ(erased.eraseDone, u"");
  EXPECT_EQ(erased.burnDone, u"");
  // A blanked disc is empty; one written in place keeps its format and is overwritten.
  if (const std::string type = medium.type; type == "cd-rw" || type == "dvd-rw") {
    TMediumInfoData info{};
    ASSERT_EQ(GetMediumInformation(-1, &info), VX_OK);
    EXPECT_EQ(uint32_t{info.MediumStatus}, static_cast<uint32_t>(VX_MEDIUM_STATUS_EMPTY));
  }

  const Tree second = {{"after erasing/second.txt", Bytes(9000, 99)},
                       {"after erasing", std::nullopt},
                       {"top.bin", Bytes(1, 98)}};
  WriteTree(scratch_ / "second", second);
  compile(scratch_ / "second");
  burn();
  ExpectImageHolds(userImage, second, scratch_);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWritableMedium, BurningOnMedium,
    ::testing::Values(
        Medium{"cd-r", VX_WRITE_METHOD_TAO, false}, Medium{"cd-r", VX_WRITE_METHOD_DAO, false},
        Medium{"cd-rw", VX_WRITE_METHOD_TAO, true}, Medium{"cd-rw", VX_WRITE_METHOD_DAO, true},
        Medium{"cd-r", VX_WRITE_METHOD_DAO96, false}, Medium{"cd-rw", VX_WRITE_METHOD_DAO96, true},
        Medium{"dvd-r", VX_WRITE_METHOD_TAO, false}, Medium{"dvd-rw", VX_WRITE_METHOD_TAO, true},
        Medium{"dvd+r", VX_WRITE_METHOD_TAO, false}, Medium{"dvd+r-dl", VX_WRITE_METHOD_TAO, false},
        Medium{"dvd+rw", VX_WRITE_METHOD_TAO, true}, Medium{"dvd-ram", VX_WRITE_METHOD_TAO, true},
        Medium{"bd-r", VX_WRITE_METHOD_TAO, false}, Medium{"bd-re", VX_WRITE_METHOD_TAO, true}),
    MediumName);

// An ISO image burned onto a disc is there sector for sector; the disc reads back its tree.
TEST_F(Burning, AnImageFileBurnedOntoADiscIsTheDisc) {
  StartEngine({"dvd+r", "cd-r"});
  const Tree tree = {
      {"docs/read me.txt", Bytes(3000, 5)}, {"docs", std::nullopt}, {"data.bin", Bytes(100000, 6)}};
  WriteTree(scratch_ / "tree", tree);
  const fs::path image = scratch_ / "made elsewhere.iso";
  const std::string command = "genisoimage -quiet -J -o '" + image.string() + "' '" +
                              (scratch_ / "tree").string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(image, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});

  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  for (const char* drive : {"D:", "E:"}) {
    SCOPED_TRACE(drive);
    const std::u16string name = U16(drive);
    const auto burn = [&] {
      return drive[0] == 'D' ? BurnISO(U16(image.string()).c_str(), &options)
                             : DABurnISOImage(name.c_str(), U16(image.string()).c_str(), &options);
    };
    ASSERT_EQ(burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
    EXPECT_EQ(end.burnDone, u"");
    const fs::path userImage = DriveFolder(drive[0] == 'D' ? "a" : "b") / "user.img";
    std::ifstream disc(userImage, std::ios::binary);
    std::string recorded(bytes.size(), '\0');
    disc.read(recorded.data(), static_cast<std::streamsize>(recorded.size()));
    EXPECT_TRUE(recorded == bytes);
    ExpectImageHolds(userImage, tree, scratch_);
    // The disc is used now: an image goes only onto an empty one.
    EXPECT_EQ(burn(), VX_DISC_NOT_WRITABLE);
  }
}

}  // namespace
