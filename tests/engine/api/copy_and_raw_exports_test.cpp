// CopyDisk and SetRAWStructure through the C interface: a CD-ROM copied onto a simulated CD-R
// as a job, verified against its source, beside the current compilation; the answers of both
// exports before anything runs; a raw project burned as a job.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using burntest::JobEvents;
namespace fs = std::filesystem;

TDiscCopyData CopyRecord() {
  TDiscCopyData record{};
  record.WriteMethod = VX_WRITE_METHOD_DAO;
  record.ReadMode = VX_READ_USER_DATA;
  record.VerifyAfterBurn = 1;
  record.VerifySectorBuffer = 16;
  return record;
}

class CopyAndRawExports : public simdrives::WithDrives<> {
 protected:
  JobEvents events_;
};

TEST_F(CopyAndRawExports, ACopiedDiscIsVerifiedAgainstItsSource) {
  Start({"cd-rom", "cd-r"});
  events_.Register();
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  ASSERT_EQ(CopyDisk(nullptr), VX_BAD_PARAMETER);
  TDiscCopyData record = CopyRecord();
  record.VerifySectorBuffer = 28;
  EXPECT_EQ(CopyDisk(&record), VX_GENERAL_ERROR);
  ASSERT_EQ(CopyDisk(&(record = CopyRecord())), VX_OK);
  EXPECT_EQ(CopyDisk(&record), VX_BUSY_BURNING);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);
  // The current compilation is still the data project it was.
  int32_t type = -2;
  ASSERT_EQ(GetProjectType(&type), VX_OK);
  EXPECT_EQ(type, VX_PROJECT_DATA);
  // The copy holds the source's sectors.
  TTrackInfoData from{}, to{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &from), VX_OK);
  ASSERT_EQ(DAGetTrackInformation(u"E:", 1, &to), VX_OK);
  EXPECT_EQ(to.StartLBA, from.StartLBA);
  EXPECT_EQ(to.Size, from.Size);
  // A source that is not there.
  EXPECT_EQ(DACopyDisk(u"Q:", &record), VX_NOT_ALLOWED);
}

// A source whose sectors do not all read: the job ends with the read error, and where they
// could be written as zeros its text tells how many were.
TEST_F(CopyAndRawExports, ACopyTellsTheSectorsItBlanked) {
  const std::string source = drives_.AddDisc("a", "cd-rom");
  std::ofstream(source + "/drive.ini", std::ios::app) << "[faults]\nunreadable = 10-12\n";
  drives_.AddDisc("b", "cd-r");
  drives_.AddDisc("c", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  events_.Register();
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  struct Case {
    const char16_t* target;
    uint8_t blank;
    std::u16string burnDone;
  };
  const Case cases[] = {
      {u"E:", 1,
       u"Unrecovered read error: 3 unreadable sectors of the source were written as zeros"},
      {u"F:", 0, u"Unrecovered read error"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetBurnDevice(c.target), VX_OK);
    TDiscCopyData record = CopyRecord();
    record.VerifyAfterBurn = 0;
    record.ReadErrorCorrection.ErrorCorrection = 1;
    record.ReadErrorCorrection.BlankBadSectors = c.blank;
    ASSERT_EQ(CopyDisk(&record), VX_OK);
    EXPECT_EQ(events_.WaitForJobDone().burnDone, c.burnDone);
  }
}

// A disc written in place is one track over all that was formatted: its copy holds what the
// disc recorded, its file system's volume, and so a BD-RE holding little fits a DVD+R; the
// copy reads back as its source.
TEST_F(CopyAndRawExports, ACopyOfADiscWrittenInPlaceHoldsItsVolume) {
  Start({"dvd+rw", "bd-re", "dvd+r", "dvd+r"});
  events_.Register();
  const fs::path scratch = burntest::ScratchFolder("copy-in-place");
  burntest::WriteTree(scratch / "tree", {{"a.bin", burntest::Bytes(300000, 5)},
                                         {"b/c.txt", burntest::Bytes(4000, 6)}});
  const std::pair<const char16_t*, const char16_t*> copies[] = {{u"D:", u"F:"}, {u"E:", u"G:"}};
  for (const auto& [source, target] : copies) {
    SCOPED_TRACE(std::string(1, static_cast<char>(source[0])));
    ASSERT_EQ(SetBurnDevice(source), VX_OK);
    ASSERT_EQ(CreateProject(VX_PROJECT_UDF_DVD, -1), VX_OK);
    ASSERT_EQ(burntest::SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"InPlace"), VX_OK);
    ASSERT_EQ(burntest::SetUDFKind(VX_UDF_201, VX_UDF_PHYSICAL), VX_OK);
    burntest::BurnFolder(scratch / "tree", events_);
    // The record is packed: its fields are read into values of their own.
    TMediumInfoData written{};
    ASSERT_EQ(DAGetMediumInformation(source, &written), VX_OK);
    const double recorded = written.MediumUsedSize;
    ASSERT_GT(recorded, 0);
    ASSERT_LT(recorded, 8 << 20);

    ASSERT_EQ(SetReadDevice(source), VX_OK);
    ASSERT_EQ(SetBurnDevice(target), VX_OK);
    TDiscCopyData record = CopyRecord();
    ASSERT_EQ(CopyDisk(&record), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");
    EXPECT_EQ(end.verifyErrorCount, 0);
    // A DVD+R records whole ECC blocks of 16 sectors.
    TMediumInfoData copied{};
    ASSERT_EQ(DAGetMediumInformation(target, &copied), VX_OK);
    const double copiedBytes = copied.MediumUsedSize;
    EXPECT_GE(copiedBytes, recorded);
    EXPECT_LT(copiedBytes, recorded + 16 * 2048);
    ASSERT_EQ(SetReadDevice(target), VX_OK);
    burntest::ExpectLastSessionImports(
        burntest::ReadTree(scratch / "tree"),
        scratch / "back" / std::string(1, static_cast<char>(target[0])), events_);
  }
  fs::remove_all(scratch);
}

// A copy whose target is its own source would erase or overwrite the disc it reads: refused
// before anything is opened, for one drive chosen both ways, for a source among several burn
// devices, and for the image file that the image recorder and ">" both stand for.
TEST_F(CopyAndRawExports, ADiscIsNeverCopiedOntoItself) {
  const std::string image = drives_.path() + "/source.iso";
  std::ofstream{image}.close();
  std::filesystem::resize_file(image, uintmax_t{simdrives::kRomBlocks} * 2048);
  drives_.Add("a", "[disc]\ntype = cd-rw\nimage = " + image + "\n");
  drives_.AddDisc("b", "cd-r");
  Start({});
  // A used rewritable target is erased first where the options say so.
  PravikProjectOptions options{};
  ASSERT_EQ(GetOptions(&options), VX_OK);
  options.AutoErase = 1;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  const TDiscCopyData record = CopyRecord();

  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  EXPECT_EQ(CopyDisk(&record), VX_NOT_ALLOWED);
  ASSERT_EQ(SetReadDevice(u"E:"), VX_OK);
  EXPECT_EQ(DACopyDisk(u"D:", &record), VX_NOT_ALLOWED);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  ASSERT_EQ(AddBurnDevice(u"D:"), VX_OK);
  EXPECT_EQ(CopyDisk(&record), VX_NOT_ALLOWED);
  uint8_t verify = 0;
  EXPECT_EQ(GetVerify(&verify), VX_NOT_ALLOWED);  // no job was started
  TTrackInfoData track{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &track), VX_OK);
  EXPECT_EQ(track.Size, simdrives::kRomBlocks);

  ASSERT_EQ(EnableImageDevice(1), VX_OK);
  const std::u16string path = burntest::U16(image);
  ASSERT_EQ(SetImageFilePath(path.c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  EXPECT_EQ(CopyDisk(&record), VX_NOT_ALLOWED);
  EXPECT_EQ(std::filesystem::file_size(image), uintmax_t{simdrives::kRomBlocks} * 2048);
}

TEST_F(CopyAndRawExports, SetRAWStructureAnswersForTheRawProjectAlone) {
  Start({"cd-r"});
  TRawTrackToAdd track{};
  track.Number = 1;
  track.Index = 1;
  track.Format = VX_RAW_TRACK_MODE1;
  track.DataTypeMask = VX_RAW_PART_DATA;
  track.Length = 300;
  EXPECT_EQ(SetRAWStructure(&track, 1), VX_NOT_FOR_BURNER);
  ASSERT_EQ(CreateProject(VX_PROJECT_RAW, -1), VX_OK);
  int32_t type = -2;
  ASSERT_EQ(GetProjectType(&type), VX_OK);
  EXPECT_EQ(type, VX_PROJECT_RAW);
  EXPECT_EQ(SetRAWStructure(nullptr, 1), VX_BAD_PARAMETER);
  EXPECT_EQ(SetRAWStructure(&track, 0), VX_BAD_PARAMETER);
  track.Length = 299;
  EXPECT_EQ(SetRAWStructure(&track, 1), VX_BAD_PARAMETER);
  track.Length = 300;
  EXPECT_EQ(SetRAWStructure(&track, 1), VX_OK);

  // Burned as a job from its data file.
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  const auto file = std::filesystem::path(drives_.path()) / "track.bin";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 300 * 2048; ++i) out.put(static_cast<char>(i * 31 + i / 2048));
  }
  const std::u16string path = burntest::U16(file.string());
  TAddFileData add{};
  add.SourceFilePath = path.c_str();
  add.DestinationPath = u"\\";
  ASSERT_EQ(AddFile(&add), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  ASSERT_EQ(DACloseDevice(u"D:"), VX_OK);  // the burn ejected the disc
  TTrackInfoData info{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &info), VX_OK);
  EXPECT_EQ(info.StartLBA, 0);
  EXPECT_EQ(info.Size, 300);
  EXPECT_EQ(info.Format, VX_TRACK_MODE1);
}

}  // namespace
