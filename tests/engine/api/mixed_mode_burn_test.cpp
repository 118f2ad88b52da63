// Mixed-mode CDs through the C interface: a data track of files under "data" and two audio
// tracks under "audio", burned into a BIN/cue image and onto simulated CD-Rs, track-at-once and
// disc-at-once. Independent readers find the files in the data track and the audio bit for
// bit; and the image, burned again through a cue sheet compilation, is on the disc sector by
// sector.
#include <gtest/gtest.h>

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

constexpr size_t kSector = 2352;
constexpr size_t kRawBlock = kSector + 96;
constexpr int64_t kRawFirst = -45150;  // raw.img begins at this address

class MixedModeBurning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override {
    scratch_ = ScratchFolder("mixed");
    tree_ = {
        {"readme.txt", Bytes(20000, 1)}, {"sub", std::nullopt}, {"sub/data.bin", Bytes(150000, 2)}};
    WriteTree(scratch_ / "tree", tree_);
    pcm_ = {Bytes(44100 * 4 * 5 + 404, 3), Bytes(44100 * 4 * 6 + 8, 4)};
  }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  void Compile(int32_t method) {
    ASSERT_EQ(CreateProject(VX_PROJECT_MIXED_MODE, -1), VX_OK);
    PravikProjectOptions options = UnchangedOptions();
    options.EjectAfterBurn = 0;
    options.WriteMethod = method;
    options.JolietFileSystem = 1;
    options.PadDataTracks = 1;
    options.VerifyAfterBurn = verify_ ? 1 : 0;
    std::memcpy(options.VolumeLabel, u"Mixed", 6 * sizeof(vx_char));
    ASSERT_EQ(SetOptions(&options), VX_OK);
    const std::u16string source = U16((scratch_ / "tree").string() + "/");
    TAddDirData dir{};
    dir.SourceDirPath = source.c_str();
    dir.DestinationPath = u"\\data";
    dir.FileSpecification = u"*";
    dir.FileAttributes = 0x10 | 0x20;
    dir.Recursive = 1;
    ASSERT_EQ(AddDir(&dir), VX_OK);
    for (size_t i = 0; i < pcm_.size(); ++i) {
      const fs::path file = scratch_ / ("track" + std::to_string(i) + ".wav");
      std::ofstream(file, std::ios::binary) << Wave(pcm_[i]);
      const std::u16string path = U16(file.string());
      TAddFileData add{};
      add.SourceFilePath = path.c_str();
      add.DestinationPath = u"\\audio";
      ASSERT_EQ(AddFile(&add), VX_OK);
    }
    TAudioFilePropertyData disc{};
    disc.SourceFilePath = u"\\audio";
    disc.Title = u"Mixed disc";
    disc.Pause = 2;
    ASSERT_EQ(SetAudioFileProperty(&disc), VX_OK);
  }

  void BurnAndWait() {
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");
    // The data track's files are read back and compared.
    if (verify_) {
      EXPECT_EQ(end.verifyErrorCount, 0);
      EXPECT_EQ(end.verifyFiles.size(), 2u);
    }
  }

  // The disc in drive folder `drive` holds the data tree from sector 0 and the audio tracks
  // from `starts` on.
  void ExpectDisc(const char* drive, const std::vector<int32_t>& starts) {
    const fs::path folder = fs::path(drives_.path()) / drive;
    ExpectImageHolds(folder / "user.img", tree_, scratch_);
    const std::string raw = FileBytes(folder / "raw.img");
    for (size_t i = 0; i < pcm_.size(); ++i) {
      std::string sectors;
      const size_t count = (pcm_[i].size() + kSector - 1) / kSector;
      for (size_t k = 0; k < count; ++k) {
        const size_t at = (static_cast<size_t>(starts[i] - kRawFirst) + k) * kRawBlock;
        ASSERT_LE(at + kSector, raw.size());
        sectors.append(raw, at, kSector);
      }
      EXPECT_TRUE(sectors.compare(0, pcm_[i].size(), pcm_[i]) == 0) << "track " << i + 2;
      EXPECT_EQ(sectors.find_first_not_of('\0', pcm_[i].size()), std::string::npos);
    }
  }

  JobEvents events_;
  fs::path scratch_;
  bool verify_ = false;
  Tree tree_;
  std::vector<std::string> pcm_;
};

TEST_F(MixedModeBurning, OntoCDRsTrackAtOnceSessionAtOnceAndRaw) {
  Start({"cd-r", "cd-r", "cd-r"});
  events_.Register();
  verify_ = true;
  // D: is written track at once, E: session at once, F: raw.
  for (const int32_t method : {VX_WRITE_METHOD_TAO, VX_WRITE_METHOD_DAO, VX_WRITE_METHOD_DAO96}) {
    SCOPED_TRACE(method);
    const std::u16string drive = std::u16string(1, static_cast<char16_t>(u'D' + method)) + u":";
    ASSERT_EQ(SetBurnDevice(drive.c_str()), VX_OK);
    Compile(method);
    BurnAndWait();
    TTrackInfoData info[3]{};
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(DAGetTrackInformation(drive.c_str(), t + 1, &info[t]), VX_OK) << t;
    }
    EXPECT_EQ(info[0].Format, VX_TRACK_MODE1);
    EXPECT_EQ(int32_t{info[0].StartLBA}, 0);
    EXPECT_EQ(info[1].Format, VX_TRACK_AUDIO);
    EXPECT_EQ(info[2].Format, VX_TRACK_AUDIO);
    // The audio follows the data track and its two-second pause.
    EXPECT_EQ(int32_t{info[1].StartLBA}, info[0].Size + 150);
    ExpectDisc(std::string(1, static_cast<char>('a' + method)).c_str(),
               {info[1].StartLBA, info[2].StartLBA});
  }
}

TEST_F(MixedModeBurning, AnImageBurnedAgainThroughItsCueSheetIsTheSameDisc) {
  Start({"cd-r"});
  ASSERT_EQ(EnableImageDevice(1), VX_OK);
  events_.Register();
  for (const int32_t method : {VX_WRITE_METHOD_DAO, VX_WRITE_METHOD_TAO}) {
    SCOPED_TRACE(method);
    const fs::path image = scratch_ / ("image" + std::to_string(method));
    fs::create_directories(image);
    ASSERT_EQ(SetBurnDevice(u"#:"), VX_OK);
    ASSERT_EQ(SetImageFilePath(U16((image / "mixed.cue").string()).c_str()), VX_OK);
    Compile(method);
    BurnAndWait();
    // cd-info finds a data track and the two audio tracks where the cue sheet puts them.
    int status = 0;
    const std::string info = CommandOutput(
        "cd-info --no-device-info --no-cddb --cue-file '" + (image / "mixed.cue").string() + "'",
        status);
    const size_t listed = info.find("  1: 00:02:00  000000 data");
    EXPECT_NE(listed, std::string::npos) << info;
    // Track at once as disc at once, the first audio track follows the data and its pause.
    EXPECT_NE(info.find("  2: 00:08:00  000450 audio"), std::string::npos) << info;
    EXPECT_NE(info.find("  3: "), std::string::npos) << info;
    const std::string bin = FileBytes(image / "mixed.bin");
    // The data track's 2048-byte sectors lead the BIN (bchunk knows no MODE1/2048 track), then
    // each audio track after its pause.
    const std::string data = bin.substr(0, 300 * 2048);
    std::ofstream(image / "data.iso", std::ios::binary) << data;
    ExpectImageHolds(image / "data.iso", tree_, scratch_);
    const size_t pause = 150 * kSector;
    std::string audio = std::string(pause, '\0') + pcm_[0];
    audio.resize(audio.size() + (kSector - pcm_[0].size() % kSector) % kSector + pause, '\0');
    audio += pcm_[1];
    EXPECT_TRUE(bin.compare(data.size(), audio.size(), audio) == 0);
  }

  // The disc-at-once image through a cue sheet compilation onto the CD-R.
  const fs::path image = scratch_ / ("image" + std::to_string(VX_WRITE_METHOD_DAO));
  ASSERT_EQ(CreateProject(VX_PROJECT_CUE, -1), VX_OK);
  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  const std::u16string cue = U16((image / "mixed.cue").string());
  TAddFileData add{};
  add.SourceFilePath = cue.c_str();
  add.DestinationPath = u"\\";
  ASSERT_EQ(AddFile(&add), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  BurnAndWait();

  // Sector by sector: the BIN's data sectors are the disc's user data, its audio sectors the
  // disc's audio from the first audio track's pause on.
  TTrackInfoData data{}, audio{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &data), VX_OK);
  ASSERT_EQ(DAGetTrackInformation(u"D:", 2, &audio), VX_OK);
  const std::string bin = FileBytes(image / "mixed.bin");
  const size_t dataBytes = static_cast<size_t>(data.Size) * 2048;
  const fs::path folder = fs::path(drives_.path()) / "a";
  EXPECT_TRUE(FileBytes(folder / "user.img", dataBytes) == bin.substr(0, dataBytes));
  const std::string raw = FileBytes(folder / "raw.img");
  std::string sectors;
  for (size_t lba = static_cast<size_t>(data.Size); sectors.size() < bin.size() - dataBytes;
       ++lba) {
    const size_t at = (lba - static_cast<size_t>(kRawFirst)) * kRawBlock;
    ASSERT_LE(at + kSector, raw.size());
    sectors.append(raw, at, kSector);
  }
  EXPECT_TRUE(sectors == bin.substr(dataBytes));
  EXPECT_EQ(int32_t{audio.StartLBA}, data.Size + 150);
}

// "MM:SS:FF" of a sector.
std::string Msf(int32_t sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60, sector % 75);
  return text;
}

// A mixed-mode CD copied into a BIN image: its cue sheet gives each audio track's pause to the
// audio track as INDEX 00, as the disc's Q sub-channel has it, so that the pause is no part of
// the data track; the image burns again as the same disc.
TEST_F(MixedModeBurning, ACopyIntoABinImageGivesEachAudioTrackItsPauseAndBurnsAgain) {
  Start({"cd-r", "cd-r"});
  events_.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  Compile(VX_WRITE_METHOD_TAO);
  BurnAndWait();
  TTrackInfoData info[3]{};
  for (int t = 0; t < 3; ++t) ASSERT_EQ(DAGetTrackInformation(u"D:", t + 1, &info[t]), VX_OK);

  const fs::path bin = scratch_ / "copy.bin";
  TImageCreateData record{};
  const std::u16string path = U16(bin.string());
  std::copy(path.begin(), path.end(), record.ImageFile);
  record.ImageFormat = VX_IMAGE_FORMAT_CUE_BIN;
  record.SectorsPerRead = 8;
  ASSERT_EQ(DACreateImage(u"D:", &record, VX_IMAGE_CREATE_COPY), VX_OK);
  ASSERT_EQ(events_.WaitForJobDone().burnDone, u"");
  std::string expected =
      "FILE \"copy.bin\" BINARY\r\n   TRACK 01 MODE1/2352\r\n"
      "   INDEX 01 00:00:00\r\n";
  for (int t = 1; t < 3; ++t) {
    expected += "   TRACK 0" + std::to_string(t + 1) + " AUDIO\r\n   INDEX 00 " +
                Msf(info[t].StartLBA - 150) + "\r\n   INDEX 01 " + Msf(info[t].StartLBA) + "\r\n";
  }
  EXPECT_EQ(FileBytes(scratch_ / "copy.cue"), expected);
  // bchunk takes each track from INDEX 01 to the next track's first index: the data track is
  // the disc's user data alone, and the audio track ends before the next one's pause.
  Shell("cd '" + scratch_.string() + "' && bchunk copy.bin copy.cue out");
  EXPECT_EQ(fs::file_size(scratch_ / "out01.iso"), uintmax_t(info[0].Size) * 2048);
  EXPECT_EQ(fs::file_size(scratch_ / "out02.cdr"), uintmax_t(info[1].Size) * 2352);

  // Through a cue sheet compilation the image is the same disc again: the data track's sectors
  // come whole from the image, its pre-gap as Mode 1 sectors the recorder takes.
  ASSERT_EQ(CreateProject(VX_PROJECT_CUE, -1), VX_OK);
  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  const std::u16string cue = U16((scratch_ / "copy.cue").string());
  TAddFileData add{};
  add.SourceFilePath = cue.c_str();
  add.DestinationPath = u"\\";
  ASSERT_EQ(AddFile(&add), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  BurnAndWait();
  for (int t = 0; t < 3; ++t) {
    TTrackInfoData again{};
    ASSERT_EQ(DAGetTrackInformation(u"E:", t + 1, &again), VX_OK);
    EXPECT_EQ(again.Format, info[t].Format) << t;
    EXPECT_EQ(int32_t{again.StartLBA}, int32_t{info[t].StartLBA}) << t;
  }
  ExpectDisc("b", {info[1].StartLBA, info[2].StartLBA});
}

}  // namespace
