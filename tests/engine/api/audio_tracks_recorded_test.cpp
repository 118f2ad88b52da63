// Tracks of an audio CD grabbed into encoded files, saved as files and played through the C
// interface, and the audio file functions; every file checked with ffmpeg and ffprobe.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../jobs/audio_fixture.h"
#include "../jobs/audio_output.h"
#include "core/logger.h"
#include "devices/sg_driver.h"
#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using namespace recorded;
using namespace audiotest;

constexpr size_t kSector = 2352;
// Track 3 opens with two seconds and 1001 bytes of digital silence: its first sound is the
// second byte of a stereo sample.
constexpr size_t kSilentBytes = 150 * kSector + 1001;

uint8_t SampleByte(size_t track, size_t at) {
  if (track == 2 && at < kSilentBytes) return 0;
  return static_cast<uint8_t>(((at + 1) * 2654435761u >> 11) + track * 17);
}

// The track's audio as recorded, from `skip` bytes on.
std::vector<uint8_t> TrackAudio(size_t track, size_t skip = 0) {
  std::vector<uint8_t> audio;
  for (size_t at = skip; at < size_t{kTrackSectors} * kSector; ++at)
    audio.push_back(SampleByte(track, at));
  return audio;
}

// The end of the job: the BurnDone text, empty when the job succeeded.
class JobResult {
 public:
  JobResult() {
    SetBurnDoneEventCallback(&JobResult::OnBurnDone, this);
    SetJobDoneEventCallback(&JobResult::OnJobDone, this);
  }
  ~JobResult() {
    SetBurnDoneEventCallback(nullptr, nullptr);
    SetJobDoneEventCallback(nullptr, nullptr);
  }
  std::u16string Wait() {
    std::unique_lock guard(lock_);
    done_.wait(guard, [&] { return ended_; });
    return error_;
  }

 private:
  static void OnBurnDone(const vx_char* text, void* user) {
    auto& self = *static_cast<JobResult*>(user);
    std::lock_guard guard(self.lock_);
    self.error_ = text ? text : u"";
  }
  static void OnJobDone(void* user) {
    auto& self = *static_cast<JobResult*>(user);
    std::lock_guard guard(self.lock_);
    self.ended_ = true;
    self.done_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable done_;
  std::u16string error_;
  bool ended_ = false;
};

std::u16string TextOf(int32_t code) {
  std::vector<vx_char> text(512);
  int32_t length = static_cast<int32_t>(text.size());
  EXPECT_EQ(GetText(code, text.data(), &length), VX_OK);
  return text.data();
}

std::u16string Path(const fs::path& path) { return KWideString::FromHost(path.string()).str(); }

class AudioTracks : public RecordedAudioCD {
 protected:
  AudioTracks() {
    audio_ = [](size_t track, int32_t sector, int32_t count) {
      std::vector<uint8_t> audio(static_cast<size_t>(count) * kSector);
      for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = SampleByte(track, static_cast<size_t>(sector) * kSector + i);
      return audio;
    };
  }
  void SetUp() override {
    RecordedAudioCD::SetUp();
    ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  }

  static TGrabAudioTrackData Record(uint8_t encoder, uint8_t mode = VX_BITRATE_CONSTANT) {
    TGrabAudioTrackData data{};
    data.BitRate = 128;
    data.MinBitRate = 96;
    data.MaxBitRate = 192;
    data.Quality = 5;
    data.BitrateType = mode;
    data.EncoderType = encoder;
    data.TagExtraction = VX_TAGS_CD_TEXT;
    data.NetworkTagsHandle = -1;
    return data;
  }

  // Grabs track 3 into `file`: the job's BurnDone text.
  std::u16string Grab(const TGrabAudioTrackData& data, const fs::path& file) {
    JobResult result;
    EXPECT_EQ(GrabAudioTrack(&data, 3, Path(file).c_str()), VX_OK);
    return result.Wait();
  }

  Scratch scratch_;
};

TEST_F(AudioTracks, AGrabToFlacIsBitExactFromTheFirstWholeSampleOfSound) {
  const fs::path file = scratch_ / "track3.flac";
  EXPECT_EQ(Grab(Record(VX_ENCODER_FLAC), file), u"");
  // Dropped silence ends at the sample that holds the first sound, never inside it.
  EXPECT_TRUE(DecodedByFfmpeg(file) == TrackAudio(2, kSilentBytes - kSilentBytes % 4));
  EXPECT_EQ(Probe(file, "format_tags=title"), "Close \u00e0 la fin");
}

TEST_F(AudioTracks, AGrabReachesEveryFormat) {
  const double seconds =
      static_cast<double>(kTrackSectors * kSector - 1000 - 150 * kSector) / 176400;
  const struct {
    uint8_t encoder;
    const char* name;
    const char* codec;
  } cases[] = {{VX_ENCODER_MP3, "t.mp3", "mp3"},
               {VX_ENCODER_AAC, "t.aac", "aac"},
               {VX_ENCODER_OGG_VORBIS, "t.ogg", "vorbis"},
               {VX_ENCODER_OPUS, "t.opus", "opus"}};
  for (const auto& c : cases) {
    const fs::path file = scratch_ / c.name;
    EXPECT_EQ(Grab(Record(c.encoder), file), u"") << c.name;
    EXPECT_EQ(Probe(file, "stream=codec_name"), c.codec) << c.name;
    EXPECT_NEAR(std::stod(Probe(file, "format=duration")), seconds, 0.08) << c.name;
  }
  // A file that cannot be made ends the job with an error, not with a good grab.
  EXPECT_NE(Grab(Record(VX_ENCODER_FLAC), scratch_ / "missing" / "t.flac"), u"");
  EXPECT_NE(Grab(Record(9), scratch_ / "kind.bin"), u"");
}

// Some while after a grab the drive is told to stop turning: its power status (MMC-5 6.6.2.3,
// asked through a device of the test's own) goes from active to standby.
TEST_F(AudioTracks, TheDriveStopsTurningAfterAGrab) {
  constexpr uint8_t kPowerClass = 0x04, kActive = 1, kStandby = 3;
  KLogger log;
  auto driver = DrvLib::SGDriver::Create(log);
  ASSERT_TRUE(driver->Scan());
  auto drive = driver->CreateDevice(0);  // D:
  ASSERT_NE(drive, nullptr);
  const auto power = [&] {
    std::array<uint8_t, 8> reply{};
    EXPECT_TRUE(drive->GetEventStatusNotification(kPowerClass, reply));
    return reply[5];
  };
  EXPECT_EQ(power(), kActive);
  EXPECT_EQ(Grab(Record(VX_ENCODER_FLAC), scratch_ / "t.flac"), u"");
  for (int wait = 0; wait < 3000 && power() != kStandby; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(power(), kStandby);
}

// The titles of an online answer: the track's own title and comment, the disc's artist (the
// track has none of its own), genre and year.
int32_t StoreAnswer() {
  NetworkDiscTags tags;
  tags.Artist = u"Online \"Band\" --artist";
  tags.Title = u"Online Album";
  tags.Genre = u"Art Rock";
  tags.Year = 2026;
  tags.Tracks = {
      {150, u"", u"One", u""}, {600, u"", u"Two", u""}, {1050, u"", u"Fin; -y", u"Note"}};
  int32_t handle = -1;
  EXPECT_EQ(Engine().AddNetworkTagsHandle(tags, handle), VX_OK);
  return handle;
}

TEST_F(AudioTracks, AGrabTakesItsTagsFromTheOnlineAnswerAndClosesIt) {
  struct Tags {
    std::string title, artist, comment, genre, year;
  };
  TGrabAudioTrackData data = Record(VX_ENCODER_FLAC);
  // A grab of track 3 with tags from `source` and the answer of `handle`: the file's tags.
  const auto grab = [&](uint8_t source, int32_t handle, const char* name) {
    data.TagExtraction = source;
    data.NetworkTagsHandle = handle;
    const fs::path file = scratch_ / name;
    EXPECT_EQ(Grab(data, file), u"") << name;
    return Tags{Probe(file, "format_tags=title"), Probe(file, "format_tags=artist"),
                Probe(file, "format_tags=comment"), Probe(file, "format_tags=genre"),
                Probe(file, "format_tags=year")};
  };
  // The answer alone: every text, as metadata, whatever characters it holds.
  const int32_t handle = StoreAnswer();
  const Tags online = grab(VX_TAGS_NETWORK, handle, "online.flac");
  EXPECT_EQ(online.title, "Fin; -y");
  EXPECT_EQ(online.artist, "Online \"Band\" --artist");
  EXPECT_EQ(online.comment, "Note");
  EXPECT_EQ(online.genre, "Art Rock");
  EXPECT_EQ(online.year, "2026");
  // The grab has closed the answer: a second grab with it has no online tags.
  int32_t value = 0;
  EXPECT_EQ(GetNetworkDiskTagInt(handle, VX_NETWORK_TAG_YEAR, &value), VX_INVALID_HANDLE);
  EXPECT_EQ(grab(VX_TAGS_NETWORK, handle, "closed.flac").title, "");

  // CD-Text over the answer keeps the answer's genre and year beside the disc's title; the
  // answer over CD-Text has the answer's title.
  const Tags over = grab(VX_TAGS_CD_TEXT_NETWORK, StoreAnswer(), "cdtext-over.flac");
  EXPECT_EQ(over.title, "Close \u00e0 la fin");
  EXPECT_EQ(over.genre, "Art Rock");
  EXPECT_EQ(over.year, "2026");
  EXPECT_EQ(grab(VX_TAGS_NETWORK_CD_TEXT, StoreAnswer(), "online-over.flac").title, "Fin; -y");
}

TEST_F(AudioTracks, AGrabIsRefusedBeforeAnyJobWhereItCannotBe) {
  const TGrabAudioTrackData data = Record(VX_ENCODER_FLAC);
  const std::u16string file = Path(scratch_ / "x.flac");
  EXPECT_EQ(GrabAudioTrack(nullptr, 3, file.c_str()), VX_BAD_PARAMETER);
  EXPECT_EQ(GrabAudioTrack(&data, 9, file.c_str()), VX_BAD_PARAMETER);  // no such track
  EXPECT_EQ(DAGrabAudioTrack(u"E:", &data, 1, file.c_str()), VX_NO_MEDIUM);
  EXPECT_EQ(DAGrabAudioTrack(u"Q:", &data, 1, file.c_str()), VX_NOT_ALLOWED);
  EXPECT_FALSE(fs::exists(scratch_ / "x.flac"));
}

TEST_F(AudioTracks, ASavedTrackIsTheTrackAsWaveOrRawSectorsWithItsCueSheet) {
  {
    JobResult result;
    ASSERT_EQ(SaveTrackToFile(-1, 3, Path(scratch_ / "t.wav").c_str(), VX_FILE_WAVE), VX_OK);
    EXPECT_EQ(result.Wait(), u"");
  }
  EXPECT_EQ(Probe(scratch_ / "t.wav", "stream=codec_name"), "pcm_s16le");
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "t.wav") == TrackAudio(2));
  {
    JobResult result;
    ASSERT_EQ(DASaveTrackToFile(u"D:", 3, Path(scratch_ / "t.bin").c_str(), VX_FILE_BIN), VX_OK);
    EXPECT_EQ(result.Wait(), u"");
  }
  EXPECT_TRUE(ReadBytes(scratch_ / "t.bin") == TrackAudio(2));
  std::ifstream cue(scratch_ / "t.cue");
  const std::string sheet{std::istreambuf_iterator<char>(cue), std::istreambuf_iterator<char>()};
  EXPECT_NE(sheet.find("TRACK 01 AUDIO"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("INDEX 01 00:00:00"), std::string::npos) << sheet;
  // bchunk, which knows nothing of us, makes the WAVE file of the track from the pair.
  ASSERT_TRUE(Capture("cd " + Quoted(scratch_.path()) + " && bchunk -w t.bin t.cue out"));
  EXPECT_TRUE(DecodedByFfmpeg(scratch_ / "out01.wav") == TrackAudio(2));
}

// A file that takes nothing (a full disk) ends the job with the write error, not as a good
// one.
TEST_F(AudioTracks, ASaveThatCannotBeWrittenEndsWithTheWriteError) {
  JobResult result;
  ASSERT_EQ(SaveTrackToFile(-1, 3, u"/dev/full", VX_FILE_BIN), VX_OK);
  EXPECT_EQ(result.Wait(), TextOf(VX_WRITE_ERROR));
}

TEST_F(AudioTracks, SavingIsRefusedWhereTheTrackDoesNotSuitOrTheDeviceIsNotOne) {
  const std::u16string file = Path(scratch_ / "t.iso");
  EXPECT_EQ(SaveTrackToFile(-1, 3, file.c_str(), VX_FILE_ISO), VX_NOT_ALLOWED);
  EXPECT_EQ(SaveTrackToFile(-1, 3, file.c_str(), VX_FILE_MPEG), VX_NOT_ALLOWED);
  EXPECT_EQ(SaveTrackToFile(-1, 3, nullptr, VX_FILE_WAVE), VX_BAD_PARAMETER);
  EXPECT_EQ(DASaveTrackToFile(u"E:", 3, file.c_str(), VX_FILE_WAVE), VX_NOT_ALLOWED);
  ASSERT_EQ(AddBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(SaveTrackToFile(-1, 3, file.c_str(), VX_FILE_WAVE), VX_NOT_ALLOWED);
  // The track is checked on the device the job reads: E: holds no disc, whatever D: holds.
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(SaveTrackToFile(-1, 3, file.c_str(), VX_FILE_WAVE), VX_NOT_ALLOWED);
  EXPECT_FALSE(fs::exists(scratch_ / "t.iso"));
}

TEST_F(AudioTracks, APlayedTrackReachesTheSoundOutputWhole) {
  const fs::path capture = scratch_ / "played.raw";
  SoundConfig sound(scratch_.path(), capture);
  {
    JobResult result;
    ASSERT_EQ(PlayAudioTrack(3), VX_OK);
    EXPECT_EQ(result.Wait(), u"");
  }
  EXPECT_TRUE(ReadBytes(capture) == TrackAudio(2));
  SoundConfig none(scratch_.path());
  JobResult result;
  ASSERT_EQ(DAPlayAudioTrack(u"D:", 3), VX_OK);
  EXPECT_EQ(result.Wait(), TextOf(VX_GENERAL_ERROR));
}

TEST_F(AudioTracks, AudioFilesAreTimedMeasuredAndPlayed) {
  const fs::path file = scratch_ / "a.mp3";
  MakeAudio(file, 3.9, "-c:a libmp3lame");
  const fs::path flac = scratch_ / "a.flac";
  MakeAudio(flac, 3.9, "-ac 2 -c:a flac");
  int32_t seconds = 0;
  double precise = 0, bytes = 0;
  EXPECT_EQ(GetPlayTime(Path(flac).c_str(), &seconds), VX_OK);
  EXPECT_EQ(seconds, 3);
  EXPECT_EQ(GetPrecisePlayTime(Path(flac).c_str(), &precise), VX_OK);
  EXPECT_DOUBLE_EQ(precise, 3.9);
  EXPECT_EQ(GetAudioFileSize(Path(flac).c_str(), &bytes), VX_OK);
  EXPECT_EQ(bytes, 293.0 * kSector);  // 171990 samples fill 292.5 sectors
  // A file without samples still takes one sector.
  const fs::path empty = scratch_ / "empty.wav";
  WriteBytes(empty, {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                     ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
                     2,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0});
  EXPECT_EQ(GetAudioFileSize(Path(empty).c_str(), &bytes), VX_OK);
  EXPECT_EQ(bytes, 1.0 * kSector);
  EXPECT_EQ(GetPlayTime(Path(file).c_str(), &seconds), VX_OK);
  EXPECT_EQ(seconds, 3);
  const std::u16string missing = Path(scratch_ / "none.wav");
  EXPECT_EQ(GetPlayTime(missing.c_str(), &seconds), VX_INVALID_FORMAT);
  EXPECT_EQ(GetPrecisePlayTime(missing.c_str(), &precise), VX_INVALID_FORMAT);
  EXPECT_EQ(GetAudioFileSize(missing.c_str(), &bytes), VX_INVALID_FORMAT);
  EXPECT_EQ(GetPlayTime(nullptr, &seconds), VX_BAD_PARAMETER);
  EXPECT_EQ(GetPlayTime(missing.c_str(), nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(LoadBassPlugin(u"bassflac.dll"), VX_OK);
  EXPECT_EQ(LoadBassPlugin(u"C:\\x\\bass_fx.dll"), VX_PLUGIN_LOAD_ERROR);
  EXPECT_EQ(LoadBassPlugin(nullptr), VX_BAD_PARAMETER);

  const fs::path capture = scratch_ / "played.raw";
  {
    SoundConfig none(scratch_.path());
    EXPECT_EQ(PlayAudioFile(Path(flac).c_str()), VX_INVALID_FORMAT);
  }
  SoundConfig sound(scratch_.path(), capture);
  EXPECT_EQ(PlayAudioFile(missing.c_str()), VX_INVALID_FORMAT);
  ASSERT_EQ(PlayAudioFile(Path(flac).c_str()), VX_OK);
  // Whatever was heard before the stop is the file from its start.
  EXPECT_EQ(AudioFileStop(), VX_OK);
  const auto played = ReadBytes(capture);
  const auto pcm = DecodedByFfmpeg(flac);
  const size_t heard = std::min(played.size(), pcm.size());
  EXPECT_TRUE(std::equal(played.begin(), played.begin() + static_cast<long>(heard), pcm.begin()));
}

}  // namespace

namespace {

// A Mode 2 sector of a video CD image: sync, header, subheader, then 2324 bytes that begin
// with an MPEG pack header in the even sectors.
std::vector<uint8_t> Mode2Sector(int32_t lba) {
  std::vector<uint8_t> sector(kSector, 0);
  std::fill(sector.begin() + 1, sector.begin() + 11, 0xFF);
  const int32_t address = lba + 150;
  const auto bcd = [](int v) { return static_cast<uint8_t>(v / 10 << 4 | v % 10); };
  sector[12] = bcd(address / 4500);
  sector[13] = bcd(address / 75 % 60);
  sector[14] = bcd(address % 75);
  sector[15] = 2;
  sector[18] = sector[22] = 0x20;  // Form 2
  for (size_t i = 24; i < 24 + 2324; ++i) sector[i] = static_cast<uint8_t>(i + lba * 3);
  if (lba % 2 == 0) {
    sector[24] = sector[25] = 0;
    sector[26] = 1;
    sector[27] = 0xBA;
  }
  return sector;
}

// `image` as the BIN file `bin` of one track of `kind` ("AUDIO", "MODE2/2352"), with its cue
// sheet beside it, read as the disc (">"); the image recorder is the one burn device that
// saving a track asks for.
void ReadAsDisc(const fs::path& bin, const std::vector<uint8_t>& image, const std::string& kind) {
  WriteBytes(bin, image);
  fs::path cue = bin;
  std::ofstream(cue.replace_extension(".cue"))
      << "FILE \"" << bin.filename().string() << "\" BINARY\n  TRACK 01 " << kind
      << "\n    INDEX 01 00:00:00\n";
  ASSERT_EQ(SetImageFilePath(Path(bin).c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  ASSERT_EQ(SetBurnDevice(u"#"), VX_OK);
}

// The image file read as the disc is never the file that a track of it is saved or grabbed
// into: opening that file would empty the source.
TEST(AudioImage, ATrackIsNeverWrittenOverItsImage) {
  simdrives::SimulatedDrives drives;
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
  Scratch scratch;
  const fs::path bin = scratch / "audio.bin";
  std::vector<uint8_t> image(300 * kSector);
  for (size_t i = 0; i < image.size(); ++i) image[i] = SampleByte(0, i);
  ReadAsDisc(bin, image, "AUDIO");
  TGrabAudioTrackData data{};
  data.EncoderType = VX_ENCODER_FLAC;
  data.NetworkTagsHandle = -1;
  EXPECT_EQ(GrabAudioTrack(&data, 1, Path(bin).c_str()), VX_NOT_ALLOWED);
  EXPECT_EQ(SaveTrackToFile(-2, 1, Path(bin).c_str(), VX_FILE_WAVE), VX_NOT_ALLOWED);
  EXPECT_TRUE(ReadBytes(bin) == image);
  DeInitialize();
}

TEST(Mode2Image, IsSavedAsMode2SectorsAndAsItsMpegStream) {
  simdrives::SimulatedDrives drives;
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
  Scratch scratch;
  const fs::path bin = scratch / "vcd.bin";
  std::vector<uint8_t> image, mpeg;
  for (int32_t lba = 0; lba < 320; ++lba) {
    const auto sector = Mode2Sector(lba);
    image.insert(image.end(), sector.begin(), sector.end());
    if (lba % 2 == 0) mpeg.insert(mpeg.end(), sector.begin() + 24, sector.begin() + 24 + 2324);
  }
  ReadAsDisc(bin, image, "MODE2/2352");
  {
    JobResult result;
    ASSERT_EQ(SaveTrackToFile(-2, 1, Path(scratch / "copy.bin").c_str(), VX_FILE_BIN), VX_OK);
    EXPECT_EQ(result.Wait(), u"");
  }
  EXPECT_TRUE(ReadBytes(scratch / "copy.bin") == image);
  std::ifstream cue(scratch / "copy.cue");
  const std::string sheet{std::istreambuf_iterator<char>(cue), std::istreambuf_iterator<char>()};
  EXPECT_NE(sheet.find("TRACK 01 MODE2/2352"), std::string::npos) << sheet;
  {
    JobResult result;
    ASSERT_EQ(SaveTrackToFile(-2, 1, Path(scratch / "video.mpg").c_str(), VX_FILE_MPEG), VX_OK);
    EXPECT_EQ(result.Wait(), u"");
  }
  EXPECT_TRUE(ReadBytes(scratch / "video.mpg") == mpeg);
  EXPECT_EQ(SaveTrackToFile(-2, 1, Path(scratch / "t.wav").c_str(), VX_FILE_WAVE), VX_NOT_ALLOWED);
  DeInitialize();
}

}  // namespace
