// Reading back through the C interface: session and folder handles over the compilation, and
// the import, verification and sector reads of a disc the test burned first. The compilation
// knows where its files went on the disc, so its own session reads them back from the drive.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

// The records of the reading exports, byte for byte as callers lay them out.
static_assert(offsetof(TPackedDateTime, Second) == 5);
static_assert(offsetof(TFileEntryData, Unreadable) == 1638);
static_assert(offsetof(TFileEntryData, Reserved) == 1639);
static_assert(offsetof(TISOVolumeInfoData, VolumeDescriptorAddress) == 256);
static_assert(offsetof(TISOVolumeInfoData, VolumeSize) == 260);
static_assert(offsetof(TISOVolumeInfoData, RootAddress) == 264);
static_assert(offsetof(TISOVolumeInfoData, PathTableAddress) == 268);
static_assert(offsetof(TISOVolumeInfoData, PathTableSize) == 272);
static_assert(offsetof(TISOVolumeInfoData, RecordingDate) == 276);
static_assert(offsetof(TISOVolumeInfoData, ISOInfo) == 294);
static_assert(sizeof(TISOInfoExData) == 1387);
static_assert(offsetof(TUDFVolumeInfoData, Preparer) == 256);
static_assert(offsetof(TUDFVolumeInfoData, Version) == 512);
static_assert(offsetof(TUDFVolumeInfoData, PartitionType) == 516);
static_assert(offsetof(TUDFVolumeInfoData, MVDSAddress) == 520);
static_assert(offsetof(TUDFVolumeInfoData, RVDSAddress) == 524);
static_assert(offsetof(TUDFVolumeInfoData, RootAddress) == 528);
static_assert(offsetof(TUDFVolumeInfoData, RootFEAddress) == 532);
static_assert(offsetof(TUDFVolumeInfoData, PartitionAddress) == 536);
static_assert(offsetof(TUDFVolumeInfoData, PartitionLength) == 540);
static_assert(offsetof(TUDFVolumeInfoData, LVDAddress) == 544);
static_assert(offsetof(TUDFVolumeInfoData, PVDAddress) == 548);
static_assert(offsetof(TUDFVolumeInfoData, FSDAddress) == 552);
static_assert(offsetof(TUDFVolumeInfoData, VATAddress) == 556);
static_assert(offsetof(TUDFVolumeInfoData, MetadataAddress) == 560);
static_assert(offsetof(TUDFVolumeInfoData, SparingAddress) == 564);
static_assert(offsetof(TUDFVolumeInfoData, FileCount) == 568);
static_assert(offsetof(TUDFVolumeInfoData, DirCount) == 572);
static_assert(offsetof(TUDFVolumeInfoData, RecordingDate) == 576);
static_assert(offsetof(TBootVolumeInfoData, DeveloperID) == 4);
static_assert(offsetof(TBootVolumeInfoData, BootIndicator) == 52);
static_assert(offsetof(TBootVolumeInfoData, LoadSegment) == 53);
static_assert(offsetof(TBootVolumeInfoData, PlatformID) == 57);
static_assert(offsetof(TBootVolumeInfoData, Emulation) == 61);
static_assert(offsetof(TBootVolumeInfoData, SectorCount) == 65);
static_assert(offsetof(TFileAllocationTableData, ExtentCount) == 2);
static_assert(offsetof(TFileAllocationTableData, Extents) == 3);
static_assert(offsetof(TFileExtentData, Length) == 4);

// The verification events of a job.
struct VerifyEvents {
  std::mutex lock;
  std::vector<std::u16string> files, errors;
  std::vector<int32_t> done;

  void Register() {
    SetVerifyFileEventCallback(
        [](const vx_char* name, void* self) {
          auto& e = *static_cast<VerifyEvents*>(self);
          std::lock_guard guard(e.lock);
          e.files.emplace_back(name);
        },
        this);
    SetVerifyErrorEventCallback(
        [](const vx_char* name, const vx_char*, void* self) {
          auto& e = *static_cast<VerifyEvents*>(self);
          std::lock_guard guard(e.lock);
          e.errors.emplace_back(name);
        },
        this);
    SetVerifyDoneEventCallback(
        [](int32_t count, void* self) {
          auto& e = *static_cast<VerifyEvents*>(self);
          std::lock_guard guard(e.lock);
          e.done.push_back(count);
        },
        this);
  }
};

std::u16string Name(const TFileEntryData& entry) { return entry.FileName; }

class Sessions : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("sessions"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // A DVD+R drive (with `faults` in its drive.ini) that the engine burns `tree` onto; the
  // compilation stays current.
  void BurnOntoDisc(const Tree& tree, const std::string& faults = "") {
    drives_.Add("a", "[disc]\ntype = dvd+r\n" + faults);
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
    verify_.Register();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
    ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
    WriteTree(scratch_ / "tree", tree);
    ASSERT_EQ(CompileFolder(scratch_ / "tree"), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    ASSERT_EQ(events_.WaitForJobDone().burnDone, u"");
  }

  // The compilation's session, read through the read device.
  uint64_t OpenCompilation() {
    uint64_t session = 0;
    EXPECT_EQ(OpenDiskSession(-2, 0, &session, 0), VX_OK);
    EXPECT_NE(session, 0u);
    return session;
  }

  JobEvents events_;
  VerifyEvents verify_;
  fs::path scratch_;
};

TEST_F(Sessions, FoldersOfTheCompilationAreReadThroughHandlesThatNeverDangle) {
  Start({"dvd+r"});
  WriteTree(scratch_ / "tree", {{"b.txt", "bb"}, {"Sub/a.txt", "a"}, {"Sub/z/y.txt", "y"}});
  ASSERT_EQ(CompileFolder(scratch_ / "tree"), VX_OK);

  uint64_t session = 0;
  ASSERT_EQ(OpenDiskSession(-1, 0, &session, 0), VX_OK);
  uint64_t again = 0;
  ASSERT_EQ(OpenDiskSession(-1, 0, &again, 0), VX_OK);
  EXPECT_EQ(again, session);

  TFileEntryData entry;
  // The root counts as a folder only once it is opened as one.
  EXPECT_EQ(ReadDirectory(session, 0, &entry), VX_BAD_PARAMETER);
  uint64_t root = 0;
  ASSERT_EQ(OpenDirectory(session, nullptr, &root), VX_OK);
  EXPECT_EQ(root, session);
  int32_t count = 0;
  ASSERT_EQ(GetNumberOfFiles(root, &count), VX_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(ReadDirectory(root, 0, &entry), VX_OK);
  EXPECT_EQ(Name(entry), u"b.txt");
  ASSERT_EQ(ReadDirectory(root, 1, &entry), VX_OK);
  EXPECT_EQ(Name(entry), u"Sub");
  EXPECT_EQ(entry.Attrib & 0x10, 0x10);
  for (int32_t index : {-1, 2})
    EXPECT_EQ(ReadDirectory(root, index, &entry), VX_INVALID_DIRECTORY_INDEX);

  for (const char16_t* path : {u"Sub", u"\\SUB", u"sub\\"}) {
    uint64_t sub = 0;
    ASSERT_EQ(OpenDirectory(session, path, &sub), VX_OK);
    ASSERT_EQ(ReadDirectory(sub, 0, &entry), VX_OK);
    EXPECT_EQ(Name(entry), u"a.txt");
  }
  uint64_t sub = 0, deep = 0;
  ASSERT_EQ(OpenDirectory(session, u"Sub", &sub), VX_OK);
  ASSERT_EQ(OpenDirectory(session, u"Sub\\z", &deep), VX_OK);
  uint64_t none = 0;
  EXPECT_EQ(OpenDirectory(session, u"b.txt", &none), VX_BAD_PARAMETER);
  EXPECT_EQ(OpenDirectory(session, u"nowhere", &none), VX_BAD_PARAMETER);

  // Where a file lies: a file of the compilation has no sectors before a layout, and a name
  // ending in "\" names no file.
  int32_t size = 0;
  EXPECT_EQ(GetFileAllocationTable(sub, u"a.txt", nullptr, &size), VX_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3 + 8);
  EXPECT_EQ(GetFileAllocationTable(session, u"Sub\\", nullptr, &size), VX_INVALID_PATH);
  EXPECT_EQ(GetFileAllocationTable(session, u"Sub\\none", nullptr, &size), VX_BAD_PARAMETER);

  // The folder goes from the compilation: its handle names nothing any more.
  TDirPathData remove{};
  remove.Path = u"\\Sub";
  ASSERT_EQ(RemoveDir(&remove), VX_OK);
  EXPECT_EQ(ReadDirectory(deep, 0, &entry), VX_BAD_PARAMETER);
  EXPECT_EQ(GetNumberOfFiles(deep, &count), VX_BAD_REQUEST);
  ASSERT_EQ(ReadDirectory(root, 0, &entry), VX_OK);

  // The compilation goes: so do its session and every folder of it.
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  EXPECT_EQ(ReadDirectory(root, 0, &entry), VX_BAD_PARAMETER);
  EXPECT_EQ(OpenDirectory(session, nullptr, &root), VX_BAD_PARAMETER);
  EXPECT_EQ(CloseDiskSession(session), VX_OK);
  EXPECT_EQ(CloseDirectory(12345), VX_OK);
  EXPECT_EQ(CloseDiskSession(0), VX_BAD_PARAMETER);
}

TEST_F(Sessions, ClosingTheLastReferenceClosesTheFolders) {
  Start({});
  uint64_t session = 0, again = 0, root = 0;
  ASSERT_EQ(OpenDiskSession(-1, 0, &session, 0), VX_OK);
  ASSERT_EQ(OpenDiskSession(-1, 0, &again, 0), VX_OK);
  ASSERT_EQ(OpenDirectory(session, u"\\", &root), VX_OK);
  int32_t count = -1;
  ASSERT_EQ(CloseDiskSession(session), VX_OK);
  EXPECT_EQ(GetNumberOfFiles(root, &count), VX_OK);
  ASSERT_EQ(CloseDiskSession(session), VX_OK);
  EXPECT_EQ(GetNumberOfFiles(root, &count), VX_BAD_REQUEST);
}

TEST_F(Sessions, AnImportGivesBackEveryFileAndFolderOfTheDisc) {
  const Tree tree = AwkwardTree();
  BurnOntoDisc(tree);
  const uint64_t session = OpenCompilation();
  const fs::path target = scratch_ / "imported";
  ASSERT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(ReadTree(target), CompiledTree(tree));
  EXPECT_EQ(end.burnFiles.size(), 134u);
  EXPECT_EQ(end.burnFiles.front(), u"\\.config\\settings.ini");

  // One file, and one folder by its path, into a folder that is made for it.
  const fs::path one = scratch_ / "one" / "made";
  ASSERT_EQ(ImportFile(session, u"nested\\a\\b\\c", U16(one.string()).c_str()), VX_OK);
  EXPECT_EQ(events_.WaitForJobDone().burnDone, u"");
  EXPECT_EQ(ReadTree(one), (Tree{{"c", std::nullopt},
                                 {"c/d", std::nullopt},
                                 {"c/d/e", std::nullopt},
                                 {"c/d/e/deep.txt", tree.at("nested/a/b/c/d/e/deep.txt")}}));
  // The session still counts one opening: the import took none of its own.
  ASSERT_EQ(CloseDiskSession(session), VX_OK);
  uint64_t root = 0;
  EXPECT_EQ(OpenDirectory(session, nullptr, &root), VX_OK);
  // A name that names nothing is the job's to report.
  ASSERT_EQ(ImportFile(session, u"none", U16(one.string()).c_str()), VX_OK);
  EXPECT_EQ(events_.WaitForJobDone().burnDone, TextOf(VX_INVALID_SOURCE_PATH));
  EXPECT_EQ(ImportFile(12345, u"none", U16(one.string()).c_str()), VX_BAD_PARAMETER);
}

TEST_F(Sessions, AnImportWritesNothingOutsideItsFolderNorThroughALinkBelowIt) {
  BurnOntoDisc({{"dir/inner.txt", "inner"}, {"file.txt", "file"}});
  const uint64_t session = OpenCompilation();
  const fs::path target = scratch_ / "target";
  const fs::path outside = scratch_ / "outside";
  fs::create_directories(target);
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, target / "dir");
  fs::create_symlink(outside / "file.txt", target / "file.txt");

  for (const char16_t* name : {u"dir", u"file.txt"}) {
    SCOPED_TRACE(std::string(name, name + 3));
    ASSERT_EQ(ImportFile(session, name, U16(target.string()).c_str()), VX_OK);
    EXPECT_EQ(events_.WaitForJobDone().burnDone, TextOf(VX_INVALID_PATH));
  }
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(Sessions, AnUnreadableSectorIsDeliveredAsZerosAndEndsTheImportWithAReadError) {
  // The disc's files follow its structures; a sector well inside the large file fails.
  const Tree tree = {{"big.bin", Bytes(600000, 3)}, {"small.txt", "small"}};
  BurnOntoDisc(tree, "[faults]\nunreadable = 150\n");
  const uint64_t session = OpenCompilation();
  int32_t size = 64;
  std::vector<uint8_t> record(size);
  auto* table = reinterpret_cast<TFileAllocationTableData*>(record.data());
  ASSERT_EQ(GetFileAllocationTable(session, u"big.bin", table, &size), VX_OK);
  ASSERT_EQ(table->ExtentCount, 1);
  const int32_t first = table->Extents[0].Location;
  ASSERT_LT(first, 150);
  ASSERT_GT(first + 600000 / 2048, 150);

  const fs::path target = scratch_ / "imported";
  ASSERT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
  EXPECT_EQ(events_.WaitForJobDone().burnDone, TextOf(VX_UNRECOVERED_READ_ERROR));
  Tree expected = tree;
  std::string& big = *expected["big.bin"];
  std::fill_n(big.begin() + (150 - first) * 2048, 2048, '\0');
  EXPECT_EQ(ReadTree(target), expected);

  // The verification counts the one file with the sector, and only that one.
  ASSERT_EQ(VerifyFile(session, u""), VX_OK);
  events_.WaitForJobDone();
  std::lock_guard guard(verify_.lock);
  EXPECT_EQ(verify_.files, (std::vector<std::u16string>{u"\\big.bin", u"\\small.txt"}));
  EXPECT_EQ(verify_.errors, std::vector<std::u16string>{u"\\big.bin"});
  EXPECT_EQ(verify_.done, std::vector<int32_t>{1});
}

TEST_F(Sessions, ReadFileContentsGivesWhatTheFileHoldsAndNoMore) {
  const std::string small = "small contents";
  BurnOntoDisc({{"big.bin", Bytes(600000, 3)}, {"dir/small.txt", small}},
               "[faults]\nunreadable = 150\n");
  const uint64_t session = OpenCompilation();
  std::vector<char> buffer(64, '#');
  const auto read = [&](const vx_char* name, int64_t offset, int32_t size, int32_t& got) {
    std::fill(buffer.begin(), buffer.end(), '#');
    got = -2;
    return ReadFileContents(session, name, offset, buffer.data(), size, &got);
  };
  int32_t got = 0;
  // Beyond the end nothing; to the end what is left; from the start the whole file.
  ASSERT_EQ(read(u"dir\\small.txt", 14, 10, got), VX_OK);
  EXPECT_EQ(got, 0);
  ASSERT_EQ(read(u"dir\\small.txt", 6, 64, got), VX_OK);
  EXPECT_EQ(got, 8);
  EXPECT_EQ(std::string(buffer.data(), 9), "contents#");
  ASSERT_EQ(read(u"\\dir\\small.txt", 0, 64, got), VX_OK);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(got)), small);
  // A read that meets a sector that does not read gives no bytes, not zeros in their place.
  int32_t size = 64;
  std::vector<uint8_t> record(size);
  auto* table = reinterpret_cast<TFileAllocationTableData*>(record.data());
  ASSERT_EQ(GetFileAllocationTable(session, u"big.bin", table, &size), VX_OK);
  const int64_t bad = (150 - table->Extents[0].Location) * int64_t{2048};
  ASSERT_EQ(read(u"big.bin", bad - 32, 64, got), VX_OK);
  EXPECT_EQ(got, -1);
  ASSERT_EQ(read(u"big.bin", bad - 64, 64, got), VX_OK);
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(got)),
            Bytes(600000, 3).substr(static_cast<size_t>(bad) - 64, 64));
  EXPECT_EQ(ReadFileContents(session, u"dir\\small.txt", 0, buffer.data(), 4, nullptr), VX_OK);

  // What names no file, and arguments that are no offset, size or buffer.
  const struct {
    uint64_t handle;
    const vx_char* name;
    int64_t offset;
    int32_t size;
    bool buffer;
    VxResult result;
  } refused[] = {
      {session, u"dir\\", 0, 4, true, VX_INVALID_PATH},
      {session, u"dir", 0, 4, true, VX_BAD_PARAMETER},
      {session, u"none.txt", 0, 4, true, VX_BAD_PARAMETER},
      {12345, u"big.bin", 0, 4, true, VX_BAD_PARAMETER},
      {0, u"big.bin", 0, 4, true, VX_BAD_PARAMETER},
      {session, nullptr, 0, 4, true, VX_BAD_PARAMETER},
      {session, u"dir\\small.txt", -1, 4, true, VX_BAD_PARAMETER},
      {session, u"dir\\small.txt", 0, -4, true, VX_BAD_PARAMETER},
      {session, u"dir\\small.txt", 0, 0, true, VX_BAD_PARAMETER},
      {session, u"dir\\small.txt", 0, 4, false, VX_BAD_PARAMETER},
  };
  for (const auto& c : refused) {
    got = -2;
    EXPECT_EQ(ReadFileContents(c.handle, c.name, c.offset, c.buffer ? buffer.data() : nullptr,
                               c.size, &got),
              c.result)
        << c.offset << " " << c.size;
    EXPECT_EQ(got, -2);
  }
  EXPECT_EQ(DAReadFileContents(nullptr, session, u"big.bin", 0, buffer.data(), 4, &got),
            VX_BAD_PARAMETER);
}

TEST_F(Sessions, ReadSectorsNeverWritesPastTheBuffer) {
  BurnOntoDisc({{"file.txt", "file"}});
  std::vector<uint8_t> buffer(3 * 2048 + 1, 0xAA);
  EXPECT_EQ(ReadSectors(-2, 16, 3, 0, buffer.data(), 3 * 2048 - 1), VX_BUFFER_TOO_SMALL);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(ReadSectors(-2, -1, 1, 0, buffer.data(), 2048), VX_BAD_PARAMETER);
  EXPECT_EQ(ReadSectors(-2, 16, -1, 0, buffer.data(), 2048), VX_BAD_PARAMETER);
  EXPECT_EQ(ReadSectors(-2, 16, 1, 0, nullptr, 2048), VX_NOT_ALLOWED);
  EXPECT_EQ(ReadSectors(-2, 16, 1, 0, buffer.data(), -5), VX_BAD_PARAMETER);
  ASSERT_EQ(ReadSectors(-2, 16, 3, 0, buffer.data(), 3 * 2048), VX_OK);
  EXPECT_EQ(std::memcmp(buffer.data() + 1, "CD001", 5), 0);
  EXPECT_EQ(buffer[3 * 2048], 0xAA);
  EXPECT_EQ(CheckSignature(), VX_NO_MARKER);
}

TEST_F(Sessions, ReadSectorsStaysOnTheMedium) {
  Start({"dvd-rom"});
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  std::vector<uint8_t> buffer(2 * 2048);
  const int32_t last = simdrives::kRomBlocks - 1;
  EXPECT_EQ(ReadSectors(-2, last, 1, 0, buffer.data(), 2048), VX_OK);
  EXPECT_EQ(ReadSectors(-2, last, 2, 0, buffer.data(), 2 * 2048), VX_NOT_ALLOWED);
  EXPECT_EQ(ReadSectors(-2, last + 1, 1, 0, buffer.data(), 2048), VX_NOT_ALLOWED);
  EXPECT_EQ(ReadSectors(-2, last + 1, 0, 0, buffer.data(), 2048), VX_NOT_ALLOWED);
  EXPECT_EQ(ReadSectors(-2, last, 0, 0, buffer.data(), 2048), VX_OK);
}

// A medium's name as a test name can hold it ("dvd+rw" becomes "dvdPrw").
std::string MediumTestName(std::string name) {
  for (char& c : name) c = c == '-' ? '_' : c == '+' ? 'P' : c;
  return name;
}

// A session continued onto a disc that holds one: the second session shows the files of both,
// through our readers and an independent one.
struct Continued {
  const char* type;
  int32_t method;
};

class ContinuedSession : public simdrives::WithDrives<::testing::TestWithParam<Continued>> {
 protected:
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Continued>>::TearDown();
    fs::remove_all(scratch_);
  }

  // Adds the host folder's contents to the current compilation and burns it, not closing the
  // disc.
  void AddAndBurn(const fs::path& folder) {
    ASSERT_EQ(SetOpenSessionOptions(GetParam().method), VX_OK);
    BurnFolder(folder, events_);
  }

  JobEvents events_;
  fs::path scratch_ = ScratchFolder("continued");
};

TEST_P(ContinuedSession, ShowsTheFilesOfBothSessions) {
  Start({GetParam().type});
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  const Tree first = {{"first.txt", Bytes(5000, 7)}, {"docs/kept.txt", Bytes(3000, 9)}};
  const Tree second = {{"second.txt", Bytes(9000, 8)}, {"docs/added.txt", Bytes(100, 10)}};
  WriteTree(scratch_ / "first", first);
  WriteTree(scratch_ / "second", second);
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, -1), VX_OK);
  AddAndBurn(scratch_ / "first");
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, 0), VX_OK);
  AddAndBurn(scratch_ / "second");

  Tree both = first;
  both.merge(Tree(second));
  both["docs"] = std::nullopt;
  ExpectLastSessionImports(both, scratch_ / "imported", events_);

  // An overwritable disc holds one session that grew in place: its start shows both.
  const std::string type = GetParam().type;
  uint32_t start = 0;
  if (type != "dvd+rw" && type != "dvd-rw" && type != "dvd-ram" && type != "bd-re") {
    TSessionInfo info{};
    ASSERT_EQ(GetSessionInformation(-1, 2, &info), VX_OK);
    start = static_cast<uint32_t>(int32_t{info.StartLBA});
  }
  ExpectImageHolds(fs::path(drives_.path()) / "a" / "user.img", both, scratch_, start);
}

// A new compilation burned onto a disc written in place that holds one already (a DVD-RW is
// formatted for restricted overwrite by the first, open, burn): the disc then shows the new
// tree alone, from its start; the disc's sizes leave the rest of it as room; a compilation
// larger than the disc is still refused.
class NewCompilationInPlace : public simdrives::WithDrives<::testing::TestWithParam<const char*>> {
 protected:
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<const char*>>::TearDown();
    fs::remove_all(scratch_);
  }

  void CompileAndBurn(const fs::path& folder) {
    ASSERT_EQ(CompileFolder(folder, [](PravikProjectOptions& o) { o.Finalize = 0; }), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    ASSERT_EQ(events_.WaitForJobDone().burnDone, u"");
  }

  JobEvents events_;
  fs::path scratch_ = ScratchFolder("in-place");
};

TEST_P(NewCompilationInPlace, ShowsTheNewTreeAloneAndRefusesOneLargerThanTheDisc) {
  Start({GetParam()});
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  const Tree first = {{"first.txt", Bytes(5000, 7)}, {"docs/kept.txt", Bytes(3000, 9)}};
  const Tree second = {
      {"second.txt", Bytes(90000, 8)}, {"more/added.txt", Bytes(100, 10)}, {"more", std::nullopt}};
  WriteTree(scratch_ / "first", first);
  WriteTree(scratch_ / "second", second);
  ASSERT_NO_FATAL_FAILURE(CompileAndBurn(scratch_ / "first"));

  TMediumInfoData info{};
  ASSERT_EQ(GetMediumInformation(-1, &info), VX_OK);
  EXPECT_NE(+info.MediumTypeCode, VX_MEDIUM_DVD_RW_SEQUENTIAL);
  EXPECT_GT(+info.MediumUsedSize, 0);
  EXPECT_LT(+info.MediumUsedSize, 1 << 20);
  // What is not used is room, but for the rest of the last ECC block.
  EXPECT_LE(+info.MediumFreeSize, +info.MediumSize - +info.MediumUsedSize);
  EXPECT_GE(+info.MediumFreeSize, +info.MediumSize - +info.MediumUsedSize - 16 * 2048);

  ASSERT_NO_FATAL_FAILURE(CompileAndBurn(scratch_ / "second"));
  ExpectImageHolds(fs::path(drives_.path()) / "a" / "user.img", second, scratch_);

  // Three files of 1800 MiB each (sparse: only their sizes count) are more than the disc holds.
  const fs::path large = scratch_ / "large";
  fs::create_directories(large);
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    std::ofstream(large / name).close();
    fs::resize_file(large / name, uint64_t{1800} << 20);
  }
  ASSERT_EQ(CompileFolder(large, [](PravikProjectOptions& o) { o.Finalize = 0; }), VX_OK);
  EXPECT_EQ(Prepare(), VX_TOO_MUCH_DATA);
  EXPECT_EQ(Burn(), VX_TOO_MUCH_DATA);
  ExpectImageHolds(fs::path(drives_.path()) / "a" / "user.img", second, scratch_);
}

INSTANTIATE_TEST_SUITE_P(Media, NewCompilationInPlace, ::testing::Values("dvd+rw", "dvd-rw"),
                         [](const auto& param) { return MediumTestName(param.param); });

// Burns the folder `first` onto the disc of the burn device, leaving the disc open, and makes
// the compilation that continues its session with the folder `second`.
void BurnAndContinue(JobEvents& events, const fs::path& first, const fs::path& second) {
  ASSERT_EQ(CompileFolder(first, [](PravikProjectOptions& o) { o.Finalize = 0; }), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  ASSERT_EQ(events.WaitForJobDone().burnDone, u"");
  ASSERT_EQ(CreateProject(VX_PROJECT_DATA, 0), VX_OK);
  ASSERT_EQ(AddFolder(second), VX_OK);
}

// A second session on a disc written in place that fails while its files are written: the disc
// still shows the first one, whole.
class ContinuedRewritable : public ::testing::TestWithParam<const char*> {};

TEST_P(ContinuedRewritable, AFailedSecondSessionLeavesTheFirstIntact) {
  simdrives::SimulatedDrives drives;
  // The first session ends far below the sector that cannot be written; the second one's
  // large file reaches it.
  drives.Add("a", std::string("[disc]\ntype = ") + GetParam() + "\n[faults]\nwrite_error = 3000\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  JobEvents events;
  events.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  const fs::path scratch = ScratchFolder("aborted");
  const Tree first = {
      {"first.txt", Bytes(5000, 7)}, {"docs/kept.txt", Bytes(3000, 9)}, {"docs", std::nullopt}};
  WriteTree(scratch / "first", first);
  WriteTree(scratch / "second", {{"large.bin", Bytes(8 << 20, 3)}});
  ASSERT_NO_FATAL_FAILURE(BurnAndContinue(events, scratch / "first", scratch / "second"));
  ASSERT_EQ(Burn(), VX_OK);
  EXPECT_NE(events.WaitForJobDone().burnDone, u"");

  ASSERT_EQ(DACloseDevice(u"D:"), VX_OK);  // the tray, if a burn opened it
  uint64_t session = 0;
  ASSERT_EQ(OpenDiskSession(-2, -1, &session, 0), VX_OK);
  ASSERT_NE(session, 0u);
  const fs::path imported = scratch / "imported";
  ASSERT_EQ(ImportFile(session, u"", U16(imported.string()).c_str()), VX_OK);
  EXPECT_EQ(events.WaitForJobDone().burnDone, u"");
  EXPECT_EQ(ReadTree(imported), first);
  ExpectImageHolds(fs::path(drives.path()) / "a" / "user.img", first, scratch);
  DeInitialize();
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Media, ContinuedRewritable,
                         ::testing::Values("dvd+rw", "dvd-ram", "bd-re"),
                         [](const auto& param) { return MediumTestName(param.param); });

// A continuation laid out for the disc it was read from is burned onto no other disc, even
// when the layout was made before that disc was taken out.
TEST(ContinuedSessionElsewhere, IsRefusedEvenWhenLaidOutBefore) {
  simdrives::SimulatedDrives drives;
  const fs::path drive = drives.AddDisc("a", "dvd+r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  JobEvents events;
  events.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  const fs::path scratch = ScratchFolder("elsewhere");
  WriteTree(scratch / "first", {{"first.txt", Bytes(5000, 7)}});
  WriteTree(scratch / "second", {{"second.txt", Bytes(9000, 8)}});
  ASSERT_NO_FATAL_FAILURE(BurnAndContinue(events, scratch / "first", scratch / "second"));
  ASSERT_EQ(Prepare(), VX_OK);

  // Another disc of the same kind goes in: a blank one.
  const fs::path kept = scratch / "kept";
  fs::create_directories(kept);
  for (const char* file : {"state", "user.img"}) {
    fs::rename(drive / file, kept / file);
  }
  EXPECT_EQ(Burn(), VX_NOT_ALLOWED);
  EXPECT_EQ(Prepare(), VX_NOT_ALLOWED);

  // The disc the session was read from comes back: the continuation goes onto it.
  for (const char* file : {"state", "user.img"}) {
    fs::rename(kept / file, drive / file);
  }
  ASSERT_EQ(Burn(), VX_OK);
  EXPECT_EQ(events.WaitForJobDone().burnDone, u"");
  DeInitialize();
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Media, ContinuedSession,
                         ::testing::Values(Continued{"cd-r", VX_WRITE_METHOD_DAO},
                                           Continued{"dvd+r", VX_WRITE_METHOD_TAO},
                                           Continued{"dvd+rw", VX_WRITE_METHOD_TAO},
                                           Continued{"dvd-rw", VX_WRITE_METHOD_TAO},
                                           Continued{"dvd-ram", VX_WRITE_METHOD_TAO},
                                           Continued{"bd-re", VX_WRITE_METHOD_TAO}),
                         [](const auto& param) { return MediumTestName(param.param.type); });

}  // namespace
