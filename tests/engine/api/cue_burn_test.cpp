// A cue sheet compilation through the C interface: a mixed-mode BIN/cue image (an ISO 9660 data
// track of 2048-byte sectors and two audio tracks in one BIN file, as our image recorder writes
// it) burned session-at-once onto two simulated CD-Rs and raw onto a third, and the discs hold
// the image sector by sector.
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

class CueBurning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("cue"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  JobEvents events_;
  fs::path scratch_;
};

TEST_F(CueBurning, AMixedModeImageIsOnTheDiscSectorBySector) {
  Start({"cd-r", "cd-r", "cd-r"});
  events_.Register();
  // The data track: an ISO 9660 image that genisoimage makes of a small tree.
  WriteTree(scratch_ / "tree", {{"readme.txt", Bytes(10000, 3)}, {"d/e.bin", Bytes(70000, 4)}});
  int status = 0;
  const std::string made =
      CommandOutput("genisoimage -quiet -r -o '" + (scratch_ / "data.iso").string() + "' '" +
                        (scratch_ / "tree").string() + "'",
                    status);
  ASSERT_EQ(status, 0) << made;
  std::string iso = FileBytes(scratch_ / "data.iso");
  iso.resize(std::max<size_t>(iso.size(), 300 * 2048), '\0');
  const size_t dataSectors = iso.size() / 2048;
  const std::string first = Bytes(600 * kSector, 5), second = Bytes(350 * kSector, 6);
  std::ofstream(scratch_ / "mixed.bin", std::ios::binary) << iso << first << second;
  const auto msf = [](size_t frames) {
    char text[64];
    std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", frames / 4500, frames / 75 % 60,
                  frames % 75);
    return std::string(text);
  };
  std::ofstream(scratch_ / "mixed.cue")
      << "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
      << "  TRACK 02 AUDIO\n    ISRC USRC17607839\n    INDEX 00 " << msf(dataSectors) << "\n"
      << "    INDEX 01 " << msf(dataSectors + 150) << "\n"
      << "  TRACK 03 AUDIO\n    INDEX 01 " << msf(dataSectors + 600) << "\n";

  ASSERT_EQ(CreateProject(VX_PROJECT_CUE, -1), VX_OK);
  PravikProjectOptions options = UnchangedOptions();
  options.EjectAfterBurn = 0;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  const std::u16string cue = U16((scratch_ / "mixed.cue").string());
  TAddFileData add{};
  add.SourceFilePath = cue.c_str();
  add.DestinationPath = u"\\";
  ASSERT_EQ(AddFile(&add), VX_OK);

  // The same compilation onto all three drives, the third written raw: each burn reads the
  // files anew.
  for (const char* drive : {"a", "b", "c"}) {
    SCOPED_TRACE(drive);
    const std::u16string name =
        std::u16string(1, static_cast<char16_t>(u'D' + (drive[0] - 'a'))) + u":";
    ASSERT_EQ(SetBurnDevice(name.c_str()), VX_OK);
    if (drive[0] == 'c') {
      options.WriteMethod = VX_WRITE_METHOD_DAO96;
      ASSERT_EQ(SetOptions(&options), VX_OK);
    }
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");

    TTrackInfoData info[3]{};
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(DAGetTrackInformation(name.c_str(), t + 1, &info[t]), VX_OK) << t;
    }
    EXPECT_EQ(info[0].Format, VX_TRACK_MODE1);
    EXPECT_EQ(int32_t{info[0].StartLBA}, 0);
    EXPECT_EQ(info[1].Format, VX_TRACK_AUDIO);
    EXPECT_EQ(int32_t{info[1].StartLBA}, static_cast<int32_t>(dataSectors + 150));
    EXPECT_EQ(int32_t{info[2].StartLBA}, static_cast<int32_t>(dataSectors + 600));

    // The data track's user data, then the audio sectors from the pause of track 2 on.
    const fs::path folder = fs::path(drives_.path()) / drive;
    EXPECT_TRUE(FileBytes(folder / "user.img", iso.size()) == iso);
    const std::string raw = FileBytes(folder / "raw.img");
    std::string audio;
    for (size_t lba = dataSectors; lba < dataSectors + 950; ++lba) {
      const size_t at = (lba - static_cast<size_t>(kRawFirst)) * kRawBlock;
      ASSERT_LE(at + kSector, raw.size());
      audio.append(raw, at, kSector);
    }
    EXPECT_TRUE(audio == first + second);
    vx_char isrc[13] = {};
    EXPECT_EQ(DAGetTrackISRC(name.c_str(), 2, isrc), VX_OK);
    EXPECT_EQ(std::u16string(isrc, 12), u"USRC17607839");
  }
}

}  // namespace
