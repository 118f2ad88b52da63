// Discs read into image files through the C interface (CreateImage), and written data verified
// after a burn: images of simulated CDs and DVDs and of an image file equal their source and
// open in independent readers; a flipped byte or a sector that does not read is one error;
// a sector that does not read fails the copy unless it may be blanked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class ImageCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = ScratchFolder("image-create");
    tree_ = {{"docs", std::nullopt},
             {"docs/readme.txt", Bytes(3000, 7)},
             {"payload.bin", Bytes(200000, 8)},
             {"small", Bytes(1, 9)}};
    WriteTree(scratch_ / "tree", tree_);
    source_ = scratch_ / "source.iso";
    const std::string command = "genisoimage -quiet -R -J -o '" + source_.string() + "' '" +
                                (scratch_ / "tree").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    DeInitialize();
    fs::remove_all(scratch_);
  }

  // Drives of discs that hold the source image, with the extra lines of drive.ini each.
  void Start(std::initializer_list<std::pair<const char*, std::string>> discs) {
    char name = 'a';
    for (const auto& [type, extra] : discs) {
      drives_.Add(std::string(1, name++), std::string("[disc]\ntype = ") + type +
                                              "\nimage = " + source_.string() + "\n" + extra);
    }
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
  }

  TImageCreateData Record(const fs::path& image, int16_t format, bool correct = true,
                          bool blank = true, const fs::path& errorList = {}) const {
    TImageCreateData data{};
    const std::u16string path = U16(image.string());
    std::copy(path.begin(), path.end(), data.ImageFile);
    const std::u16string list = U16(errorList.string());
    std::copy(list.begin(), list.end(), data.SecondPath);
    data.ImageFormat = format;
    data.SectorsPerRead = 8;
    data.ReadErrorCorrection.ErrorCorrection = correct;
    data.ReadErrorCorrection.BlankBadSectors = blank;
    return data;
  }

  JobEvents::End Run(const vx_char* drive, const TImageCreateData& data, uint8_t mode) {
    EXPECT_EQ(DACreateImage(drive, &data, mode), VX_OK);
    return events_.WaitForJobDone();
  }

  simdrives::SimulatedDrives drives_;
  JobEvents events_;
  fs::path scratch_;
  fs::path source_;
  Tree tree_;
};

// A user-data image of a CD and of a DVD, and of the image file read as a disc, is the source
// byte for byte, and verifying it finds nothing.
TEST_F(ImageCreation, AnISOImageEqualsItsSource) {
  Start({{"cd-rom", ""}, {"dvd-rom", ""}});
  for (const vx_char* drive : {u"D:", u"E:"}) {
    const fs::path image = scratch_ / "copy.iso";
    const JobEvents::End end = Run(drive, Record(image, VX_IMAGE_FORMAT_ISO),
                                   VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
    EXPECT_EQ(end.burnDone, u"");
    EXPECT_EQ(end.order,
              (std::vector<std::string>{"StartVerify", "VerifyDone", "BurnDone", "JobDone"}));
    EXPECT_EQ(end.verifyErrorCount, 0);
    EXPECT_EQ(FileBytes(image), FileBytes(source_));
    EXPECT_FALSE(fs::exists(scratch_ / "copy.cue"));
    fs::remove(image);
  }

  // The image file as the read device.
  ASSERT_EQ(SetImageFilePath(U16(source_.string()).c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  const fs::path image = scratch_ / "of-a-file.iso";
  const TImageCreateData data = Record(image, VX_IMAGE_FORMAT_ISO);
  ASSERT_EQ(CreateImage(&data, VX_IMAGE_CREATE_COPY), VX_OK);
  EXPECT_EQ(events_.WaitForJobDone().burnDone, u"");
  EXPECT_EQ(FileBytes(image), FileBytes(source_));
  ExpectImageHolds(image, tree_, scratch_);
}

// A disc written in place is one track over all that was formatted: without FullCapacity its
// image holds the file system's volume (a UDF one with the anchor that closes it), which
// readers open and the verification finds equal.
TEST_F(ImageCreation, AnImageOfADiscWrittenInPlaceHoldsItsVolume) {
  drives_.AddDisc("a", "dvd+rw");
  drives_.AddDisc("b", "dvd-ram");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  events_.Register();
  struct Case {
    const vx_char* drive;
    int32_t project;
  };
  for (const Case& c : {Case{u"D:", VX_PROJECT_UDF_DVD}, Case{u"E:", VX_PROJECT_ISO_UDF}}) {
    SCOPED_TRACE(c.project);
    ASSERT_EQ(SetBurnDevice(c.drive), VX_OK);
    ASSERT_EQ(CreateProject(c.project, -1), VX_OK);
    ASSERT_EQ(SetOpenSessionOptions(VX_WRITE_METHOD_TAO, u"InPlace"), VX_OK);
    ASSERT_EQ(SetUDFKind(VX_UDF_201, VX_UDF_PHYSICAL), VX_OK);
    BurnFolder(scratch_ / "tree", events_);
    const fs::path image = scratch_ / "in-place.iso";
    const JobEvents::End end = Run(c.drive, Record(image, VX_IMAGE_FORMAT_ISO),
                                   VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
    EXPECT_EQ(end.burnDone, u"");
    EXPECT_EQ(end.verifyErrorCount, 0);
    EXPECT_LT(fs::file_size(image), uint64_t{1} << 20);
    int status = 0;
    const std::string info = CommandOutput("udfinfo '" + image.string() + "'", status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    ExpectImageHolds(image, tree_, scratch_, 0, {"7zz"});
    fs::remove(image);
  }
}

// The image file read as a disc is never the file its copy writes, by another path or as the
// error list: the copy would empty it. Comparing it with itself reads it only.
TEST_F(ImageCreation, AnImageIsNeverWrittenOverItsSource) {
  Start({});
  ASSERT_EQ(SetImageFilePath(U16(source_.string()).c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  const std::string bytes = FileBytes(source_);
  const fs::path link = scratch_ / "link.iso";
  fs::create_symlink(source_, link);
  for (const TImageCreateData& data :
       {Record(source_, VX_IMAGE_FORMAT_ISO), Record(link, VX_IMAGE_FORMAT_ISO),
        Record(scratch_ / "copy.iso", VX_IMAGE_FORMAT_ISO, true, true, source_)}) {
    EXPECT_EQ(CreateImage(&data, VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY), VX_NOT_ALLOWED);
  }
  const TImageCreateData itself = Record(source_, VX_IMAGE_FORMAT_ISO);
  ASSERT_EQ(CreateImage(&itself, VX_IMAGE_CREATE_VERIFY), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);
  EXPECT_EQ(FileBytes(source_), bytes);
  EXPECT_FALSE(fs::exists(scratch_ / "copy.iso"));
}

// A BIN image of a CD holds whole sectors and a cue sheet of its track; bchunk makes the source
// of them again.
TEST_F(ImageCreation, ABinImageOfACDHasItsCueSheet) {
  Start({{"cd-rom", ""}});
  uint16_t formats = 0;
  ASSERT_EQ(DAGetPossibleImageFormats(u"D:", &formats), VX_OK);
  EXPECT_EQ(formats, VX_IMAGE_FORMAT_ISO | VX_IMAGE_FORMAT_CUE_BIN);
  const fs::path bin = scratch_ / "disc.bin";
  const JobEvents::End end = Run(u"D:", Record(bin, VX_IMAGE_FORMAT_CUE_BIN),
                                 VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);
  EXPECT_EQ(fs::file_size(bin), fs::file_size(source_) / 2048 * 2352);
  EXPECT_EQ(FileBytes(scratch_ / "disc.cue"),
            "FILE \"disc.bin\" BINARY\r\n   TRACK 01 MODE1/2352\r\n   INDEX 01 00:00:00\r\n");
  const std::string command =
      "cd '" + scratch_.string() + "' && bchunk disc.bin disc.cue out >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(FileBytes(scratch_ / "out01.iso"), FileBytes(source_));
}

// One sector that does not read: with error correction and blanking it is zeros in the image,
// listed, and the one error of the verification; without either the copy fails with 246 and
// leaves no image.
TEST_F(ImageCreation, AnUnreadableSector) {
  Start({{"dvd-rom", "[faults]\nunreadable = 40\n"}});
  const fs::path image = scratch_ / "copy.iso";
  const fs::path list = scratch_ / "errors.txt";
  const JobEvents::End end = Run(u"D:", Record(image, VX_IMAGE_FORMAT_ISO, true, true, list),
                                 VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 1);
  EXPECT_EQ(end.badSectors, std::vector<double>{40});
  std::string expected = FileBytes(source_);
  std::fill_n(expected.begin() + 40 * 2048, 2048, '\0');
  EXPECT_EQ(FileBytes(image), expected);
  EXPECT_EQ(FileBytes(list), "40\r\n");

  for (const bool correct : {false, true}) {
    SCOPED_TRACE(correct ? "not blanked" : "no error correction");
    fs::remove(list);
    fs::remove(image);
    const JobEvents::End failed =
        Run(u"D:", Record(image, VX_IMAGE_FORMAT_ISO, correct, false, list), VX_IMAGE_CREATE_COPY);
    EXPECT_EQ(failed.burnDone, TextOf(VX_UNRECOVERED_READ_ERROR));
    EXPECT_FALSE(fs::exists(image));
    // Without error correction the failing block of 32 sectors is listed.
    EXPECT_EQ(FileBytes(list), correct ? "40\r\n" : "32 - 63\r\n");
  }
}

// Verifying alone compares an image that the job did not make: one flipped byte is one error,
// in its step; a failure leaves the caller's files alone.
TEST_F(ImageCreation, VerifyingAnImageFile) {
  Start({{"cd-rom", ""}});
  const fs::path image = scratch_ / "changed.iso";
  std::string bytes = FileBytes(source_);
  bytes[50 * 2048 + 7] ^= 0x20;
  std::ofstream(image, std::ios::binary) << bytes;
  const JobEvents::End end = Run(u"D:", Record(image, VX_IMAGE_FORMAT_ISO), VX_IMAGE_CREATE_VERIFY);
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 1);
  EXPECT_EQ(end.badSectors, std::vector<double>{48});
  EXPECT_EQ(FileBytes(image), bytes);

  TImageCreateData bad = Record(image, VX_IMAGE_FORMAT_ISO);
  bad.SectorsPerRead = 0;
  EXPECT_EQ(Run(u"D:", bad, VX_IMAGE_CREATE_COPY).burnDone, TextOf(VX_GENERAL_ERROR));
  const fs::path missing = scratch_ / "missing.bin";
  std::ofstream(scratch_ / "missing.cue") << "kept";
  EXPECT_EQ(Run(u"D:", Record(missing, VX_IMAGE_FORMAT_CUE_BIN), VX_IMAGE_CREATE_VERIFY).burnDone,
            TextOf(VX_GENERAL_ERROR));
  EXPECT_EQ(FileBytes(scratch_ / "missing.cue"), "kept");
  EXPECT_EQ(FileBytes(image), bytes);
  const TImageCreateData data = Record(image, VX_IMAGE_FORMAT_ISO);
  EXPECT_EQ(DACreateImage(nullptr, &data, 1), VX_BAD_PARAMETER);
  EXPECT_EQ(DACreateImage(u"D:", nullptr, 1), VX_BAD_PARAMETER);
  EXPECT_EQ(DACreateImage(u"Q:", &data, 1), VX_NOT_ALLOWED);
}

// A burn with VerifyAfterBurn reads every file back: the verification comes after BurnDone and
// before JobDone; a sector of a file that does not read is one error, and the disc stays in.
TEST_F(ImageCreation, VerificationAfterABurn) {
  drives_.AddDisc("a", "dvd+r");
  drives_.AddDisc("b", "dvd+r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  events_.Register();
  const auto compile = [&] {
    ASSERT_EQ(
        CompileFolder(scratch_ / "tree", [](PravikProjectOptions& o) { o.VerifyAfterBurn = 1; }),
        VX_OK);
  };
  compile();
  ASSERT_EQ(DABurn(u"D:"), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.order,
            (std::vector<std::string>{"BurnDone", "StartVerify", "VerifyDone", "JobDone"}));
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 0);
  EXPECT_EQ(end.verifyFiles, (std::vector<std::u16string>{u"D:\\payload.bin", u"D:\\small",
                                                          u"D:\\docs\\readme.txt"}));

  // Where the payload lies on the disc; the other disc gets the same layout.
  const std::string recorded = FileBytes(fs::path(drives_.path()) / "a" / "user.img", 64 << 20);
  const size_t at = recorded.find(tree_["payload.bin"]->substr(0, 4096));
  ASSERT_NE(at, std::string::npos);
  const size_t sector = at / 2048 + 10;
  std::ofstream(fs::path(drives_.path()) / "b" / "drive.ini", std::ios::app)
      << "[faults]\nunreadable = " << sector << "\n";
  compile();
  ASSERT_EQ(DABurn(u"E:"), VX_OK);
  const JobEvents::End spoilt = events_.WaitForJobDone();
  EXPECT_EQ(spoilt.burnDone, u"");
  EXPECT_EQ(spoilt.verifyErrorCount, 1);
  EXPECT_EQ(spoilt.verifyErrors,
            std::vector<std::u16string>{u"E:\\payload.bin: " + TextOf(VX_BURNED_FILE_DIFFERS)});
}

// What each write method puts on a CD reads back as the compilation: session-at-once, whose
// track begins after its pregap, and track-at-once, whose track ends in run-out blocks.
TEST_F(ImageCreation, VerificationAfterABurnOnACD) {
  drives_.AddDisc("a", "cd-r");
  drives_.AddDisc("b", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  events_.Register();
  for (const auto& [drive, method] :
       {std::pair{u"D:", VX_WRITE_METHOD_DAO}, std::pair{u"E:", VX_WRITE_METHOD_TAO}}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(CompileFolder(scratch_ / "tree",
                            [&](PravikProjectOptions& o) {
                              o.VerifyAfterBurn = 1;
                              o.WriteMethod = method;
                            }),
              VX_OK);
    ASSERT_EQ(DABurn(drive), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");
    EXPECT_EQ(end.verifyFiles.size(), 3u);
    EXPECT_EQ(end.verifyErrorCount, 0);

    // An image of what was written compares equal with the disc.
    const fs::path image = scratch_ / "written.iso";
    fs::remove(image);
    const JobEvents::End copied =
        Run(drive, Record(image, VX_IMAGE_FORMAT_ISO, true, true, scratch_ / "errors.txt"),
            VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY);
    EXPECT_EQ(copied.burnDone, u"");
    EXPECT_EQ(copied.verifyErrorCount, 0);
    EXPECT_EQ(copied.badSectors, std::vector<double>{});
    ExpectImageHolds(image, tree_, scratch_);
  }
}

// A CD-R of two sessions: the BIN image holds every recorded sector, and its cue sheet lists
// the track of each session at its place on the disc, the gap between the sessions as the
// second track's index 0; read back as an image, each track has its start and size again.
TEST_F(ImageCreation, TheCueSheetListsEverySessionsTracks) {
  drives_.AddDisc("a", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  events_.Register();
  for (int session = 0; session < 2; ++session) {
    ASSERT_EQ(CompileFolder(scratch_ / "tree", [](PravikProjectOptions& o) { o.Finalize = 0; }),
              VX_OK);
    ASSERT_EQ(DABurn(u"D:"), VX_OK);
    ASSERT_EQ(events_.WaitForJobDone().burnDone, u"");
  }
  TTrackInfoData first{}, second{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &first), VX_OK);
  ASSERT_EQ(DAGetTrackInformation(u"D:", 2, &second), VX_OK);
  ASSERT_EQ(second.SessionNumber, 2);
  ASSERT_LT(first.StartLBA + first.Size, second.StartLBA);
  const fs::path bin = scratch_ / "two.bin";
  const JobEvents::End end = Run(u"D:", Record(bin, VX_IMAGE_FORMAT_CUE_BIN), VX_IMAGE_CREATE_COPY);
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(fs::file_size(bin), uint64_t(second.StartLBA + second.Size) * 2352);
  const auto msf = [](int32_t frames) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60,
                  frames % 75);
    return std::string(text);
  };
  EXPECT_EQ(FileBytes(scratch_ / "two.cue"),
            "FILE \"two.bin\" BINARY\r\n   TRACK 01 MODE1/2352\r\n   INDEX 01 00:00:00\r\n"
            "   TRACK 02 MODE1/2352\r\n   INDEX 00 " +
                msf(first.StartLBA + first.Size) + "\r\n   INDEX 01 " + msf(second.StartLBA) +
                "\r\n");

  ASSERT_EQ(SetImageFilePath(U16(bin.string()).c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  for (const TTrackInfoData* disc : {&first, &second}) {
    TTrackInfoData image{};
    ASSERT_EQ(GetTrackInformation(-2, disc == &first ? 1 : 2, &image), VX_OK);
    EXPECT_EQ(image.StartLBA, disc->StartLBA);
    EXPECT_EQ(image.Size, disc->Size);
  }
}

}  // namespace
