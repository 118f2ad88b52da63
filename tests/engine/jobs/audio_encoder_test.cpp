/*
 * Encodes a generated two-second tone through AudioEncoder in sector-sized writes and has ffprobe
 * and ffmpeg judge the resulting files by codec, length, rate, tags and samples. The WAVE tests
 * compare the bytes on disk with the header and the PCM that went in, and the player tests compare
 * what a capturing sound configuration received. Disk output goes to a Scratch folder or to
 * /dev/full, whose writes are refused for lack of space. A SoundConfig has to be in place before
 * the player that should use it is constructed.
 */
#include "jobs/audio_encoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio_fixture.h"
#include "audio_output.h"
#include "core/exception.h"
#include "jobs/wave_file.h"
#include "jobs/wave_out_player.h"

namespace {

using namespace audiotest;
using Projects::AudioEncoder;
using Projects::AudioEncoderSettings;
using Projects::AudioEncoderTags;

KWideString Host(const fs::path& path) { return KWideString::FromHost(path.string()); }

// Two seconds of the test tone as CD audio.
std::vector<uint8_t> TwoSeconds(const Scratch& scratch) {
  const fs::path wav = scratch / "tone.wav";
  MakeAudio(wav, 2, "-ac 2 -c:a pcm_s16le");
  return DecodedByFfmpeg(wav);
}

// The kinds 0 to 4 are MP3, AAC, Ogg Vorbis, Opus and FLAC, as the case table below pairs them.
// The minimum and maximum rates stay at 128 and 256 whatever `rate` is passed.
AudioEncoderSettings Settings(uint8_t kind, uint8_t mode, int32_t rate = 192, int32_t quality = 5) {
  AudioEncoderSettings settings{};
  settings.bitRate = rate;
  settings.minBitRate = 128;
  settings.maxBitRate = 256;
  settings.quality = quality;
  settings.bitRateMode = mode;
  settings.encoderKind = kind;
  return settings;
}

// Encodes `pcm` in sector-sized writes, as a grab does.
bool Encode(const fs::path& file, const AudioEncoderSettings& settings,
            const AudioEncoderTags& tags, const std::vector<uint8_t>& pcm) {
  AudioEncoder encoder(settings, tags);
  if (!encoder.Start(Host(file))) return false;
  // A block is 63504 bytes. The 352800 bytes of the tone make five full blocks and a last one of
  // 35280, so the final write is a short one.
  for (size_t at = 0; at < pcm.size(); at += 2352 * 27) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(2352 * 27, pcm.size() - at));
    // Write reports success as 0, unlike Start and Stop, which return true.
    if (encoder.Write(pcm.data() + at, n) != 0) return false;
  }
  // The result of Stop counts too, because buffered output may be refused only when it is finally
  // written out.
  return encoder.Stop();
}

// std::stod throws when ffprobe prints no number, so an unreadable file fails the test instead of
// passing as zero seconds.
double Seconds(const fs::path& file) { return std::stod(Probe(file, "format=duration")); }

// ffprobe reports the tags of Ogg files, Vorbis and Opus alike, on the stream and not on the
// container, hence the second lookup.
std::string Tag(const fs::path& file, const std::string& key) {
  const std::string format = Probe(file, "format_tags=" + key);
  return format.empty() ? Probe(file, "stream_tags=" + key) : format;
}

TEST(AudioEncoder, RipsToEveryFormatWithTagsThatHoldQuotes) {
  Scratch scratch;
  const auto pcm = TwoSeconds(scratch);
  AudioEncoderTags tags;
  // Quotes, a backslash and words shaped like command-line options must all arrive as plain text
  // in the title.
  const KWideString title = u"He said \"stop\" --tt 'x' \\\" -V 9";
  tags[2] = u"Ann \"A\" Smith";
  tags[4] = title;
  tags[6] = u"a --comment";
  tags[8] = u"Rock";
  tags[9] = u"2024";
  const struct {
    uint8_t kind;
    const char* name;
    const char* codec;
    bool tagged;
  } cases[] = {{0, "a.mp3", "mp3", true},
               {1, "a.aac", "aac", false},
               {2, "a.ogg", "vorbis", true},
               {3, "a.opus", "opus", true},
               {4, "a.flac", "flac", true}};
  for (const auto& c : cases) {
    const fs::path file = scratch / c.name;
    ASSERT_TRUE(Encode(file, Settings(c.kind, 1), tags, pcm)) << c.name;
    EXPECT_EQ(Probe(file, "stream=codec_name"), c.codec) << c.name;
    // Lossy codecs pad their output to whole frames. The margin of 0.08 s is 3528 samples, about
    // three MP3 frames of 1152.
    EXPECT_NEAR(Seconds(file), 2.0, 0.08) << c.name;
    if (c.tagged) {
      EXPECT_EQ(Tag(file, "title"), title.GetUTF8()) << c.name;
      EXPECT_EQ(Tag(file, "artist"), "Ann \"A\" Smith") << c.name;
      EXPECT_EQ(Tag(file, "genre"), "Rock") << c.name;
    }
  }
  // FLAC keeps every sample.
  EXPECT_TRUE(DecodedByFfmpeg(scratch / "a.flac") == pcm);
}

TEST(AudioEncoder, EveryKindEncodesInEveryMode) {
  Scratch scratch;
  const auto pcm = TwoSeconds(scratch);
  const char* extensions[] = {".mp3", ".aac", ".ogg", ".opus", ".flac"};
  for (uint8_t kind = 0; kind <= 4; ++kind) {
    for (uint8_t mode = 0; mode <= 3; ++mode) {
      const fs::path file =
          scratch / ("k" + std::to_string(kind) + "m" + std::to_string(mode) + extensions[kind]);
      // The rate of 128 is what the check after the loops expects as 128000 for k0m1.mp3, so the
      // two must change together.
      ASSERT_TRUE(Encode(file, Settings(kind, mode, 128, kind == 1 ? 3 : 5), {}, pcm))
          << int(kind) << "/" << int(mode);
      EXPECT_NEAR(Seconds(file), 2.0, 0.08) << file;
    }
  }
  // A constant rate is that rate.
  EXPECT_EQ(Probe(scratch / "k0m1.mp3", "stream=bit_rate"), "128000");
}

TEST(AudioEncoder, TagsAreTheKindsOwnAndEmptyTextsAreLeftOut) {
  AudioEncoderTags tags;
  tags[2] = u"Artist";
  tags[4] = u"Title";
  tags[1] = u"ignored";
  const auto mp3 = AudioEncoder::TagsFor(Settings(0, 1), tags);
  // Only the two known texts come back: index 1 is dropped. The order is the kind's own, as title
  // (index 4) precedes artist (index 2).
  ASSERT_EQ(mp3.size(), 2u);
  EXPECT_STREQ(mp3[0].key, "title");
  EXPECT_EQ(mp3[0].value, "Title");
  EXPECT_STREQ(mp3[1].key, "artist");
  tags[9] = u"1999";
  const auto flac = AudioEncoder::TagsFor(Settings(4, 1), tags);
  ASSERT_EQ(flac.size(), 3u);
  EXPECT_STREQ(flac[2].key, "YEAR");
  EXPECT_TRUE(AudioEncoder::TagsFor(Settings(1, 1), tags).empty());
}

TEST(AudioEncoder, FailedStartsWritesAndFinishesAreErrors) {
  Scratch scratch;
  const auto pcm = TwoSeconds(scratch);
  EXPECT_FALSE(Encode(scratch / "no" / "such" / "folder.flac", Settings(4, 1), {}, pcm));
  // Kind 5 is one past the last valid kind.
  EXPECT_FALSE(Encode(scratch / "kind.bin", Settings(5, 1), {}, pcm));
  // A disk that is full takes nothing: the encoder must not call that a file.
  for (uint8_t kind = 0; kind <= 4; ++kind)
    EXPECT_FALSE(Encode("/dev/full", Settings(kind, 1), {}, pcm)) << int(kind);
  // Without a Start, both Write and Stop must report failure.
  AudioEncoder never(Settings(4, 1), {});
  EXPECT_NE(never.Write(pcm.data(), 2352), 0);
  EXPECT_FALSE(never.Stop());
}

TEST(WaveFile, HeaderSizesFollowTheData) {
  Scratch scratch;
  {
    Projects::WaveFile wave;
    ASSERT_TRUE(wave.Open(Host(scratch / "ten.wav"), "wb"));
    EXPECT_EQ(wave.Write("0123456789", 10), 10u);
    EXPECT_TRUE(wave.Close());
  }
  const auto bytes = ReadBytes(scratch / "ten.wav");
  // The 44-byte header and 10 bytes of data make 54. Byte 4 is the low byte of the RIFF size, 36 +
  // 10 = 46, and byte 40 that of the data size.
  ASSERT_EQ(bytes.size(), 54u);
  const auto header = Projects::WaveFile::MakeHeader(10);
  EXPECT_EQ(0, std::memcmp(bytes.data(), &header, 44));
  EXPECT_EQ(bytes[4], 46);
  EXPECT_EQ(bytes[40], 10);
  {
    Projects::WaveFile empty;
    ASSERT_TRUE(empty.Open(Host(scratch / "empty.wav"), "wb"));
  }  // finished by the destructor
  // Opening alone writes no header, so a file that never got data stays at zero bytes.
  EXPECT_EQ(fs::file_size(scratch / "empty.wav"), 0u);
  Projects::WaveFile text;
  try {
    text.Open(Host(scratch / "text.wav"), "w");
    ADD_FAILURE() << "opened in text mode";
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), 0);
  }
}

TEST(WaveFile, IsReadBitForBitAndAFailedWriteIsReported) {
  Scratch scratch;
  const auto pcm = TwoSeconds(scratch);
  {
    Projects::WaveFile wave;
    ASSERT_TRUE(wave.Open(Host(scratch / "t.wav"), "wb"));
    for (size_t at = 0; at < pcm.size(); at += 65520)
      ASSERT_GT(wave.Write(pcm.data() + at,
                           static_cast<uint32_t>(std::min<size_t>(65520, pcm.size() - at))),
                0u);
    ASSERT_TRUE(wave.Close());
  }
  EXPECT_EQ(Probe(scratch / "t.wav", "stream=codec_name,sample_rate,channels"),
            "pcm_s16le\n44100\n2");
  EXPECT_TRUE(DecodedByFfmpeg(scratch / "t.wav") == pcm);
  Projects::WaveFile full;
  ASSERT_TRUE(full.Open(u"/dev/full", "wb"));
  bool refused = false;
  // Buffering may hide the refusal at first, so up to 64 writes, about 4 MB, are tried until one
  // returns 0.
  for (int i = 0; i < 64 && !refused; ++i) refused = full.Write(pcm.data(), 65520) == 0;
  // Close runs here only if a write was refused. Otherwise the next line makes the first Close,
  // and it must fail either way.
  EXPECT_FALSE(refused && full.Close());
  EXPECT_FALSE(full.Close());
}

TEST(WaveOutPlayer, FullBuffersGoOutAndFlushSendsTheRest) {
  Scratch scratch;
  const fs::path capture = scratch / "played.raw";
  SoundConfig sound(scratch.path(), capture);
  // At 44100 * 4 = 176400 bytes a second this is two seconds, the position expected at the end.
  std::vector<uint8_t> data(352800);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  {
    Projects::WaveOutPlayer player(5, 2352);
    ASSERT_TRUE(player.IsOpen());
    // 3000 bytes are 2352 and a rest of 648, which Flush has to deliver before the capture's size
    // is checked.
    EXPECT_EQ(player.Write(data.data(), 3000), 3000u);
    EXPECT_TRUE(player.Flush());
    EXPECT_EQ(fs::file_size(capture), 3000u);
    EXPECT_EQ(player.Write(data.data() + 3000, static_cast<uint32_t>(data.size() - 3000)),
              data.size() - 3000);
    EXPECT_TRUE(player.Flush());
    // Two seconds have been played.
    EXPECT_EQ(player.GetPosition(), 2u);
  }
  EXPECT_TRUE(ReadBytes(capture) == data);
}

TEST(WaveOutPlayer, WithoutASoundDeviceIsNotOpenAndTakesNothing) {
  Scratch scratch;
  SoundConfig none(scratch.path());
  Projects::WaveOutPlayer player(5, 2352);
  EXPECT_FALSE(player.IsOpen());
  std::vector<uint8_t> data(2352);
  EXPECT_EQ(player.Write(data.data(), 2352), 0u);
  EXPECT_FALSE(player.Flush());
}

}  // namespace
