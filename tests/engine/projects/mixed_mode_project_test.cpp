// The mixed-mode CD: its two folders, the audio tracks in "audio" with their order and
// settings, the data track laid out from "data", and the cue sheet of a disc-at-once burn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "platform/text.h"
#include "projects/mixed_mode_project.h"

namespace {

using namespace audio_test;
using Projects::MixedModeProject;

// Adds a mixed-mode project and a recorder to the host folder fixture. The helpers write a source
// file first and then add it to one of the project's two folders, returning the project's own code
// so that a test can expect a refusal too. The project refers to callbacks and callbacks to log,
// so these are declared, and so built, in that order.
class MixedModeTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    ASSERT_EQ(project.SetDefaultOptions(), VX_OK);
  }
  // The seed goes into both the samples and the file name, which is how Order() recognises a track
  // later. The name on the disc is left empty, as the project numbers the tracks itself. Two calls
  // with one seed write the same file.
  int32_t AddTrack(size_t frames, uint32_t seed = 1) {
    const std::string name = "t" + std::to_string(seed) + ".wav";
    HostFolderTest::Put(name, Wave(Pcm(frames, seed)));
    return project.AddFile(project.AudioFolder(), Host(name), {}, 0);
  }
  int32_t AddData(const std::string& name, size_t bytes) {
    HostFolderTest::Put(name, std::string(bytes, 'd'));
    return project.AddFile(project.DataFolder(), Host(name), KWideString::FromHost(name), 0);
  }
  // The tracks' sources in track order, by the seed in their file names.
  std::vector<std::string> Order() const {
    std::vector<std::string> order;
    for (const auto* track : project.Tracks()) {
      const std::string path = platform::text::Utf16ToUtf8(track->GetSourcePath().str());
      // Skips the slash and the "t" and takes one character: ".../t3.wav" as the first track gives
      // "01=3". Seeds must therefore stay between 1 and 9.
      order.push_back(platform::text::Utf16ToUtf8(track->GetName().str()) + "=" +
                      path.substr(path.rfind('/') + 2, 1));
    }
    return order;
  }
  // Starts from UnchangedOptions() and not from the project's current options, so a call passes on
  // just what its lambda sets.
  void SetOption(const std::function<void(PravikProjectOptions&)>& set) {
    PravikProjectOptions options = Projects::UnchangedOptions();
    set(options);
    project.SetOptions(options);
  }

  KLogger log;
  CallBacks callbacks{log};
  MixedModeProject project{callbacks};
  Recorder recorder;
};

TEST_F(MixedModeTest, TheRootHoldsAudioAndDataAndNothingElse) {
  std::vector<std::string> names;
  for (const auto& child : project.GetRoot().Children()) {
    names.push_back(platform::text::Utf16ToUtf8(child->GetName().str()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"audio", "data"}));
  EXPECT_EQ(project.CreateDir(project.GetRoot(), u"x"), VX_NOT_ALLOWED);
  EXPECT_EQ(project.CreateDir(project.AudioFolder(), u"x"), VX_NOT_ALLOWED);
  EXPECT_EQ(project.CreateDir(project.DataFolder(), u"x"), VX_OK);
  HostFolderTest::Put("f.txt", "text");
  EXPECT_EQ(project.AddFile(project.GetRoot(), Host("f.txt"), u"f.txt", 0), VX_NOT_ALLOWED);
  // Index 0 is "audio", the first child of the root; the two folders can be neither removed nor
  // renamed.
  EXPECT_EQ(project.RemoveDir(project.GetRoot(), 0), VX_NOT_ALLOWED);
  EXPECT_EQ(project.RenameDir(project.GetRoot(), 0, project.GetRoot(), u"other"), VX_NOT_ALLOWED);
  ASSERT_EQ(AddData("d.txt", 10), VX_OK);
  ASSERT_EQ(AddTrack(100), VX_OK);
  // Nothing crosses between the two.
  EXPECT_EQ(project.RenameFile(project.DataFolder(), project.DataFolder().Find(u"d.txt"),
                               project.AudioFolder(), u"02"),
            VX_NOT_ALLOWED);
  EXPECT_EQ(project.GetProjectType(), VX_PROJECT_MIXED_MODE);
  EXPECT_EQ(project.GetOptionMask(), 0x1F7);
  EXPECT_FALSE(project.IsMediumSupported(DrvLib::MediumType::kDVDPlusR));
  // ClearAll leaves the two folders, empty.
  ASSERT_EQ(project.ClearAll(), VX_OK);
  EXPECT_EQ(project.GetRoot().Children().size(), 2u);
  EXPECT_TRUE(project.Tracks().empty());
}

TEST_F(MixedModeTest, TracksKeepTheirNumbersInOrderAsTheyMove) {
  // The starting order is 01=1, 02=2, 03=3, 04=4. Renaming a track to another number moves it
  // there, and the tracks in between shift by one to close the gap.
  for (uint32_t seed = 1; seed <= 4; ++seed) ASSERT_EQ(AddTrack(100, seed), VX_OK);
  auto& audio = project.AudioFolder();
  const auto rename = [&](const char16_t* from, const char16_t* to) {
    return project.RenameFile(audio, audio.Find(from), audio, to);
  };
  EXPECT_EQ(rename(u"03", u"01"), VX_OK);
  EXPECT_EQ(Order(), (std::vector<std::string>{"01=3", "02=1", "03=2", "04=4"}));
  EXPECT_EQ(rename(u"01", u"04"), VX_OK);
  EXPECT_EQ(Order(), (std::vector<std::string>{"01=1", "02=2", "03=4", "04=3"}));
  EXPECT_EQ(rename(u"02", u"02"), VX_OK);
  // There are only four tracks, so 07 is no place to move to; the refusal must leave the order
  // untouched.
  EXPECT_EQ(rename(u"02", u"07"), VX_NOT_ALLOWED);
  EXPECT_EQ(Order(), (std::vector<std::string>{"01=1", "02=2", "03=4", "04=3"}));
  // Removing a track renumbers those behind it: seed 4 moves from 03 to 02 and seed 3 from 04 to
  // 03.
  ASSERT_EQ(project.RemoveFile(audio, audio.Find(u"02")), VX_OK);
  EXPECT_EQ(Order(), (std::vector<std::string>{"01=1", "02=4", "03=3"}));
}

TEST_F(MixedModeTest, NinetyEightAudioTracksAtMost) {
  HostFolderTest::Put("t.wav", Wave(Pcm(10, 1)));
  for (int i = 0; i < 98; ++i) {
    ASSERT_EQ(project.AddFile(project.AudioFolder(), Host("t.wav"), {}, 0), VX_OK);
  }
  // A CD has at most 99 tracks and the data track takes one of them. The refusal is about the
  // count, not the room: the tracks are 10 frames each. The same source may be added repeatedly.
  EXPECT_EQ(project.AddFile(project.AudioFolder(), Host("t.wav"), {}, 0), VX_TOO_MUCH_DATA);
}

TEST_F(MixedModeTest, TheDiscIsTheAudioFolderAndEveryTrackHasAPause) {
  ASSERT_EQ(AddTrack(100), VX_OK);
  TAudioFilePropertyData data{};
  data.Pause = 2;
  // The path chooses what the record describes: "\audio" stands for the disc, whose code is a
  // 13-digit MCN, and "01" for a track, whose code is a 12-character ISRC. That is why the same 13
  // digits pass here and fail for the track below.
  data.SourceFilePath = u"\\audio";
  data.MCN_ISRC = u"0123456789012";
  data.Title = u"The disc";
  EXPECT_EQ(project.SetAudioFileProperty(data), VX_OK);
  data.SourceFilePath = u"\\";
  EXPECT_EQ(project.SetAudioFileProperty(data), VX_INVALID_DESTINATION_PATH);
  data.SourceFilePath = u"01";
  EXPECT_EQ(project.SetAudioFileProperty(data), VX_INVALID_ISRC);
  data.MCN_ISRC = u"USRC17607839";
  EXPECT_EQ(project.SetAudioFileProperty(data), VX_OK);
  data.Pause = 0;
  // A track's pause of zero is reported by an exception, unlike the bad path and the bad ISRC,
  // which come back as codes.
  EXPECT_THROW(project.SetAudioFileProperty(data), KException);
}

TEST_F(MixedModeTest, TheDataTrackIsPaddedOnlyWhenAsked) {
  ASSERT_EQ(AddData("small.txt", 100), VX_OK);
  // A CD sector holds 588 stereo frames, so 44100 * 5 / 588 = 375, or five seconds of 75 sectors.
  ASSERT_EQ(AddTrack(44100 * 5), VX_OK);  // 375 sectors
  SetOption([](auto& o) { o.WriteMethod = VX_WRITE_METHOD_TAO; });
  // The files are there, but the size is known only once they are laid out.
  EXPECT_EQ(project.GetImageSize(), 0u);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  const uint32_t own = project.GetDataSectors();
  EXPECT_LT(own, 300u);
  // Data sectors count 2048 bytes and audio sectors kSector, so the two parts are summed
  // separately. The track's pause is not included.
  EXPECT_EQ(project.GetImageSize(), uint64_t{own} * 2048 + 375 * kSector);
  SetOption([](auto& o) { o.PadDataTracks = 1; });
  // Changing the padding drops the layout, so the project has to be prepared again before its
  // sizes can be read.
  EXPECT_EQ(project.GetImageSize(), 0u);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(project.GetDataSectors(), 300u);
  EXPECT_EQ(project.GetImageSize(), uint64_t{300} * 2048 + 375 * kSector);
}

TEST_F(MixedModeTest, TheCueSheetPutsTheAudioAfterTheDataTrack) {
  ASSERT_EQ(AddData("small.txt", 100), VX_OK);
  ASSERT_EQ(AddTrack(44100 * 5, 1), VX_OK);  // 375 sectors
  ASSERT_EQ(AddTrack(44100 * 5, 2), VX_OK);
  TAudioFilePropertyData data{};
  data.SourceFilePath = u"02";
  data.Pause = 5;
  // With this flag the 5 above counts frames, not seconds. The audio track "02" is track 3 of the
  // disc, as the data track comes first.
  data.PauseInFrames = 1;
  ASSERT_EQ(project.SetAudioFileProperty(data), VX_OK);
  SetOption([](auto& o) { o.PadDataTracks = 1; });
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  // Times are minutes, seconds and frames, 75 to a second. The data starts at 150 and is padded to
  // 300 sectors, so the first pause starts at 450, 00:06:00. Two seconds of pause and 375 sectors
  // of audio lead to 00:13:00; five frames of pause and another 375 sectors put the lead-out at
  // 00:18:05.
  EXPECT_EQ(Describe(project.BuildCueSheet()), (std::vector<std::string>{
                                                   "41 00 00 54 00:00:00",
                                                   "41 01 00 10 00:00:00",
                                                   "41 01 01 10 00:02:00",
                                                   "21 02 00 00 00:06:00",  // 150 + 300
                                                   "21 02 01 00 00:08:00",
                                                   "21 03 00 00 00:13:00",
                                                   "21 03 01 00 00:13:05",
                                                   "01 AA 01 01 00:18:05",
                                               }));
}

TEST_F(MixedModeTest, ALargeDataFileNeedsISOLevelThree) {
  const auto path = dir_ / "large.bin";
  { std::ofstream(path, std::ios::binary).put('x'); }
  // Sets the length to 3 GiB without writing the data. The stream above is closed by its block
  // first, and the 64-bit type keeps the shift from overflowing an int.
  std::filesystem::resize_file(path, uint64_t{3} << 30);
  EXPECT_EQ(project.AddFile(project.DataFolder(), Host("large.bin"), u"large.bin", 0),
            VX_FILE_TOO_BIG);
  TISOInfoExData info{};
  ASSERT_EQ(project.GetISOInfoEx(info), VX_OK);
  info.Level = VX_ISO_LEVEL_3;
  ASSERT_EQ(project.SetISOInfoEx(info), VX_OK);
  // The level is looked at when a file is added, so the same call passes once it is raised.
  EXPECT_EQ(project.AddFile(project.DataFolder(), Host("large.bin"), u"large.bin", 0), VX_OK);
}

}  // namespace
