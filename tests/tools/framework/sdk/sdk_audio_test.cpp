// The SDK component's audio calls over the real engine: tracks listed by their names in the
// project, their texts and codes handed over field by field as an independent reader finds them
// on the burned image, the decoder add-ons by name, and the preview's state.
#include <gtest/gtest.h>

#include <QThread>

#include "../tools_test_support.h"
#include "engine/jobs/audio_fixture.h"
#include "engine/jobs/audio_output.h"
#include "framework/host_paths.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "vxdata.h"

namespace framework::sdk {
namespace {

using namespace audiotest;

QString Text(const fs::path& path) {
  return FromHostPath(QByteArray::fromStdString(path.string()));
}

class SdkAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeAudio(scratch_ / "one.wav", 5, "-c:a pcm_s16le");
    MakeAudio(scratch_ / "two.flac", 4, "-c:a flac");
    drives_.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
    sdk_.SetActive(true);
    ASSERT_TRUE(sdk_.Active()) << sdk_.LastError();
  }
  // An audio project of the two files, in that order.
  void Compile() {
    sdk_.SetProjectType(TProjectType::ptAudio);
    ASSERT_EQ(sdk_.LastError(), 0) << sdk_.LastErrorText().toStdString();
    for (const char* name : {"one.wav", "two.flac"}) {
      ASSERT_TRUE(sdk_.AddFile(Text(scratch_ / name), QStringLiteral("\\"), QString(), false,
                               TSavePath::spDontSavePath))
          << name << ": " << sdk_.LastErrorText().toStdString();
    }
  }

  Scratch scratch_;
  toolstest::SimulatedDrives drives_;  // a CD-R
  TYarrowkinSDK sdk_;
};

TEST_F(SdkAudioTest, TheProjectListsItsTracksByTheirNames) {
  EXPECT_FALSE(sdk_.LoadDirectory(QStringLiteral("\\")));
  EXPECT_EQ(sdk_.LastError(), VX_BAD_REQUEST);  // no session open
  Compile();
  sdk_.SetDiskSession(0);
  ASSERT_EQ(sdk_.LastError(), 0) << sdk_.LastErrorText().toStdString();
  ASSERT_TRUE(sdk_.LoadDirectory(QStringLiteral("\\"))) << sdk_.LastErrorText().toStdString();
  ASSERT_EQ(sdk_.DirectoryCount(), 2);
  EXPECT_EQ(sdk_.GetDirectoryContents(1).FileName, QStringLiteral("01"));
  EXPECT_EQ(sdk_.GetDirectoryContents(2).FileName, QStringLiteral("02"));
  EXPECT_THROW(sdk_.GetDirectoryContents(0), EYarrowkinSDK);
  EXPECT_THROW(sdk_.GetDirectoryContents(3), EYarrowkinSDK);

  // The session is the project itself: a track added later is listed without opening anew.
  ASSERT_TRUE(sdk_.AddFile(Text(scratch_ / "one.wav"), QStringLiteral("\\"), QString(), false,
                           TSavePath::spDontSavePath));
  std::vector<TFileEntry> own;
  ASSERT_TRUE(sdk_.LoadDirectory(QStringLiteral("\\"), own));
  EXPECT_EQ(own.size(), 3u);
  EXPECT_EQ(sdk_.DirectoryCount(), 2);  // the caller's list leaves the component's alone

  EXPECT_FALSE(sdk_.LoadDirectory(QStringLiteral("\\nothing"), own));
  EXPECT_TRUE(own.empty());
  EXPECT_NE(sdk_.LastError(), 0);

  sdk_.SetDiskSession(-1);
  EXPECT_EQ(sdk_.LastError(), 0);
  EXPECT_EQ(sdk_.DirectoryCount(), 0);
  EXPECT_FALSE(sdk_.LoadDirectory(QStringLiteral("\\")));
  EXPECT_EQ(sdk_.LastError(), VX_BAD_REQUEST);
}

// What the engine refuses is refused with its code; nothing of it is stored.
TEST_F(SdkAudioTest, RefusedPropertiesGiveTheEngineCode) {
  Compile();
  const struct {
    const char* track;
    const char* code;
    int pause;
    std::vector<int> indexes;
    int expected;
  } cases[] = {
      {"01", "USABC0100001", 2, {}, VX_OK},
      {"02", "usabc0100001", 2, {}, VX_INVALID_ISRC},
      {"02", "USABC010000", 2, {}, VX_INVALID_ISRC},
      {"\\", "0123456789012", 0, {}, VX_OK},
      {"\\", "012345678901", 0, {}, VX_INVALID_UPC},
      {"03", "", 2, {}, VX_INVALID_DESTINATION_PATH},
      {"02", "", -1, {}, VX_BAD_PARAMETER},
      {"02", "", 0, {75, 150}, VX_OK},
      {"02", "", 0, {150, 75}, VX_INVALID_AUDIO_INDEX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.track) + " " + c.code);
    const bool stored =
        sdk_.SetAudioFileProperty(QString::fromLatin1(c.track), QStringLiteral("T"), {}, {}, {}, {},
                                  {}, QString::fromLatin1(c.code), c.pause, c.indexes);
    EXPECT_EQ(sdk_.LastError(), c.expected);
    EXPECT_EQ(stored, c.expected == VX_OK);
  }
  sdk_.SetWriteCDTextInUnicode(true);
  EXPECT_EQ(sdk_.LastError(), 0);
  sdk_.SetProjectType(TProjectType::ptData);
  sdk_.SetWriteCDTextInUnicode(false);
  EXPECT_EQ(sdk_.LastError(), VX_NOT_FOR_BURNER);
}

// Each of the seven texts, the codes and the pause land where they belong: in the lead-in of a
// recorded CD-R, all of them, and on the image recorder's cue sheet as cueprint and cd-info
// read it (a cue sheet holds three of the texts).
TEST_F(SdkAudioTest, TextsCodesAndPausesReachTheDisc) {
  const fs::path cue = scratch_ / "disc.cue";
  for (const bool image : {false, true}) {
    SCOPED_TRACE(image);
    sdk_.SetActive(false);
    sdk_.SetImageDevice(image);
    sdk_.SetActive(true);
    ASSERT_TRUE(sdk_.GetDevices());
    ASSERT_EQ(sdk_.GetDevicesEntry(1).startsWith(QStringLiteral("#")), image);
    sdk_.SetBurnDevice(1);
    Compile();
    TBurningOptions options;
    options.WriteMethod = TWriteMethod::wmDAO;
    sdk_.SetOptions(options);
    ASSERT_EQ(sdk_.LastError(), 0) << sdk_.LastErrorText().toStdString();
    sdk_.SetWriteCDTextInUnicode(false);
    ASSERT_TRUE(sdk_.SetAudioFileProperty(
        QStringLiteral("\\"), QStringLiteral("Album"), QStringLiteral("Band"),
        QStringLiteral("Writer"), QStringLiteral("Composer"), QStringLiteral("Arranger"),
        QStringLiteral("Note"), QStringLiteral("4006381333931"), 0));
    ASSERT_TRUE(sdk_.SetAudioFileProperty(
        QStringLiteral("02"), QStringLiteral("Second"), QStringLiteral("Singer"),
        QStringLiteral("Lyricist"), QStringLiteral("Maker"), QStringLiteral("Setter"),
        QStringLiteral("Hello"), QStringLiteral("USABC0100002"), 3))
        << sdk_.LastErrorText().toStdString();
    if (image) {
      ASSERT_TRUE(sdk_.SetImageFilePath(Text(cue)));
    }
    ASSERT_TRUE(sdk_.Prepare()) << sdk_.LastErrorText().toStdString();
    bool ended = false;
    QString error = QStringLiteral("none");
    const auto burnDone =
        QObject::connect(&sdk_, &TYarrowkinSDK::OnBurnDone, [&](const QString& e) { error = e; });
    const auto jobDone = QObject::connect(&sdk_, &TYarrowkinSDK::OnJobDone, [&] { ended = true; });
    ASSERT_TRUE(sdk_.Burn()) << sdk_.LastErrorText().toStdString();
    toolstest::RunUntil([&] { return ended; });
    QObject::disconnect(burnDone);
    QObject::disconnect(jobDone);
    ASSERT_EQ(error, QString());
    if (image) continue;
    ASSERT_TRUE(sdk_.GetCDTextTags(-1)) << sdk_.LastErrorText().toStdString();
    ASSERT_EQ(sdk_.CDTextTagsCount(), 3);
    const auto fields = [](const TCDTextTags& t) {
      return QStringList{t.Title, t.Performer, t.SongWriter, t.Composer, t.Arranger, t.Message};
    };
    EXPECT_EQ(fields(sdk_.CDTextTags(0)),
              (QStringList{"Album", "Band", "Writer", "Composer", "Arranger", "Note"}));
    EXPECT_EQ(fields(sdk_.CDTextTags(2)),
              (QStringList{"Second", "Singer", "Lyricist", "Maker", "Setter", "Hello"}));
  }

  std::string texts;
  ASSERT_TRUE(Capture("cueprint -d '%T|%P|%S\n' -t '%n|%t|%p|%s|%i\n' " + Quoted(cue), &texts));
  EXPECT_NE(texts.find("Album|Band|Writer\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find("2|Second|Singer|Lyricist|USABC0100002\n"), std::string::npos) << texts;
  // Track 1 lasts 5 seconds (375 sectors); the 3-second pause puts track 2 at sector 600.
  std::string info;
  ASSERT_TRUE(Capture("cd-info --no-device-info --no-cddb --cue-file " + Quoted(cue), &info));
  EXPECT_NE(info.find("Media Catalog Number (MCN): 4006381333931"), std::string::npos) << info;
  EXPECT_NE(info.find("  2: 00:10:00  000600 audio"), std::string::npos) << info;
}

TEST_F(SdkAudioTest, DecoderAddOnsAreKnownByName) {
  for (const char* name :
       {"bassmix.dll", "bass_ape.dll", "bass_ac3.dll", "bassalac.dll", "bassflac.dll", "basswv.dll",
        "basswma.dll", "tags.dll", "/opt/Plugins/BASSFLAC.DLL"}) {
    EXPECT_TRUE(sdk_.LoadBassPlugin(QString::fromLatin1(name))) << name;
  }
  for (const char* name : {"bass_evil.dll", "bassflac.so", ""}) {
    EXPECT_FALSE(sdk_.LoadBassPlugin(QString::fromLatin1(name))) << name;
    EXPECT_EQ(sdk_.LastError(), VX_PLUGIN_LOAD_ERROR) << name;
  }
}

// The preview plays into a capture file, or fails where there is no sound output; the state
// follows the calls, and switching the component off ends the playback.
TEST_F(SdkAudioTest, PreviewStateFollowsPlayAndStop) {
  {
    SoundConfig none(scratch_.path());
    EXPECT_FALSE(sdk_.PlayAudioFile(Text(scratch_ / "one.wav")));
    EXPECT_FALSE(sdk_.AudioPlaying());
    EXPECT_FALSE(sdk_.AudioFileStop());
  }
  SoundConfig capture(scratch_.path(), scratch_ / "played.raw");
  EXPECT_FALSE(sdk_.PlayAudioFile(Text(scratch_ / "gone.wav")));
  EXPECT_FALSE(sdk_.AudioPlaying());
  ASSERT_TRUE(sdk_.PlayAudioFile(Text(scratch_ / "one.wav"))) << sdk_.LastError();
  EXPECT_TRUE(sdk_.AudioPlaying());
  // Playing another file stops the first.
  ASSERT_TRUE(sdk_.PlayAudioFile(Text(scratch_ / "two.flac"))) << sdk_.LastError();
  EXPECT_TRUE(sdk_.AudioFileStop());
  EXPECT_FALSE(sdk_.AudioPlaying());
  EXPECT_FALSE(sdk_.AudioFileStop());
  ASSERT_TRUE(sdk_.PlayAudioFile(Text(scratch_ / "one.wav")));
  sdk_.SetActive(false);
  EXPECT_FALSE(sdk_.AudioPlaying());
}

}  // namespace
}  // namespace framework::sdk
