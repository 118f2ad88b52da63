// Video CDs through the C interface: the MPEG entry exports, and a video CD and a super video
// CD of ffmpeg's clips burned onto simulated CD-Rs track at once and into the BIN/cue image
// recorder disc at once, which vcd-info reads and whose streams vcdxrip gives back as they were
// (independent tools, run as black boxes).
#include <gtest/gtest.h>

#include <condition_variable>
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

constexpr size_t kSector = 2352;
// Each sector in raw.img is followed by 96 further bytes, so the step from one to the next is 2448
// bytes, of which only the first 2352 go into a BIN.
constexpr size_t kRawBlock = kSector + 96;
constexpr int64_t kRawFirst = -45150;  // raw.img begins at this address

// VideoScanDone's codes, as they come.
class ScanEvents {
 public:
  void Register() { SetVideoScanDoneEventCallback(&ScanEvents::OnDone, this); }
  // Hands out the codes one at a time in the order they came. A code that arrives before the call
  // is not lost, since taken_ counts what was already handed out. There is no time limit: without
  // a callback this blocks.
  int32_t WaitForDone() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return codes_.size() > taken_; });
    return codes_[taken_++];
  }

 private:
  // Static, because the C interface takes a plain function and gives back the pointer passed in
  // Register. The lock lets the callback come from another thread than the one that waits.
  static void OnDone(const vx_char*, const vx_char*, int32_t code, const void*, void* self) {
    auto& events = *static_cast<ScanEvents*>(self);
    std::lock_guard guard(events.lock_);
    events.codes_.push_back(code);
    events.changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int32_t> codes_;
  size_t taken_ = 0;
};

class VideoCDBurning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("vcd"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // Makes three seconds of test picture and tone on the first call and returns the same file
  // afterwards, so the bytes compiled are the very ones that ExpectVideoCD compares with later.
  fs::path Clip(bool svcd) {
    const fs::path clip = scratch_ / (svcd ? "svcd.mpg" : "vcd.mpg");
    if (!fs::exists(clip)) {
      Shell(std::string("ffmpeg -v error -y -f lavfi -i testsrc=duration=3:size=") +
            (svcd ? "480x576:rate=25" : "352x240:rate=30000/1001") +
            " -f lavfi -i sine=duration=3 -target " + (svcd ? "pal-svcd" : "ntsc-vcd") +
            " -aspect 4:3 '" + clip.string() + "'");
    }
    return clip;
  }
  // Starts a new project for the burn device already set and adds the same clip twice, which gives
  // the disc two streams.
  void Compile(bool svcd, int32_t method) {
    ASSERT_EQ(CreateProject(svcd ? VX_PROJECT_SVCD : VX_PROJECT_VCD, -1), VX_OK);
    PravikProjectOptions options = UnchangedOptions();
    options.EjectAfterBurn = 0;
    options.WriteMethod = static_cast<uint8_t>(method);
    ASSERT_EQ(SetOptions(&options), VX_OK);
    for (int i = 0; i < 2; ++i) {
      // Held in a variable because add keeps only a pointer to the characters; a temporary would
      // be gone before AddFile reads it.
      const std::u16string path = U16(Clip(svcd).string());
      TAddFileData add{};
      add.SourceFilePath = path.c_str();
      add.DestinationPath = u"\\";
      ASSERT_EQ(AddFile(&add), VX_OK);
      // Each analysis is awaited before the next file is added, so both entries are in when they
      // are counted.
      ASSERT_EQ(scans_.WaitForDone(), VX_OK);
    }
    ASSERT_EQ(GetMpegCount(), 2);
  }
  void BurnAndWait() {
    // Burn returns while the job may still run; the disc or image may be read only after the wait
    // below.
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.burnDone, u"");
  }
  // vcd-info takes the disc for its kind, and vcdxrip gives back both streams as they were.
  void ExpectVideoCD(const fs::path& cue, bool svcd) {
    int status = 0;
    const std::string info =
        CommandOutput("vcd-info --no-banner --cue-file '" + cue.string() + "' 2>&1", status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find(svcd ? "SVCD detected" : "VCD 2.0 detected"), std::string::npos) << info;
    const fs::path rip = cue.parent_path() / "rip";
    fs::create_directories(rip);
    // vcdxrip writes its files into the working directory, hence the cd. The cue path has to be
    // absolute, as it is resolved after that change.
    const std::string ripped =
        CommandOutput("cd '" + rip.string() + "' && vcdxrip --nofiles --nosegments --cue-file '" +
                          cue.string() + "' 2>&1",
                      status);
    EXPECT_EQ(status, 0) << ripped;
    const std::string clip = FileBytes(Clip(svcd));
    for (const char* name : {"avseq01.mpg", "avseq02.mpg"}) {
      // Compared inside EXPECT_TRUE so that a mismatch prints the tool's output and not two whole
      // clips.
      EXPECT_TRUE(FileBytes(rip / name) == clip) << name << "\n" << ripped;
      const std::string duration =
          CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                            (rip / name).string() + "'",
                        status);
      EXPECT_EQ(status, 0);
      // atof gives 0 for output that is no number, which also falls outside 2.7 to 3.3.
      EXPECT_NEAR(std::atof(duration.c_str()), 3.0, 0.3) << name;
    }
  }
  // The disc of drive folder `drive` as a BIN of whole sectors with its cue sheet.
  fs::path DiscImage(const char* drive, const char16_t* device) {
    const fs::path folder = scratch_ / (std::string(drive) + "-disc");
    fs::create_directories(folder);
    const std::string raw = FileBytes(fs::path(drives_.path()) / drive / "raw.img");
    std::ofstream cue(folder / "disc.cue");
    cue << "FILE \"disc.bin\" BINARY\n";
    std::string bin;
    int32_t end = 0;
    // Track 1 holds the file system of the video CD, tracks 2 and 3 one clip each.
    for (int32_t t = 1; t <= 3; ++t) {
      TTrackInfoData track{};
      EXPECT_EQ(DAGetTrackInformation(device, t, &track), VX_OK) << t;
      EXPECT_EQ(track.Format, VX_TRACK_MODE2) << t;
      const int32_t start = track.StartLBA;
      char line[80];
      // The index counts from the start of disc.bin, which begins at address 0, with 75 sectors to
      // the second and 4500 to the minute: a start of 1000 gives 00:13:25.
      std::snprintf(line, sizeof line, "  TRACK %02d MODE2/2352\n    INDEX 01 %02d:%02d:%02d\n", t,
                    start / 4500, start / 75 % 60, start % 75);
      cue << line;
      // After the loop this is the address just past the last track, where the copy stops.
      end = start + track.Size;
    }
    for (int64_t lba = 0; lba < end; ++lba) {
      // Address 0 lies 45150 blocks into raw.img, at byte 110527200; what is recorded before it
      // stays out of the BIN.
      const size_t at = static_cast<size_t>(lba - kRawFirst) * kRawBlock;
      if (at + kSector > raw.size()) break;
      bin.append(raw, at, kSector);
    }
    std::ofstream(folder / "disc.bin", std::ios::binary) << bin;
    // The cue stream is closed on return, so the sheet is completely written before a tool opens
    // it.
    return folder / "disc.cue";
  }

  JobEvents events_;
  ScanEvents scans_;
  fs::path scratch_;
};

TEST_F(VideoCDBurning, TheEntryExportsActOnlyOnAVideoCD) {
  Start({"cd-r"});
  scans_.Register();
  // The data project of Initialize.
  EXPECT_EQ(GetMpegCount(), VX_NOT_ALLOWED);
  EXPECT_EQ(EraseMpegByIndex(0), VX_NOT_ALLOWED);
  EXPECT_EQ(SetVCDKeyHandler(0, 1, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(SetVCDTimeOutHandler(0, 10, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(StopMpegAction(), VX_NOT_ALLOWED);
  ASSERT_EQ(CreateProject(VX_PROJECT_VCD, -1), VX_OK);
  EXPECT_EQ(StopMpegAction(), VX_NOT_ALLOWED);  // nothing is analysed
  EXPECT_EQ(GetMpegCount(), 0);
  const std::u16string path = U16(Clip(false).string());
  TAddFileData add{};
  add.SourceFilePath = path.c_str();
  // Entries go into the root only; the same file is refused for a folder here and accepted for the
  // root below.
  add.DestinationPath = u"\\EXT";
  EXPECT_EQ(AddFile(&add), VX_NOT_ALLOWED);
  add.DestinationPath = u"\\";
  ASSERT_EQ(AddFile(&add), VX_OK);
  ASSERT_EQ(scans_.WaitForDone(), VX_OK);
  EXPECT_EQ(GetMpegCount(), 1);
  EXPECT_EQ(SetVCDKeyHandler(0, 100, 0), VX_BAD_PARAMETER);
  EXPECT_EQ(SetVCDKeyHandler(0, 104, 0), VX_OK);
  EXPECT_EQ(SetVCDTimeOutHandler(0, 120, 0), VX_OK);
  // One entry exists, so index 1 is out of range. The handler answers that with VX_BAD_PARAMETER,
  // the erase below with VX_NOT_ALLOWED.
  EXPECT_EQ(SetVCDTimeOutHandler(1, 120, 0), VX_BAD_PARAMETER);
  EXPECT_EQ(EraseMpegByIndex(1), VX_NOT_ALLOWED);
  EXPECT_EQ(EraseMpegByIndex(0), VX_OK);
  EXPECT_EQ(GetMpegCount(), 0);
}

// Each kind is burned twice from the same clips: onto its own blank CD-R, whose recording
// DiscImage turns into a BIN and cue, and into an image, where the recorder writes the cue sheet
// itself.
TEST_F(VideoCDBurning, OntoCDRsTrackAtOnceAndIntoImagesDiscAtOnce) {
  Start({"cd-r", "cd-r"});
  ASSERT_EQ(EnableImageDevice(1), VX_OK);
  events_.Register();
  scans_.Register();
  for (const bool svcd : {false, true}) {
    SCOPED_TRACE(svcd ? "svcd" : "vcd");
    // Drive D: records into folder a and E: into folder b, so the device and the folder given to
    // DiscImage must change together.
    const char16_t* device = svcd ? u"E:" : u"D:";
    ASSERT_EQ(SetBurnDevice(device), VX_OK);
    Compile(svcd, VX_WRITE_METHOD_TAO);
    BurnAndWait();
    ExpectVideoCD(DiscImage(svcd ? "b" : "a", device), svcd);

    const fs::path image = scratch_ / (svcd ? "svcd-image" : "vcd-image");
    fs::create_directories(image);
    ASSERT_EQ(SetBurnDevice(u"#:"), VX_OK);
    ASSERT_EQ(SetImageFilePath(U16((image / "disc.cue").string()).c_str()), VX_OK);
    Compile(svcd, VX_WRITE_METHOD_DAO);
    BurnAndWait();
    ExpectVideoCD(image / "disc.cue", svcd);
  }
}

}  // namespace
