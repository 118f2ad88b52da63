// UDF and bridge sessions continued through the C interface, as a caller does it: the disc's
// last session is imported when the compilation is made, files are added and the whole is
// burned. The next session shows the files of both, to udfinfo, to 7-Zip or xorriso and to our
// own reader; a continuation that the disc cannot take is refused with its code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

struct Continuation {
  const char* type;
  int32_t project;
  int32_t revision;
  int32_t partition;
  bool inPlace;  // the medium is written anywhere: one session grows where it is
};

std::string ContinuationName(const ::testing::TestParamInfo<Continuation>& info) {
  return UDFCaseName(info.param.project, info.param.type, info.param.revision,
                     info.param.partition);
}

// Where udfinfo finds the volume of the last session: at the disc's start where it was written
// in place, else at the start of the second session.
uint32_t LastVolumeStart(bool inPlace) {
  if (inPlace) return 0;
  TSessionInfo info{};
  EXPECT_EQ(GetSessionInformation(-1, 2, &info), VX_OK);
  const auto start = static_cast<uint32_t>(int32_t{info.StartLBA});
  EXPECT_NE(start, 0u);
  return start;
}

// What udfinfo says of the volume at `start` of the recorded `userImage`, and its exit status.
std::string Udfinfo(const fs::path& userImage, uint32_t start, int& status) {
  return CommandOutput(
      "udfinfo --startblock=" + std::to_string(start) + " '" + userImage.string() + "'", status);
}

class ContinuedUDF : public simdrives::WithDrives<::testing::TestWithParam<Continuation>> {
 protected:
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Continuation>>::TearDown();
    fs::remove_all(scratch_);
  }

  // A compilation of the folder that continues the disc's last session (`session` 0) or
  // starts a new disc (-1), burned without closing the disc.
  void CompileAndBurn(int32_t session, const fs::path& folder) {
    const Continuation& param = GetParam();
    ASSERT_EQ(CreateProject(param.project, session), VX_OK);
    ASSERT_EQ(SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"Continued"), VX_OK);
    ASSERT_EQ(SetUDFKind(param.revision, param.partition), VX_OK);
    BurnFolder(folder, events_);
  }

  JobEvents events_;
  fs::path scratch_ = ScratchFolder("continued-udf");
};

TEST_P(ContinuedUDF, TheNextSessionShowsTheFilesOfBoth) {
  const Continuation& param = GetParam();
  Start({param.type});
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  const Tree first = {{"first.txt", Bytes(5000, 7)},
                      {"docs", std::nullopt},
                      {"docs/kept.txt", Bytes(3000, 9)},
                      {"empty.bin", Bytes(0, 1)}};
  const Tree second = {
      {"second.txt", Bytes(90000, 8)}, {"docs", std::nullopt}, {"docs/added.txt", Bytes(100, 10)}};
  WriteTree(scratch_ / "first", first);
  WriteTree(scratch_ / "second", second);
  CompileAndBurn(-1, scratch_ / "first");
  CompileAndBurn(0, scratch_ / "second");
  Tree both = first;
  both.merge(Tree(second));

  // Our reader, through the C interface.
  ExpectLastSessionImports(both, scratch_ / "imported", events_, VX_SESSION_FS_UDF);

  // udfinfo reads the volume of the last session. On a disc written in place the partition
  // that grows from the first session's start holds none of the volume structures, which lie
  // at the first session's places (on a disc written once, udfinfo remarks on the later
  // sessions' structures inside the partition, which the allocator keeps from files).
  const uint32_t start = LastVolumeStart(param.inPlace);
  const fs::path userImage = fs::path(drives_.path()) / "a" / "user.img";
  int status = 0;
  const std::string info = Udfinfo(userImage, start, status);
  EXPECT_EQ(status, 0) << info;
  for (const char* line : {"label=Continued\n", "numfiles=5\n", "numdirs=2\n"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << info;
  }
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  if (param.inPlace) {
    EXPECT_EQ(info.find("overlaps"), std::string::npos) << info;
  }

  // 7-Zip reads a physical partition from the disc's start: the whole tree where the session
  // grew in place, the first session, whole, on a write-once disc. xorriso reads the bridge's
  // ISO 9660 side of the last session.
  if (param.partition == VX_UDF_PHYSICAL && param.revision < VX_UDF_250) {
    ExpectImageHolds(userImage, param.inPlace ? both : first, scratch_, 0, {"7zz"});
  }
  if (param.project == VX_PROJECT_ISO_UDF) {
    ExpectImageHolds(userImage, both, scratch_, start, {"xorriso"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Media, ContinuedUDF,
    ::testing::Values(
        Continuation{"cd-r", VX_PROJECT_UDF_DVD, VX_UDF_150, VX_UDF_VIRTUAL, false},
        Continuation{"cd-r", VX_PROJECT_UDF_DVD, VX_UDF_102, VX_UDF_PHYSICAL, false},
        Continuation{"cd-r", VX_PROJECT_ISO_UDF, VX_UDF_102, VX_UDF_PHYSICAL, false},
        Continuation{"dvd+r", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, false},
        Continuation{"dvd+r", VX_PROJECT_UDF_DVD, VX_UDF_250, VX_UDF_PHYSICAL, false},
        Continuation{"dvd+r", VX_PROJECT_ISO_UDF, VX_UDF_201, VX_UDF_PHYSICAL, false},
        Continuation{"dvd+rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_SPARABLE, true},
        Continuation{"dvd+rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, true},
        Continuation{"dvd+rw", VX_PROJECT_ISO_UDF, VX_UDF_201, VX_UDF_PHYSICAL, true},
        Continuation{"dvd-rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, true},
        Continuation{"dvd-rw", VX_PROJECT_ISO_UDF, VX_UDF_201, VX_UDF_PHYSICAL, true},
        Continuation{"dvd-ram", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, true},
        Continuation{"dvd-ram", VX_PROJECT_ISO_UDF, VX_UDF_260, VX_UDF_PHYSICAL, true},
        Continuation{"bd-re", VX_PROJECT_UDF_DVD, VX_UDF_250, VX_UDF_PHYSICAL, true},
        Continuation{"bd-re", VX_PROJECT_ISO_UDF, VX_UDF_201, VX_UDF_PHYSICAL, true}),
    ContinuationName);

// A new volume burned onto a disc that holds one already (without continuing its session):
// its partition holds none of its own volume structures, so that udfinfo takes it without a
// remark, on a disc written in place as after the earlier sessions of a write-once disc.
TEST(NewUDFVolumeOnAUsedDisc, PassesUdfinfoWithoutARemark) {
  const Continuation cases[] = {
      {"dvd+rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, true},
      {"bd-re", VX_PROJECT_UDF_DVD, VX_UDF_250, VX_UDF_PHYSICAL, true},
      {"dvd-ram", VX_PROJECT_ISO_UDF, VX_UDF_201, VX_UDF_PHYSICAL, true},
      {"dvd+rw", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_SPARABLE, true},
      {"dvd+r", VX_PROJECT_UDF_DVD, VX_UDF_201, VX_UDF_PHYSICAL, false},
  };
  const fs::path scratch = ScratchFolder("new-udf-volume");
  WriteTree(scratch / "first", {{"first.txt", Bytes(5000, 7)}, {"more.bin", Bytes(70000, 3)}});
  WriteTree(scratch / "second", {{"second.txt", Bytes(90000, 8)}});
  for (const Continuation& c : cases) {
    SCOPED_TRACE(UDFCaseName(c.project, c.type, c.revision, c.partition));
    simdrives::SimulatedDrives drives;
    drives.AddDisc("a", c.type);
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    JobEvents events;
    events.Register();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
    ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
    for (const char* folder : {"first", "second"}) {
      ASSERT_EQ(CreateProject(c.project, -1), VX_OK);
      ASSERT_EQ(SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"Second"), VX_OK);
      ASSERT_EQ(SetUDFKind(c.revision, c.partition), VX_OK);
      BurnFolder(scratch / folder, events);
    }
    const uint32_t start = LastVolumeStart(c.inPlace);
    DeInitialize();
    int status = 0;
    const std::string info = Udfinfo(fs::path(drives.path()) / "a" / "user.img", start, status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("numfiles=1\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  }
  fs::remove_all(scratch);
}

// What cannot go on, and its code: the kind of file system changes, the partition of the disc
// is not the one asked for, or a write-once partition is asked of a rewritable disc.
TEST(ContinuedUDFRefused, WithTheCodeOfWhatCannotGoOn) {
  simdrives::SimulatedDrives drives;
  drives.AddDisc("a", "dvd+rw");
  drives.AddDisc("b", "bd-re");
  drives.AddDisc("c", "dvd-ram");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  JobEvents events;
  events.Register();
  const fs::path scratch = ScratchFolder("continued-udf-refused");
  WriteTree(scratch / "tree", {{"a.txt", Bytes(100, 1)}});
  const auto burnFirst = [&](const vx_char* drive, int32_t project) {
    ASSERT_EQ(SetBurnDevice(drive), VX_OK);
    ASSERT_EQ(CreateProject(project, -1), VX_OK);
    ASSERT_EQ(SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"Continued"), VX_OK);
    ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_PHYSICAL), VX_OK);
    BurnFolder(scratch / "tree", events);
  };
  burnFirst(u"D:", VX_PROJECT_UDF_DVD);
  burnFirst(u"E:", VX_PROJECT_ISO_UDF);

  // The file system of the session does not change, and a failed creation keeps the
  // compilation in place.
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(CreateProject(VX_PROJECT_UDF_DVD, 0), VX_OK);
  EXPECT_EQ(CreateProject(VX_PROJECT_ISO_UDF, 0), VX_INCOMPATIBLE_SESSION);
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, 0), VX_INCOMPATIBLE_SESSION);
  int32_t type = -1;
  ASSERT_EQ(GetProjectType(&type), VX_OK);
  EXPECT_EQ(type, VX_PROJECT_UDF_DVD);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(CreateProject(VX_PROJECT_UDF_DVD, 0), VX_INCOMPATIBLE_SESSION);
  ASSERT_EQ(CreateProject(VX_PROJECT_ISO_UDF, 0), VX_OK);

  // A physical partition goes on as one: neither sparable nor 2.50 and later, whose metadata
  // partition the first session lacks; the options stay as they were.
  ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_PHYSICAL), VX_OK);
  EXPECT_EQ(SetUDFKind(VX_UDF_250, VX_UDF_PHYSICAL), VX_NOT_ALLOWED);
  EXPECT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_SPARABLE), VX_NOT_ALLOWED);
  TUDFOptionsExData udf{};
  udf.Size = sizeof udf;
  udf.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE;
  ASSERT_EQ(GetUDFOptionsEx(&udf), VX_OK);
  EXPECT_EQ(udf.Version, VX_UDF_201);
  EXPECT_EQ(udf.PartitionType, VX_UDF_PHYSICAL);

  // A virtual partition is for discs written once; the burn of one onto a rewritable disc is
  // refused before anything is written, whether the disc is continued or blank.
  ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_VIRTUAL), VX_OK);
  ASSERT_EQ(AddFolder(scratch / "tree"), VX_OK);
  EXPECT_EQ(Burn(), VX_INCOMPATIBLE_SESSION);
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(CreateProject(VX_PROJECT_UDF_DVD, 0), VX_OK);
  ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_VIRTUAL), VX_OK);
  EXPECT_EQ(Burn(), VX_INCOMPATIBLE_SESSION);
  ASSERT_EQ(SetBurnDevice(u"F:"), VX_OK);
  ASSERT_EQ(CreateProject(VX_PROJECT_UDF_DVD, 0), VX_OK);
  ASSERT_EQ(SetUDFKind(VX_UDF_150, VX_UDF_VIRTUAL), VX_OK);
  ASSERT_EQ(AddFolder(scratch / "tree"), VX_OK);
  EXPECT_EQ(Burn(), VX_INCOMPATIBLE_SESSION);
  DeInitialize();
  fs::remove_all(scratch);
}

}  // namespace
