// A track with sectors that do not read, grabbed and saved through the C interface: the file
// is written to its end with zeros where the disc gave nothing, and the job ends with the read
// error that names those sectors; a track of the same disc that reads whole ends well.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../jobs/audio_fixture.h"
#include "burn_helpers.h"
#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using namespace recorded;
using namespace audiotest;
using burntest::TextOf;

constexpr size_t kSector = 2352;
// Disc sectors inside track 2, whose index 1 is at 450: 50 to 54 and 60 into the track.
constexpr const char* kUnreadable = "500-504, 510";
constexpr size_t kHoles[][2] = {{50, 5}, {60, 1}};  // first sector into the track, count

// Not zero where tracks 2 and 3 begin, where a grab would drop it as silence.
uint8_t SampleByte(size_t track, size_t at) {
  return static_cast<uint8_t>(((at + 1) * 2654435761u >> 11) + track * 17 + 1);
}

// Track `track` (from 0) as recorded, with zeros where its sectors do not read.
std::vector<uint8_t> TrackAudio(size_t track, bool holes) {
  std::vector<uint8_t> audio(size_t{kTrackSectors} * kSector);
  for (size_t at = 0; at < audio.size(); ++at) audio[at] = SampleByte(track, at);
  if (holes) {
    for (const auto& [first, count] : kHoles) {
      std::fill_n(audio.begin() + static_cast<long>(first * kSector), count * kSector, 0);
    }
  }
  return audio;
}

std::u16string Path(const fs::path& path) { return KWideString::FromHost(path.string()).str(); }

// The recorded CD, whose drive then fails to read some sectors of track 2: the engine starts
// again after the recording, so that the drive takes its faults.
class TrackHoles : public RecordedAudioCD {
 protected:
  TrackHoles() {
    audio_ = [](size_t track, int32_t sector, int32_t count) {
      const std::vector<uint8_t> whole = TrackAudio(track, false);
      const auto from = whole.begin() + static_cast<long>(static_cast<size_t>(sector) * kSector);
      return std::vector<uint8_t>(from,
                                  from + static_cast<long>(static_cast<size_t>(count) * kSector));
    };
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RecordedAudioCD::SetUp());
    DeInitialize();
    std::ofstream(drives_.path() + "/a/drive.ini", std::ios::app)
        << "[faults]\nunreadable = " << kUnreadable << "\n";
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
    events_.Register();
  }

  std::u16string Save(int32_t track, const fs::path& file, int32_t format) {
    EXPECT_EQ(SaveTrackToFile(-2, track, Path(file).c_str(), format), VX_OK);
    return events_.WaitForJobDone().burnDone;
  }

  std::u16string Grab(int32_t track, const fs::path& file) {
    TGrabAudioTrackData data{};
    data.EncoderType = VX_ENCODER_FLAC;
    data.BitrateType = VX_BITRATE_CONSTANT;
    data.Quality = 5;
    data.NetworkTagsHandle = -1;
    EXPECT_EQ(GrabAudioTrack(&data, track, Path(file).c_str()), VX_OK);
    return events_.WaitForJobDone().burnDone;
  }

  burntest::JobEvents events_;
  Scratch scratch_;
};

TEST_F(TrackHoles, AGrabOrSaveOfATrackWithHolesEndsWithTheReadErrorNamingThem) {
  const std::u16string failure =
      TextOf(VX_UNRECOVERED_READ_ERROR) +
      u": 6 sectors of track 2 could not be read and came as zeros (500 - 504, 510)";
  const std::vector<uint8_t> holed = TrackAudio(1, true);

  EXPECT_EQ(Save(2, scratch_ / "t2.wav", VX_FILE_WAVE), failure);
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "t2.wav") == holed);

  EXPECT_EQ(Save(2, scratch_ / "t2.bin", VX_FILE_BIN), failure);
  EXPECT_TRUE(ReadBytes(scratch_ / "t2.bin") == holed);
  EXPECT_TRUE(fs::exists(scratch_ / "t2.cue"));

  EXPECT_EQ(Grab(2, scratch_ / "t2.flac"), failure);
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "t2.flac") == holed);
}

TEST_F(TrackHoles, ATrackOfTheSameDiscThatReadsWholeEndsWell) {
  const std::vector<uint8_t> whole = TrackAudio(2, false);
  EXPECT_EQ(Save(3, scratch_ / "t3.wav", VX_FILE_WAVE), u"");
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "t3.wav") == whole);
  EXPECT_EQ(Grab(3, scratch_ / "t3.flac"), u"");
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "t3.flac") == whole);
}

}  // namespace
