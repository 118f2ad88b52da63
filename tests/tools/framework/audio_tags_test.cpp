// Audio files of every format the audio CD tool takes, made by ffmpeg: the tags come through our
// own audio module and the play time through the engine, as ffprobe sees both; and the tag
// reader opens nothing but the named regular file.
#include "framework/audio_tags.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "engine/jobs/audio_fixture.h"
#include "framework/host_paths.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace framework {
namespace {

using namespace audiotest;

const QString kArtist = QStringLiteral("Jay-Z \u00e9");
const QString kTitle = QStringLiteral("T\u00eftle - Two");

QString Text(const fs::path& path) {
  return FromHostPath(QByteArray::fromStdString(path.string()));
}

std::string Tagged() {
  return " -metadata artist=" + Quoted(kArtist.toStdString()) +
         " -metadata title=" + Quoted(kTitle.toStdString());
}

// A raw AC-3 stream has no tags of its own; the ID3v2 tag of an empty MP3 in front of it gives
// it some, as taggers do.
void PrependId3(const fs::path& file, const Scratch& scratch) {
  const fs::path carrier = scratch / "carrier.mp3";
  ASSERT_TRUE(
      Capture("ffmpeg -nostdin -y -v error -f lavfi -i anullsrc -t 0 -id3v2_version 3 "
              "-write_xing 0" +
              Tagged() + " " + Quoted(carrier)));
  const std::vector<uint8_t> tag = ReadBytes(carrier);
  ASSERT_GE(tag.size(), 10u);
  ASSERT_EQ(std::string(tag.begin(), tag.begin() + 3), "ID3");
  const size_t size =
      10 + ((tag[6] & 0x7F) << 21 | (tag[7] & 0x7F) << 14 | (tag[8] & 0x7F) << 7 | (tag[9] & 0x7F));
  std::vector<uint8_t> bytes(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(size));
  const std::vector<uint8_t> stream = ReadBytes(file);
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  WriteBytes(file, bytes);
}

TEST(AudioTagsTest, EveryFormatGivesItsTagsAndPlayTime) {
  Scratch scratch;
  const struct {
    const char* name;
    const char* options;
  } formats[] = {
      {"a.wav", "-c:a pcm_s16le"},  {"a.flac", "-c:a flac"},
      {"a.mp3", "-c:a libmp3lame"}, {"a.ogg", "-c:a libvorbis"},
      {"a.m4a", "-c:a aac"},        {"a.wma", "-c:a wmav2"},
      {"a.ac3", "-c:a ac3"},        {"a.aac", "-c:a aac -write_id3v2 1"},
  };
  sdk::TYarrowkinSDK engine;
  engine.SetActive(true);
  ASSERT_TRUE(engine.Active()) << engine.LastError();
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    const fs::path file = scratch / format.name;
    MakeAudio(file, 3.5, format.options + Tagged());
    if (file.extension() == ".ac3") PrependId3(file, scratch);
    // The container holds the tags, in the file's own level or its stream's.
    const std::string artist = Probe(file, "format_tags=artist:stream_tags=artist");
    ASSERT_EQ(QString::fromStdString(artist), kArtist);

    const auto tags = ReadAudioTags(Text(file));
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->performer, kArtist);
    EXPECT_EQ(tags->title, kTitle);

    const double duration = std::stod(Probe(file, "format=duration"));
    EXPECT_EQ(engine.GetPlayTime(Text(file)), static_cast<int>(std::floor(duration))) << duration;
    EXPECT_EQ(engine.LastError(), 0);
  }
  // A file without tags has empty ones; a file that does not decode has no play time.
  const fs::path bare = scratch / "bare.flac";
  MakeAudio(bare, 1, "-c:a flac");
  const auto none = ReadAudioTags(Text(bare));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->performer, QString());
  EXPECT_EQ(none->title, QString());
  WriteBytes(scratch / "text.mp3", {'n', 'o', 't', '\n'});
  EXPECT_EQ(engine.GetPlayTime(Text(scratch / "text.mp3")), 0);
  EXPECT_NE(engine.LastError(), 0);
}

// The reader opens files as the decoder does: a playlist, a list of segments or a link to
// another file given the name of an audio file is not followed, and no path reaches a protocol.
TEST(AudioTagsTest, OnlyTheNamedRegularFileIsRead) {
  Scratch scratch;
  const fs::path tagged = scratch / "tagged.flac";
  MakeAudio(tagged, 1, "-c:a flac" + Tagged());
  ASSERT_TRUE(ReadAudioTags(Text(tagged)));
  const std::string target = tagged.string();
  const struct {
    const char* name;
    std::string bytes;
  } others[] = {
      {"list.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + target + "\n"},
      {"concat.wav", "ffconcat version 1.0\nfile '" + target + "'\n"},
      {"text.ogg", "not audio\n"},
  };
  for (const auto& other : others) {
    WriteBytes(scratch / other.name, {other.bytes.begin(), other.bytes.end()});
    EXPECT_FALSE(ReadAudioTags(Text(scratch / other.name))) << other.name;
  }
  ASSERT_EQ(::mkfifo((scratch / "pipe.flac").c_str(), 0644), 0);
  for (const QString& path :
       {Text(scratch / "pipe.flac"), Text(scratch.path()), Text(scratch / "gone.flac"), QString(),
        QStringLiteral("file:") + Text(tagged), QStringLiteral("concat:") + Text(tagged)}) {
    EXPECT_FALSE(ReadAudioTags(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace framework
