// UDF and ISO/UDF compilations made through the C interface alone: every UDF revision and
// partition kind burned into an image file through the image recorder, the bridge disc read
// as ISO 9660 and as UDF, and UDF sessions on simulated discs, track-at-once and on a CD
// session-at-once, and verified after the burn. udfinfo checks every image; 7-Zip and xorriso
// extract what they know.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class UDFBurning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("udf"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  void Compile(int32_t type, int32_t revision, int32_t partition,
               int32_t method = VX_WRITE_METHOD_TAO) {
    ASSERT_EQ(CompileFolder(
                  scratch_ / "tree",
                  [&](PravikProjectOptions& o) {
                    o.WriteMethod = method;
                    std::memcpy(o.VolumeLabel, u"Awkward", 8 * sizeof(vx_char));
                  },
                  type),
              VX_OK);
    ASSERT_EQ(SetUDFKind(revision, partition), VX_OK);
  }

  void BurnAndWait() {
    ASSERT_EQ(Prepare(), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
    EXPECT_EQ(end.burnDone, u"");
  }

  // udfinfo reads the volume; its remarks are none but the virtual partition's overlap with
  // the anchor before its last sector.
  static void ExpectUdfinfoReads(const fs::path& image, const std::string& label = "Awkward") {
    int status = -1;
    const std::string out = CommandOutput("udfinfo '" + image.string() + "'", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("label=" + label + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  }

  JobEvents events_;
  fs::path scratch_;
};

TEST_F(UDFBurning, EveryRevisionAndPartitionKindIntoAnImageFile) {
  Start({}, true);
  events_.Register();
  const Tree tree = AwkwardTree();
  WriteTree(scratch_ / "tree", tree);
  struct Kind {
    int32_t revision;
    int32_t partition;
  };
  for (const Kind kind : {Kind{VX_UDF_102, VX_UDF_PHYSICAL}, Kind{VX_UDF_150, VX_UDF_VIRTUAL},
                          Kind{VX_UDF_150, VX_UDF_SPARABLE}, Kind{VX_UDF_201, VX_UDF_PHYSICAL},
                          Kind{VX_UDF_201, VX_UDF_VIRTUAL}, Kind{VX_UDF_250, VX_UDF_PHYSICAL},
                          Kind{VX_UDF_260, VX_UDF_SPARABLE}}) {
    SCOPED_TRACE(std::to_string(kind.revision) + "/" + std::to_string(kind.partition));
    const fs::path image = scratch_ / "awkward.udf";
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    Compile(VX_PROJECT_UDF_DVD, kind.revision, kind.partition);
    double size = 0;
    ASSERT_EQ(GetImageSize(&size), VX_OK);
    BurnAndWait();
    EXPECT_EQ(static_cast<double>(fs::file_size(image)), size);
    ExpectUdfinfoReads(image);
    // 7-Zip reads physical partitions; it takes a metadata partition's session to end early.
    if (kind.partition == VX_UDF_PHYSICAL && kind.revision < VX_UDF_250) {
      ExpectImageHolds(image, CompiledTree(tree), scratch_, 0, {"7zz"});
    }
    fs::remove(image);
  }
}

TEST_F(UDFBurning, ABridgeDiscReadsAsISO9660AndAsUDF) {
  Start({}, true);
  events_.Register();
  const Tree tree = AwkwardTree();
  WriteTree(scratch_ / "tree", tree);
  for (const int32_t revision : {VX_UDF_102, VX_UDF_201, VX_UDF_260}) {
    SCOPED_TRACE(revision);
    const fs::path image = scratch_ / "bridge.iso";
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    Compile(VX_PROJECT_ISO_UDF, revision, VX_UDF_PHYSICAL);
    BurnAndWait();
    ExpectUdfinfoReads(image);
    ExpectImageHolds(image, CompiledTree(tree), scratch_, 0,
                     revision < VX_UDF_250 ? std::initializer_list<const char*>{"xorriso", "7zz"}
                                           : std::initializer_list<const char*>{"xorriso"});
    fs::remove(image);
  }
}

TEST_F(UDFBurning, AnEmptyBridgeDiscIsLaidOut) {
  Start({}, true);
  events_.Register();
  fs::create_directories(scratch_ / "tree");
  const fs::path image = scratch_ / "empty.iso";
  ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
  ASSERT_EQ(CreateProject(VX_PROJECT_ISO_UDF, -1), VX_OK);
  BurnAndWait();
  ExpectUdfinfoReads(image, "New");
  ASSERT_EQ(SetImageFilePath(U16((scratch_ / "none.udf").string()).c_str()), VX_OK);
  ASSERT_EQ(CreateProject(VX_PROJECT_UDF_DVD, -1), VX_OK);
  EXPECT_EQ(Prepare(), VX_NOT_ALLOWED);
}

// An AVCHD disc on a DVD, set up as the media disc tool sets one up: UDF 2.50 that udfinfo
// reads without a remark, the files of \BDMV recorded before the others.
TEST_F(UDFBurning, AnAvchdDiscOnADvdIsUDF250InThePlayersOrder) {
  Start({"dvd-r"});
  events_.Register();
  const Tree tree = {{"ALBUM", std::nullopt},       {"ALBUM/cover.jpg", Bytes(3000, 7)},
                     {"BDMV", std::nullopt},        {"BDMV/index.bdmv", Bytes(2048, 8)},
                     {"BDMV/STREAM", std::nullopt}, {"BDMV/STREAM/00000.m2ts", Bytes(70000, 9)}};
  WriteTree(scratch_ / "tree", tree);
  ASSERT_EQ(CompileFolder(scratch_ / "tree", {}, VX_PROJECT_UDF_DVD), VX_OK);
  TUDFOptionsExData udf{};
  udf.Size = sizeof udf;
  udf.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_IS_AVCHD_DISC;
  udf.Version = VX_UDF_250;
  udf.IsAvchdDisc = 1;
  ASSERT_EQ(SetUDFOptionsEx(&udf), VX_OK);
  BurnAndWait();
  const fs::path userImage = fs::path(drives_.path()) / "a" / "user.img";
  int status = -1;
  const std::string out = CommandOutput("udfinfo '" + userImage.string() + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("udfrev=2.50\n"), std::string::npos) << out;
  // The track ends in a whole ECC block, and its last sector is the second anchor.
  EXPECT_EQ(fs::file_size(userImage) % (16 * 2048), 0u);
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  const std::string disc = FileBytes(userImage);
  const size_t index = disc.find(*tree.at("BDMV/index.bdmv"));
  const size_t stream = disc.find(*tree.at("BDMV/STREAM/00000.m2ts"));
  const size_t cover = disc.find(*tree.at("ALBUM/cover.jpg"));
  ASSERT_NE(cover, std::string::npos);
  EXPECT_LT(index, stream);
  EXPECT_LT(stream, cover);
}

struct Medium {
  const char* type;
  int32_t method;
  int32_t revision;
  int32_t partition;
};

std::string MediumName(const ::testing::TestParamInfo<Medium>& info) {
  std::string name = std::string(info.param.type) + "_" +
                     (info.param.method == VX_WRITE_METHOD_TAO ? "tao" : "dao") + "_" +
                     std::to_string(info.param.revision) + "_" +
                     std::to_string(info.param.partition);
  for (char& c : name) {
    if (c == '-' || c == '+') c = c == '+' ? 'p' : '_';
  }
  return name;
}

class UDFOnMedium : public simdrives::WithDrives<::testing::TestWithParam<Medium>> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("udf-medium"); }
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Medium>>::TearDown();
    fs::remove_all(scratch_);
  }
  fs::path scratch_;
};

// The sectors the simulated drive recorded hold the tree.
TEST_P(UDFOnMedium, TheDiscHoldsTheTree) {
  const Medium medium = GetParam();
  Start({medium.type});
  JobEvents events;
  events.Register();
  const Tree tree = {{"a.txt", Bytes(5000, 1)},
                     {"folder", std::nullopt},
                     {"folder/b.bin", Bytes(70000, 2)},
                     {"empty", Bytes(0, 3)}};
  WriteTree(scratch_ / "tree", tree);
  ASSERT_EQ(CompileFolder(
                scratch_ / "tree", [&](PravikProjectOptions& o) { o.WriteMethod = medium.method; },
                VX_PROJECT_UDF_DVD),
            VX_OK);
  ASSERT_EQ(SetUDFKind(medium.revision, medium.partition), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  double size = 0;
  ASSERT_EQ(GetImageSize(&size), VX_OK);
  // A CD track has at least 300 sectors; a session-at-once one two more for the run-out.
  if (std::string(medium.type).starts_with("cd")) {
    EXPECT_GE(size, 300.0 * 2048);
  }
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  const fs::path userImage = fs::path(drives_.path()) / "a" / "user.img";
  const std::string command = "udfinfo '" + userImage.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  if (medium.partition == VX_UDF_PHYSICAL && medium.revision < VX_UDF_250) {
    ExpectImageHolds(userImage, tree, scratch_, 0, {"7zz"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    WritableMedia, UDFOnMedium,
    ::testing::Values(Medium{"cd-r", VX_WRITE_METHOD_TAO, VX_UDF_150, VX_UDF_VIRTUAL},
                      Medium{"cd-r", VX_WRITE_METHOD_DAO, VX_UDF_102, VX_UDF_PHYSICAL},
                      Medium{"dvd+r", VX_WRITE_METHOD_TAO, VX_UDF_201, VX_UDF_PHYSICAL},
                      Medium{"dvd+rw", VX_WRITE_METHOD_TAO, VX_UDF_201, VX_UDF_SPARABLE},
                      Medium{"bd-r", VX_WRITE_METHOD_TAO, VX_UDF_250, VX_UDF_PHYSICAL}),
    MediumName);

// What a UDF or bridge disc verifies after its burn, and under which names.
struct Verified {
  const char* type;
  int32_t project;
  int32_t revision;
  int32_t partition;
  bool joliet;
  std::vector<std::u16string> names;  // on drive D:, in the folder order (case aside)
};

std::string VerifiedName(const ::testing::TestParamInfo<Verified>& info) {
  return UDFCaseName(info.param.project, info.param.type, info.param.revision,
                     info.param.partition);
}

class UDFVerification : public simdrives::WithDrives<::testing::TestWithParam<Verified>> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("udf-verify"); }
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Verified>>::TearDown();
    fs::remove_all(scratch_);
  }
  fs::path scratch_;
};

// VerifyAfterBurn reads every file of a UDF or bridge disc back under the names its readers
// see first; a sector of a file that does not read is exactly one error, of that file.
TEST_P(UDFVerification, EveryFileReadsBack) {
  const Verified& param = GetParam();
  Start({param.type, param.type});
  JobEvents events;
  events.Register();
  const Tree tree = {{"Mixed Case.txt", Bytes(5000, 1)},
                     {"folder", std::nullopt},
                     {"folder/payload.bin", Bytes(200000, 2)},
                     {"empty", Bytes(0, 3)}};
  WriteTree(scratch_ / "tree", tree);
  const auto burn = [&](const vx_char* drive) {
    ASSERT_EQ(CompileFolder(
                  scratch_ / "tree",
                  [&](PravikProjectOptions& o) {
                    o.WriteMethod = VX_WRITE_METHOD_TAO;
                    o.VerifyAfterBurn = 1;
                    if (param.project == VX_PROJECT_ISO_UDF) o.JolietFileSystem = param.joliet;
                  },
                  param.project),
              VX_OK);
    ASSERT_EQ(SetUDFKind(param.revision, param.partition), VX_OK);
    ASSERT_EQ(DABurn(drive), VX_OK);
  };
  burn(u"D:");
  const JobEvents::End end = events.WaitForJobDone();
  EXPECT_EQ(end.order,
            (std::vector<std::string>{"BurnDone", "StartVerify", "VerifyDone", "JobDone"}));
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0) << ::testing::PrintToString(end.verifyErrors);
  EXPECT_EQ(end.verifyFiles, param.names);

  // The other disc gets the same layout; one sector of the payload does not read there.
  const std::string recorded = FileBytes(fs::path(drives_.path()) / "a" / "user.img", 64 << 20);
  const size_t at = recorded.find(tree.at("folder/payload.bin")->substr(0, 4096));
  ASSERT_NE(at, std::string::npos);
  std::ofstream(fs::path(drives_.path()) / "b" / "drive.ini", std::ios::app)
      << "[faults]\nunreadable = " << at / 2048 + 10 << "\n";
  burn(u"E:");
  const JobEvents::End spoilt = events.WaitForJobDone();
  EXPECT_EQ(spoilt.burnDone, u"");
  EXPECT_EQ(spoilt.verifyErrorCount, 1);
  std::u16string payload = param.names[2];
  payload[0] = u'E';
  EXPECT_EQ(spoilt.verifyErrors,
            std::vector<std::u16string>{payload + u": " + TextOf(VX_BURNED_FILE_DIFFERS)});
}

const std::vector<std::u16string> kUDFNames = {u"D:\\empty", u"D:\\Mixed Case.txt",
                                               u"D:\\folder\\payload.bin"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, UDFVerification,
    ::testing::Values(
        Verified{"dvd+r", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, false, kUDFNames},
        Verified{"cd-r", VX_PROJECT_UDF_DVD, VX_UDF_150, VX_UDF_VIRTUAL, false, kUDFNames},
        Verified{"dvd+rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_SPARABLE, false, kUDFNames},
        Verified{"bd-r", VX_PROJECT_UDF_DVD, VX_UDF_250, VX_UDF_PHYSICAL, false, kUDFNames},
        Verified{"dvd+r", VX_PROJECT_ISO_UDF, VX_UDF_102, VX_UDF_PHYSICAL, true, kUDFNames},
        Verified{"dvd+rw",
                 VX_PROJECT_ISO_UDF,
                 VX_UDF_260,
                 VX_UDF_SPARABLE,
                 true,
                 {u"D:\\empty", u"D:\\Mixed Case.txt", u"D:\\folder\\payload.bin"}},
        Verified{"dvd+r",
                 VX_PROJECT_ISO_UDF,
                 VX_UDF_250,
                 VX_UDF_PHYSICAL,
                 false,
                 {u"D:\\EMPTY", u"D:\\MIXED_CA.TXT", u"D:\\FOLDER\\PAYLOAD.BIN"}}),
    VerifiedName);

}  // namespace
