// Audio CDs through the C interface: twelve tracks (WAVE, FLAC and a 48 kHz mono MP3) with
// CD-Text, ISRCs, a catalogue number, pauses and indexes, burned into a BIN/cue image through the
// image recorder (track-at-once and session-at-once) and onto simulated CD-Rs (raw too). The
// lossless tracks must come back bit for bit, as bchunk and cd-info read the image and as the
// simulated drive recorded them, and the settings as the disc's sub-channel and lead-in carry
// them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

std::string Pcm(size_t frames, uint32_t seed) { return Bytes(frames * 4, seed); }

// One track as it is set.
struct Track {
  std::string pcm;  // what the source decodes to
  bool lossy = false;
  fs::path source;
  std::u16string title;
  std::u16string isrc;
  int32_t pause = 2;  // seconds, or frames with inFrames
  bool inFrames = false;
  std::vector<int32_t> indexes;

  size_t Sectors() const { return std::max<size_t>((pcm.size() + kSector - 1) / kSector, 300); }
};

const std::u16string kAlbum = u"Twelve \"Quoted\" Songs";
const std::u16string kCatalogue = u"4006381333931";

// Twelve tracks in `folder`: WAVE files, one FLAC file and a 48 kHz mono MP3 file, made at
// test time. Lengths end inside a sector, one is shorter than four seconds.
std::vector<Track> TwelveTracks(const fs::path& folder) {
  std::vector<Track> tracks(12);
  for (size_t i = 0; i < tracks.size(); ++i) {
    Track& t = tracks[i];
    t.pcm = Pcm(i == 3 ? 44100 : 44100 * 4 + 97 * i + 13, static_cast<uint32_t>(100 + i));
    t.title = u"Song " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    if (i != 5) {
      t.isrc = u"USRC1" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"000" +
               std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) + u"12";
      t.isrc.resize(12, u'0');
    }
    t.source = folder / ("track " + std::to_string(i) + ".wav");
    std::ofstream(t.source, std::ios::binary) << Wave(t.pcm);
  }
  int status = 0;
  const auto run = [&status](const std::string& command) {
    const std::string out = CommandOutput("ffmpeg -nostdin -y -v error " + command, status);
    EXPECT_EQ(status, 0) << out;
  };
  Track& flac = tracks[7];
  const fs::path wave = flac.source;
  flac.source.replace_extension(".flac");
  run("-i '" + wave.string() + "' -c:a flac '" + flac.source.string() + "'");
  Track& mp3 = tracks[11];
  mp3.source = folder / "tone.mp3";
  run("-f lavfi -i 'sine=frequency=440:sample_rate=48000:duration=5.3' -ac 1 -c:a libmp3lame '" +
      mp3.source.string() + "'");
  mp3.pcm = CommandOutput("ffmpeg -nostdin -v error -i '" + mp3.source.string() +
                              "' -f s16le -ar 44100 -ac 2 - 2>/dev/null",
                          status);
  mp3.lossy = true;

  tracks[1].pause = 0;
  tracks[2].pause = 10;
  tracks[2].inFrames = true;
  tracks[4].pause = 3;
  tracks[6].indexes = {75, 180};
  tracks[9].indexes = {1};
  return tracks;
}

class AudioBurning : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("audio"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  void StartEngine(std::initializer_list<const char*> discs, bool imageRecorder) {
    Start(discs, imageRecorder);
    events_.Register();
  }

  // A new audio compilation of the tracks, with all their settings, written `method`.
  void Compile(const std::vector<Track>& tracks, int32_t method) {
    ASSERT_EQ(CreateProject(VX_PROJECT_AUDIO, -1), VX_OK);
    PravikProjectOptions options = UnchangedOptions();
    options.EjectAfterBurn = 0;
    options.WriteMethod = method;
    ASSERT_EQ(SetOptions(&options), VX_OK);
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::u16string source = U16(tracks[i].source.string());
      TAddFileData add{};
      add.SourceFilePath = source.c_str();
      add.DestinationPath = u"\\";
      add.FileName = u"ignored";
      ASSERT_EQ(AddFile(&add), VX_OK) << i;
    }
    TAudioFilePropertyData disc{};
    disc.SourceFilePath = u"\\";
    disc.Title = kAlbum.c_str();
    disc.Performer = u"The Band";
    disc.MCN_ISRC = kCatalogue.c_str();
    disc.Pause = 0;
    ASSERT_EQ(SetAudioFileProperty(&disc), VX_OK);
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::u16string name = U16((i < 9 ? "0" : "") + std::to_string(i + 1));
      TAudioFilePropertyData data{};
      data.SourceFilePath = name.c_str();
      data.Title = tracks[i].title.c_str();
      data.MCN_ISRC = tracks[i].isrc.c_str();
      data.Pause = tracks[i].pause;
      data.PauseInFrames = tracks[i].inFrames ? 1 : 0;
      data.Indexes = tracks[i].indexes.data();
      data.IndexCount = static_cast<int32_t>(tracks[i].indexes.size());
      ASSERT_EQ(SetAudioFileProperty(&data), VX_OK) << i;
    }
  }

  void BurnAndWait() {
    ASSERT_EQ(Burn(), VX_OK);
    const JobEvents::End end = events_.WaitForJobDone();
    EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
    EXPECT_EQ(end.burnDone, u"");
  }

  // The pause before track i (0-based) in frames, as burned: track-at-once gives every track
  // the recorder's two seconds.
  static size_t PauseFrames(const std::vector<Track>& tracks, size_t i, int32_t method) {
    if (i == 0 || method == VX_WRITE_METHOD_TAO) return 150;
    return tracks[i].inFrames ? tracks[i].pause : tracks[i].pause * 75;
  }

  JobEvents events_;
  fs::path scratch_;
};

// A track's sectors hold its PCM, then silence; a lossy track is sound, not silence.
void ExpectTrack(const std::string& sectors, const Track& track, size_t i) {
  if (track.lossy) {
    EXPECT_NE(sectors.find_first_not_of('\0'), std::string::npos) << "track " << i + 1;
    return;
  }
  ASSERT_GE(sectors.size(), track.pcm.size()) << i;
  EXPECT_TRUE(sectors.compare(0, track.pcm.size(), track.pcm) == 0) << "track " << i + 1;
  EXPECT_EQ(sectors.find_first_not_of('\0', track.pcm.size()), std::string::npos)
      << "track " << i + 1;
}

TEST_F(AudioBurning, TheImageRecorderWritesBinAndCueThatOthersReadAsSet) {
  StartEngine({}, true);
  const std::vector<Track> tracks = TwelveTracks(scratch_);
  for (const int32_t method : {VX_WRITE_METHOD_DAO, VX_WRITE_METHOD_TAO}) {
    SCOPED_TRACE(method);
    const fs::path folder = scratch_ / ("image" + std::to_string(method));
    fs::create_directories(folder);
    ASSERT_EQ(SetImageFilePath(U16((folder / "disc.cue").string()).c_str()), VX_OK);
    Compile(tracks, method);
    BurnAndWait();
    ASSERT_TRUE(fs::exists(folder / "disc.bin"));

    // bchunk cuts the BIN at the cue sheet's indexes into one WAVE file per track, from its
    // last index to the next track's pause.
    int status = 0;
    const std::string out =
        CommandOutput("cd '" + folder.string() + "' && bchunk -w disc.bin disc.cue t", status);
    ASSERT_EQ(status, 0) << out;
    std::vector<size_t> starts;  // of index 1, in sectors from the BIN's start
    for (size_t i = 0; i < tracks.size(); ++i) {
      starts.push_back(
          i == 0 ? 0 : starts.back() + tracks[i - 1].Sectors() + PauseFrames(tracks, i, method));
      char name[32];
      std::snprintf(name, sizeof name, "t%02zu.wav", i + 1);
      const std::string wave = FileBytes(folder / name);
      ASSERT_GT(wave.size(), 44u) << name;
      const size_t from = tracks[i].indexes.empty() || method == VX_WRITE_METHOD_TAO
                              ? 0
                              : static_cast<size_t>(tracks[i].indexes.back());
      std::string data = std::string(from * kSector, '\0') + wave.substr(44);
      std::copy_n(tracks[i].pcm.begin(), std::min(tracks[i].pcm.size(), from * kSector),
                  data.begin());
      // Each pause lies before its track, as a drive writes it: none follows the last track.
      EXPECT_EQ(data.size(), tracks[i].Sectors() * kSector) << name;
      ExpectTrack(data, tracks[i], i);
    }

    // cd-info finds the tracks where they were burned (disc at once copy-permitted) and the
    // catalogue number; cueprint the ISRCs.
    const std::string cue = (folder / "disc.cue").string();
    const std::string info =
        CommandOutput("cd-info --no-device-info --no-cddb --cue-file '" + cue + "'", status);
    EXPECT_NE(info.find("Media Catalog Number (MCN): 4006381333931"), std::string::npos) << info;
    for (size_t i = 0; i < tracks.size(); ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%3zu: %02zu:%02zu:%02zu  %06zu audio  false  %s", i + 1,
                    (starts[i] + 150) / 4500, (starts[i] + 150) / 75 % 60, (starts[i] + 150) % 75,
                    starts[i], method == VX_WRITE_METHOD_DAO ? "yes" : "no ");
      EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
    const std::string isrcs = CommandOutput("cueprint -d '' -t '%n %i\n' '" + cue + "'", status);
    EXPECT_EQ(status, 0) << isrcs;
    std::string expected;
    for (size_t i = 0; i < tracks.size(); ++i) {
      expected += std::to_string(i + 1) + " " +
                  std::string(tracks[i].isrc.begin(), tracks[i].isrc.end()) + "\n";
    }
    EXPECT_EQ(isrcs, expected);

    // Session at once, the lead-in's CD-Text is in the sheet: the disc's title and performer
    // and each track's title. A cue sheet has no escape for a double quote within a text: it
    // becomes two apostrophes.
    if (method != VX_WRITE_METHOD_DAO) continue;
    const std::string album = "Twelve ''Quoted'' Songs";
    const std::string texts =
        CommandOutput("cueprint -d '%T|%P\n' -t '%n %t\n' '" + cue + "'", status);
    EXPECT_EQ(status, 0) << texts;
    expected = album + "|The Band\n";
    for (size_t i = 0; i < tracks.size(); ++i) {
      expected += std::to_string(i + 1) + " " +
                  std::string(tracks[i].title.begin(), tracks[i].title.end()) + "\n";
    }
    EXPECT_EQ(texts, expected);
    EXPECT_NE(info.find("CD-TEXT for Disc:\n\tTITLE: " + album + "\n\tPERFORMER: The Band\n"),
              std::string::npos)
        << info;
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string track =
          "CD-TEXT for Track " + std::string(i < 9 ? " " : "") + std::to_string(i + 1) +
          ":\n\tTITLE: " + std::string(tracks[i].title.begin(), tracks[i].title.end()) + "\n";
      EXPECT_NE(info.find(track), std::string::npos) << track << info;
    }
  }
}

// The image recorder cannot take raw writing: a raw burn onto it is refused before a job
// starts, while a simulated CD-R takes it (above and below).
TEST_F(AudioBurning, TheImageRecorderRefusesRawWritingAtOnce) {
  StartEngine({}, true);
  std::vector<Track> tracks = TwelveTracks(scratch_);
  tracks.resize(1);
  const fs::path folder = scratch_ / "raw";
  fs::create_directories(folder);
  ASSERT_EQ(SetImageFilePath(U16((folder / "disc.cue").string()).c_str()), VX_OK);
  Compile(tracks, VX_WRITE_METHOD_DAO96);
  EXPECT_EQ(Burn(), VX_NOT_WRITABLE_WITH_WRITE_METHOD);
  EXPECT_FALSE(fs::exists(folder / "disc.bin"));
  // The same compilation session at once is burned.
  PravikProjectOptions options = UnchangedOptions();
  options.WriteMethod = VX_WRITE_METHOD_DAO;
  ASSERT_EQ(SetOptions(&options), VX_OK);
  BurnAndWait();
  EXPECT_TRUE(fs::exists(folder / "disc.bin"));
}

TEST_F(AudioBurning, ASimulatedCDRHoldsTheTracksAndTheirSettings) {
  StartEngine({"cd-r", "cd-r", "cd-r"}, false);
  const std::vector<Track> tracks = TwelveTracks(scratch_);
  // D: is written track at once, E: session at once, F: raw.
  for (const int32_t method : {VX_WRITE_METHOD_TAO, VX_WRITE_METHOD_DAO, VX_WRITE_METHOD_DAO96}) {
    SCOPED_TRACE(method);
    const std::u16string name = std::u16string(1, static_cast<char16_t>(u'D' + method)) + u":";
    const char16_t* drive = name.c_str();
    ASSERT_EQ(SetBurnDevice(drive), VX_OK);
    Compile(tracks, method);
    BurnAndWait();

    const std::string raw = FileBytes(fs::path(drives_.path()) /
                                      std::string(1, static_cast<char>('a' + method)) / "raw.img");
    std::vector<int32_t> starts;
    for (size_t i = 0; i < tracks.size(); ++i) {
      TTrackInfoData info{};
      ASSERT_EQ(DAGetTrackInformation(drive, static_cast<int32_t>(i + 1), &info), VX_OK) << i;
      EXPECT_EQ(info.Format, VX_TRACK_AUDIO);
      starts.push_back(info.StartLBA);
      const size_t at = static_cast<size_t>(info.StartLBA - kRawFirst);
      std::string sectors;
      for (size_t k = 0; k < tracks[i].Sectors(); ++k) {
        ASSERT_LE((at + k + 1) * kRawBlock, raw.size());
        sectors.append(raw, (at + k) * kRawBlock, kSector);
      }
      ExpectTrack(sectors, tracks[i], i);
      if (i > 0) {
        // The pause before the track lies between the tracks.
        EXPECT_EQ(static_cast<size_t>(starts[i] - starts[i - 1]),
                  tracks[i - 1].Sectors() + PauseFrames(tracks, i, method))
            << i;
      }

      vx_char isrc[13] = {};
      const VxResult found = DAGetTrackISRC(drive, static_cast<int32_t>(i + 1), isrc);
      if (tracks[i].isrc.empty()) {
        EXPECT_NE(found, VX_OK) << i;
      } else {
        EXPECT_EQ(found, VX_OK) << i;
        EXPECT_EQ(std::u16string(isrc, 12), tracks[i].isrc) << i;
      }
      int32_t positions[8] = {};
      int32_t count = 8;
      ASSERT_EQ(DAGetTrackIndexes(drive, static_cast<int32_t>(i + 1), positions, &count), VX_OK)
          << i;
      std::vector<int32_t> expected{
          info.StartLBA - static_cast<int32_t>(PauseFrames(tracks, i, method)), info.StartLBA};
      // Track at once, the recorder numbers no indexes beyond 1.
      if (method != VX_WRITE_METHOD_TAO) {
        for (int32_t o : tracks[i].indexes) expected.push_back(info.StartLBA + o);
      }
      EXPECT_EQ(std::vector<int32_t>(positions, positions + count), expected) << i;
    }

    // The disc's catalogue number.
    TMediumInfoData medium{};
    ASSERT_EQ(DAGetMediumInformation(drive, &medium), VX_OK);
    EXPECT_EQ(std::u16string(medium.UPCEANCode), kCatalogue);

    if (method != VX_WRITE_METHOD_TAO) {
      // The lead-in's CD-Text.
      int32_t handle = -1;
      ASSERT_EQ(DAReadCDText(drive, &handle), VX_OK);
      vx_char text[128] = {};
      int32_t length = 128;
      ASSERT_EQ(GetCDTextDiskTagString(handle, VX_CD_TEXT_TITLE, text, &length), VX_OK);
      EXPECT_EQ(std::u16string(text), kAlbum);
      for (size_t i = 0; i < tracks.size(); ++i) {
        length = 128;
        ASSERT_EQ(GetCDTextTrackTagString(handle, static_cast<int32_t>(i + 1), VX_CD_TEXT_TITLE,
                                          text, &length),
                  VX_OK);
        EXPECT_EQ(std::u16string(text), tracks[i].title);
      }
      CloseCDTextHandle(handle);
    }
  }
}

// A source that cannot be read whole when the disc is burned is written as silence to its
// full length, so the tracks after it stay where they belong, and the burn ends with the read
// error. A compilation changed after it was laid out is laid out again for the burn.
TEST_F(AudioBurning, ABrokenSourceKeepsItsPlaceAndFailsTheBurn) {
  StartEngine({}, true);
  std::vector<Track> tracks = TwelveTracks(scratch_);
  tracks.resize(3);
  const fs::path folder = scratch_ / "broken";
  fs::create_directories(folder);
  ASSERT_EQ(SetImageFilePath(U16((folder / "disc.cue").string()).c_str()), VX_OK);
  Compile(tracks, VX_WRITE_METHOD_DAO);
  ASSERT_EQ(Prepare(), VX_OK);
  // After the layout: the third track goes, and the second file loses its second half.
  TPathPairData remove{};
  remove.First = u"03";
  remove.Second = u"\\";
  ASSERT_EQ(RemoveFile(&remove), VX_OK);
  tracks.resize(2);
  const std::string whole = Wave(tracks[1].pcm);
  std::ofstream(tracks[1].source, std::ios::binary) << whole.substr(0, whole.size() / 2);

  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.burnDone, TextOf(VX_UNRECOVERED_READ_ERROR));
  // Two tracks, the second its first half and silence to its full length.
  const std::string bin = FileBytes(folder / "disc.bin");
  const size_t first = tracks[0].Sectors() * kSector, second = tracks[1].Sectors() * kSector;
  const size_t pause = PauseFrames(tracks, 1, VX_WRITE_METHOD_DAO) * kSector;
  ASSERT_EQ(bin.size(), first + pause + second);
  EXPECT_TRUE(bin.compare(0, tracks[0].pcm.size(), tracks[0].pcm) == 0);
  const std::string rest = bin.substr(first + pause);
  const size_t kept = (whole.size() / 2 - 44) / 4 * 4;  // the whole frames that are left
  EXPECT_TRUE(rest.compare(0, kept, tracks[1].pcm, 0, kept) == 0);
  EXPECT_EQ(rest.find_first_not_of('\0', kept + kSector), std::string::npos);
}

TEST_F(AudioBurning, TrackPropertiesThroughTheInterface) {
  StartEngine({}, true);
  TAudioFilePropertyData data{};
  EXPECT_EQ(SetAudioFileProperty(&data), VX_NOT_FOR_BURNER);  // a data project
  uint8_t unicode = 7;
  EXPECT_EQ(GetWriteCDTextInUnicode(&unicode), VX_NOT_FOR_BURNER);
  ASSERT_EQ(CreateProject(VX_PROJECT_AUDIO, -1), VX_OK);
  EXPECT_EQ(SetAudioFileProperty(nullptr), VX_BAD_PARAMETER);
  data.Pause = -1;
  EXPECT_EQ(SetAudioFileProperty(&data), VX_BAD_PARAMETER);
  data.Pause = 0;
  data.SourceFilePath = u"01";
  EXPECT_EQ(SetAudioFileProperty(&data), VX_INVALID_DESTINATION_PATH);
  data.SourceFilePath = u"";
  data.MCN_ISRC = u"123";
  EXPECT_EQ(SetAudioFileProperty(&data), VX_INVALID_UPC);
  // Bytes past the record's fields are never read.
  data.MCN_ISRC = nullptr;
  std::memset(data.Reserved, 0xEE, sizeof data.Reserved);
  EXPECT_EQ(SetAudioFileProperty(&data), VX_OK);

  EXPECT_EQ(GetWriteCDTextInUnicode(nullptr), VX_BAD_PARAMETER);
  for (const auto& [set, got] : std::vector<std::pair<uint8_t, uint8_t>>{{1, 1}, {2, 0}, {0, 0}}) {
    ASSERT_EQ(SetWriteCDTextInUnicode(set), VX_OK);
    ASSERT_EQ(GetWriteCDTextInUnicode(&unicode), VX_OK);
    EXPECT_EQ(unicode, got) << int{set};
  }
  ASSERT_EQ(DeleteProject(), VX_OK);
  EXPECT_EQ(SetWriteCDTextInUnicode(1), VX_NOT_ALLOWED);
}

}  // namespace
