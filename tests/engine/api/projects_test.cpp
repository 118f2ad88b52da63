// Projects through the C interface: the current project, its options and options file, and the
// file-system option records.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "simulated_drives.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

// The file-system records cross the library boundary: every field at its place.
static_assert(offsetof(TISOInfoExData, ApplicationIdentifier) == 72);
// Each offset is the previous one plus the size of the field before it, for example 72 + 256 = 328
// here and 328 + 72 = 400 next. A field added, resized or moved shifts what follows and stops the
// build.
static_assert(offsetof(TISOInfoExData, BiblioIdentifier) == 328);
static_assert(offsetof(TISOInfoExData, CopyrightFileIdentifier) == 400);
static_assert(offsetof(TISOInfoExData, DataPreparerIdentifier) == 472);
static_assert(offsetof(TISOInfoExData, PublisherIdentifier) == 728);
static_assert(offsetof(TISOInfoExData, SetIdentifier) == 984);
static_assert(offsetof(TISOInfoExData, SystemIdentifier) == 1240);
static_assert(offsetof(TISOInfoExData, AddSuffix) == 1302);
// The one-byte flag at 1302 is followed directly by a four-byte number at 1303, with no padding to
// align it. The record must stay packed for these offsets to hold.
static_assert(offsetof(TISOInfoExData, Level) == 1303);
static_assert(offsetof(TISOInfoExData, AllowManyDirectories) == 1307);
static_assert(offsetof(TISOInfoExData, AllowLowercaseNames) == 1308);
static_assert(offsetof(TISOInfoExData, AllowLongISO9660Names) == 1309);
static_assert(offsetof(TISOInfoExData, AllowLongJolietNames) == 1310);
// From here a one-byte flag and an 18-byte time alternate: 1311 and 1312, then 1312 + 18 = 1330
// for the next flag, and so on up to 1369.
static_assert(offsetof(TISOInfoExData, UseCreationDateTime) == 1311);
static_assert(offsetof(TISOInfoExData, CreationDateTime) == 1312);
static_assert(offsetof(TISOInfoExData, UseModificationDateTime) == 1330);
static_assert(offsetof(TISOInfoExData, ModificationDateTime) == 1331);
static_assert(offsetof(TISOInfoExData, UseExpirationDateTime) == 1349);
static_assert(offsetof(TISOInfoExData, ExpirationDateTime) == 1350);
static_assert(offsetof(TISOInfoExData, UseEffectiveDateTime) == 1368);
static_assert(offsetof(TISOInfoExData, EffectiveDateTime) == 1369);
static_assert(offsetof(TUDFOptionsData, PartitionType) == 4);
static_assert(offsetof(TUDFOptionsData, WriteFileStreams) == 8);
static_assert(offsetof(TUDFOptionsData, IsAvchdDisc) == 9);
// Eight more bytes come first in this record than in the plain one, so the fields they share lie 8
// further on: the partition type at 12 instead of 4, the two flags at 16 and 17 instead of 8 and
// 9.
static_assert(offsetof(TUDFOptionsExData, Mask) == 4);
static_assert(offsetof(TUDFOptionsExData, Version) == 8);
static_assert(offsetof(TUDFOptionsExData, PartitionType) == 12);
static_assert(offsetof(TUDFOptionsExData, WriteFileStreams) == 16);
static_assert(offsetof(TUDFOptionsExData, IsAvchdDisc) == 17);
static_assert(offsetof(TUDFOptionsExData, ImplementationID) == 18);
// One byte at 48, then four-byte numbers from the odd offset 49 on, again without padding.
static_assert(offsetof(TBootInfoExData, BootIndicator) == 48);
static_assert(offsetof(TBootInfoExData, LoadSegment) == 49);
static_assert(offsetof(TBootInfoExData, PlatformID) == 53);
static_assert(offsetof(TBootInfoExData, Emulation) == 57);
static_assert(offsetof(TBootInfoExData, SectorCount) == 61);
static_assert(offsetof(TBootInfoExData, Reserved) == 65);
static_assert(offsetof(TCompressEncryptData, CompressionLevel) == 1);
static_assert(offsetof(TCompressEncryptData, Encryption) == 5);
// The password pointer lies at 6, where a pointer is not aligned, so code should copy it out
// before passing it on by reference.
static_assert(offsetof(TCompressEncryptData, Password) == 6);
static_assert(offsetof(TDVDVideoOptionsData, ForceUppercase) == 1);

int32_t ProjectType() {
  // Starts at -2 because -1 is a real answer: it is what the call gives when there is no project.
  int32_t type = -2;
  EXPECT_EQ(GetProjectType(&type), VX_OK);
  return type;
}

// For tests with a project in place; without one GetOptions refuses and the check here fails.
PravikProjectOptions Options() {
  PravikProjectOptions o;
  EXPECT_EQ(GetOptions(&o), VX_OK);
  return o;
}

// Gives each test a folder named after it, so that tests running side by side do not share files.
// The engine is not started here: a test calls Start when it wants one, which lets the first test
// look at the exports without it.
class Projects : public simdrives::WithDrives<> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("api-projects-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by a run that was cut short must not reach this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The base class goes first, so the folder is still there while it shuts down.
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(dir_);
  }
  std::u16string Path(const std::string& name) const { return (dir_ / name).u16string(); }

  fs::path dir_;
};

TEST_F(Projects, ExportsAnswerNotAllowedWithoutEngine) {
  int32_t type;
  PravikProjectOptions o{};
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_NOT_ALLOWED);
  EXPECT_EQ(DeleteProject(), VX_NOT_ALLOWED);
  EXPECT_EQ(GetProjectType(&type), VX_NOT_ALLOWED);
  EXPECT_EQ(GetOptions(&o), VX_NOT_ALLOWED);
  EXPECT_EQ(SetOptions(&o), VX_NOT_ALLOWED);
  EXPECT_EQ(ClearAll(), VX_NOT_ALLOWED);
  // The null record is not what is reported: the missing engine is answered ahead of the argument.
  EXPECT_EQ(GetISOInfoEx(nullptr), VX_NOT_ALLOWED);
}

TEST_F(Projects, InitializeMakesADataProjectAndAFailedCreateKeepsIt) {
  Start({});
  EXPECT_EQ(ProjectType(), VX_PROJECT_DATA);
  EXPECT_EQ(GetProjectType(nullptr), VX_BAD_PARAMETER);
  PravikProjectOptions o = Options();
  EXPECT_EQ(std::u16string(o.VolumeLabel), u"New");

  struct Case {
    int32_t type, session, result;
  };
  // The accepted case has to stay last: it replaces the project labelled "Old", which the refused
  // cases before it must find untouched.
  const std::vector<Case> cases = {
      {VX_PROJECT_NONE, -1, VX_BAD_PARAMETER},
      {-3, -1, VX_BAD_PARAMETER},
      // A session to continue, but no burn device to read it from.
      {VX_PROJECT_DATA, 0, VX_DEVICE_BUSY},
      {VX_PROJECT_DATA, -1, VX_OK},
  };
  // The old project stays until a new one is made whole: its label shows which is current.
  o = Options();
  // Four units: three letters and the ending zero.
  std::memcpy(o.VolumeLabel, u"Old", 4 * sizeof(vx_char));
  ASSERT_EQ(SetOptions(&o), VX_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.session));
    EXPECT_EQ(CreateProject(c.type, c.session), c.result);
    EXPECT_EQ(ProjectType(), VX_PROJECT_DATA);
    EXPECT_EQ(std::u16string(Options().VolumeLabel), c.result == VX_OK ? u"New" : u"Old");
  }

  ASSERT_EQ(DeleteProject(), VX_OK);
  // Asking for the type still succeeds without a project and gives -1, while the calls that need
  // its options or contents are refused.
  EXPECT_EQ(ProjectType(), -1);
  PravikProjectOptions any{};
  EXPECT_EQ(GetOptions(&any), VX_NOT_ALLOWED);
  EXPECT_EQ(SetOptions(&any), VX_NOT_ALLOWED);
  EXPECT_EQ(SaveOptionsToFile(Path("o.xml").c_str()), VX_NOT_ALLOWED);
  EXPECT_EQ(ClearAll(), VX_NOT_ALLOWED);
  // Judged by its argument although there is no project.
  EXPECT_EQ(SetFileTimeEx(nullptr), VX_BAD_PARAMETER);
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
}

TEST_F(Projects, SessionsOfTheDiscInTheBurnDevice) {
  // A closed DVD-ROM whose one session holds bytes that are no file system; the first
  // drive's blank CD-R comes from Start.
  const std::string image = drives_.path() + "/b.iso";
  // 64 sectors of 2048 bytes, the same letter throughout, so no file system can be recognised in
  // them.
  std::ofstream(image, std::ios::binary) << std::string(64 * 2048, 'Z');
  drives_.Add("b", "[disc]\ntype = dvd-rom\nimage = " + image + "\n");
  Start({"cd-r"});
  // A blank disc holds no session to continue.
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, 0), VX_OK);
  // With -1 no session is to be continued, so the state of the disc does not matter; the closed
  // disc in E: accepts it too.
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  // A closed disc of one session: a session beyond the open one is refused by the disc.
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, 5), VX_BAD_PARAMETER);
  EXPECT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  // The session it holds is no file system the engine knows: it is not continued, and the
  // project in place stays.
  PravikProjectOptions o = Options();
  std::memcpy(o.VolumeLabel, u"Old", 4 * sizeof(vx_char));
  ASSERT_EQ(SetOptions(&o), VX_OK);
  // Neither session number gets past the unreadable contents, and the label checked afterwards
  // shows that both failures kept the old project.
  for (int32_t session : {0, 1}) {
    EXPECT_EQ(CreateProject(VX_PROJECT_DATA, session), VX_INCOMPATIBLE_SESSION) << session;
  }
  EXPECT_EQ(std::u16string(Options().VolumeLabel), u"Old");
}

TEST_F(Projects, OptionsThroughTheInterface) {
  Start({});
  PravikProjectOptions o;
  std::memset(&o, 0xFF, sizeof o);  // every int -1 and every byte 255: all unchanged
  // The text fields need a marker of their own, since the fill above is no readable string. With
  // this one the label stays "New", as checked below. Eight units are seven letters and the ending
  // zero.
  std::memcpy(o.VolumeLabel, u"BS_NDEF", 8 * sizeof(vx_char));
  std::memcpy(o.BootImage, u"BS_NDEF", 8 * sizeof(vx_char));
  o.CacheSize = 1000000;
  o.AutoErase = 1;
  EXPECT_EQ(SetOptions(&o), VX_OK);
  const PravikProjectOptions got = Options();
  // The size is rounded down to a multiple of 2048: 1000000 / 2048 is 488 and a bit, and 488 *
  // 2048 = 999424. The plus sign passes a copy of the field, as the check takes its arguments by
  // reference.
  EXPECT_EQ(+got.CacheSize, 999424);
  EXPECT_EQ(got.AutoErase, 1);
  EXPECT_EQ(std::u16string(got.VolumeLabel), u"New");
  // The -1 that was sent did not replace the number of copies.
  EXPECT_EQ(+got.NCopies, 1);
  EXPECT_EQ(SetOptions(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(GetOptions(nullptr), VX_BAD_PARAMETER);
}

TEST_F(Projects, OptionsFile) {
  Start({});
  PravikProjectOptions o = Options();
  std::memcpy(o.VolumeLabel, u"Saved", 6 * sizeof(vx_char));
  o.WriteMethod = VX_WRITE_METHOD_DAO;
  ASSERT_EQ(SetOptions(&o), VX_OK);
  ASSERT_EQ(SaveOptionsToFile(Path("o.xml").c_str()), VX_OK);
  // A new project starts with the label "New", so "Saved" can only come back from the file.
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  ASSERT_EQ(SetOptionsFromFile(Path("o.xml").c_str()), VX_OK);
  EXPECT_EQ(std::u16string(Options().VolumeLabel), u"Saved");
  EXPECT_EQ(+Options().WriteMethod, VX_WRITE_METHOD_DAO);

  // Sound XML with a different root element: the file opens but is no options file, which has a
  // result of its own, apart from a file that is missing.
  std::ofstream(dir_ / "other.xml") << "<compilation/>";
  EXPECT_EQ(SetOptionsFromFile(Path("other.xml").c_str()), VX_INVALID_FORMAT);
  EXPECT_EQ(SetOptionsFromFile(Path("missing.xml").c_str()), VX_CANNOT_OPEN_FILE);
  EXPECT_EQ(std::u16string(Options().VolumeLabel), u"Saved");
  // The folder does not exist, and saving does not create it.
  EXPECT_EQ(SaveOptionsToFile(Path("none/o.xml").c_str()), VX_CANNOT_CREATE_FILE);
  EXPECT_EQ(SetOptionsFromFile(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(SaveOptionsToFile(nullptr), VX_BAD_PARAMETER);
}

TEST_F(Projects, FileSystemRecordsOfAKindWithoutThem) {
  Start({});
  TISOInfoExData iso{};
  TUDFOptionsData udf{};
  TUDFOptionsExData udfEx{};
  // The size field must hold the size of the record, or the call is refused before the project is
  // asked.
  udfEx.Size = sizeof udfEx;
  TBootInfoExData boot{};
  // A sector count of 0 is out of range, so a record that is all zeros would be refused.
  boot.SectorCount = 1;
  TCompressEncryptData compression{};
  TDVDVideoOptionsData dvd{};
  // The data project holds the ISO 9660 records, the boot entry and the compression and
  // encryption, and none of the others.
  EXPECT_EQ(GetISOInfoEx(&iso), VX_OK);
  EXPECT_EQ(SetISOInfoEx(&iso), VX_OK);
  EXPECT_EQ(SetUDFOptions(&udf), VX_NOT_FOR_BURNER);
  EXPECT_EQ(GetUDFOptionsEx(&udfEx), VX_NOT_FOR_BURNER);
  EXPECT_EQ(SetBootInfoEx(&boot), VX_OK);
  EXPECT_EQ(SetCompressEncrypt(&compression), VX_OK);
  // Something other than null goes in, so the null found afterwards was written by the call: a
  // password is not handed back.
  compression.Password = "x";
  EXPECT_EQ(GetCompressEncrypt(&compression), VX_OK);
  // Copied first because the field is unaligned in its packed record and the check would bind a
  // reference to it.
  const char* password = compression.Password;
  EXPECT_EQ(password, nullptr);
  EXPECT_EQ(GetDVDVideoOptions(&dvd), VX_NOT_FOR_BURNER);

  // Argument checks come first.
  udfEx.Size = 40;
  // The data project has no UDF options and would answer VX_NOT_FOR_BURNER, so this result shows
  // that the wrong size is noticed earlier.
  EXPECT_EQ(SetUDFOptionsEx(&udfEx), VX_BAD_PARAMETER);
  EXPECT_EQ(GetUDFOptionsEx(&udfEx), VX_BAD_PARAMETER);
  const char empty[] = "";
  // Encryption switched on needs a password, and an empty one counts as none, just like null. The
  // value 255 further down does not ask for encryption and passes with a null password.
  compression.Encryption = 1;
  compression.Password = empty;
  EXPECT_EQ(SetCompressEncrypt(&compression), VX_EMPTY_PASSWORD);
  compression.Password = nullptr;
  EXPECT_EQ(SetCompressEncrypt(&compression), VX_EMPTY_PASSWORD);
  compression.Encryption = 255;
  EXPECT_EQ(SetCompressEncrypt(&compression), VX_OK);
  EXPECT_EQ(SetISOInfoEx(nullptr), VX_BAD_PARAMETER);
  struct Case {
    int32_t emulation, segment, platform, sectors;
  };
  // Without a project a good record gives VX_NOT_ALLOWED, so VX_BAD_PARAMETER in the loop proves
  // that the fields are checked before the project. Each row spoils a single field.
  ASSERT_EQ(DeleteProject(), VX_OK);
  for (const Case& c :
       std::vector<Case>{{-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 0, 0}}) {
    boot.Emulation = c.emulation;
    boot.LoadSegment = c.segment;
    boot.PlatformID = c.platform;
    boot.SectorCount = c.sectors;
    EXPECT_EQ(SetBootInfoEx(&boot), VX_BAD_PARAMETER);
  }
  // With the fields back in range, only the missing project is left to refuse the call.
  boot.Emulation = boot.LoadSegment = boot.PlatformID = 0;
  boot.SectorCount = 1;
  EXPECT_EQ(SetBootInfoEx(&boot), VX_NOT_ALLOWED) << "no project";
}

}  // namespace
