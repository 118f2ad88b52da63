#include "jobs/audio_decoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "audio_fixture.h"
#include "jobs/audio_library.h"

namespace {

using namespace audiotest;

constexpr uint64_t kBlock = 63504;   // 27 sectors of CD audio
constexpr uint64_t kFrames = 66150;  // 1.5 s

KWideString Host(const fs::path& path) { return KWideString::FromHost(path.string()); }

// The whole file through a decoder, as the audio readers use it; false when it does not open.
bool DecodeAll(const fs::path& file, std::vector<uint8_t>& pcm, bool* failed = nullptr) {
  auto decoder = gBassLib::CreateDecoder(nullptr);
  decoder->SetFileName(Host(file));
  if (!decoder->Open(kBlock)) return false;
  EXPECT_TRUE(decoder->Start());
  std::vector<uint8_t> block(kBlock);
  uint64_t got = 0;
  while (decoder->Read(block.data(), block.size(), got))
    pcm.insert(pcm.end(), block.begin(), block.begin() + static_cast<long>(got));
  if (failed) *failed = decoder->HasFailed();
  EXPECT_TRUE(decoder->Stop());
  decoder->Close();
  return true;
}

TEST(AudioLibrary, IsTheModuleBesideTheEngine) {
  EXPECT_TRUE(gBassLib::IsLoaded()) << gBassLib::GetLibrary().error;
}

TEST(AudioLibrary, AMissingModuleOrEntryPointIsNoLibrary) {
  const auto missing = gBassLib::Library::Bind("libquillmere_no_audio.so");
  EXPECT_FALSE(missing->loaded);
  EXPECT_FALSE(missing->error.empty());
  // A module of the suite that is no audio module lacks every entry point.
  const auto other = gBassLib::Library::Bind("libquillmere_simulator.so");
  EXPECT_FALSE(other->loaded);
  EXPECT_FALSE(other->module);
  EXPECT_EQ(other->decoderOpen, nullptr);
  EXPECT_NE(other->error.find("QuillmereAudio"), std::string::npos) << other->error;
}

// Lossless CD-format files come out bit for bit.
TEST(AudioDecoder, LosslessCdAudioIsBitExact) {
  Scratch scratch;
  const fs::path reference = scratch / "reference.wav";
  MakeAudio(reference, 1.5, "-ac 2 -c:a pcm_s16le");
  std::vector<uint8_t> original;
  ASSERT_TRUE(DecodeAll(reference, original));
  // The WAVE data itself, behind ffmpeg's 44-byte header (no extra chunks at -bitexact)...
  ASSERT_EQ(original.size(), kFrames * 4);
  EXPECT_EQ(original, DecodedByFfmpeg(reference));
  const struct {
    const char* name;
    const char* codec;
  } cases[] = {
      {"a.flac", "flac"}, {"a.m4a", "alac"}, {"a.wv", "wavpack"}, {"a.w.wav", "pcm_s16le"}};
  for (const auto& c : cases) {
    const fs::path file = scratch / c.name;
    ASSERT_TRUE(Capture("ffmpeg -nostdin -y -v error -i " + Quoted(reference) + " -c:a " + c.codec +
                        " " + Quoted(file)));
    std::vector<uint8_t> pcm;
    ASSERT_TRUE(DecodeAll(file, pcm)) << c.name;
    EXPECT_TRUE(pcm == original) << c.name << ": " << pcm.size() << " bytes";
  }
}

// Every lossy format decodes to its length at CD rate; other rates and mono are converted.
TEST(AudioDecoder, LossyAndOtherRatesComeAsCdAudio) {
  Scratch scratch;
  const struct {
    const char* name;
    const char* options;
    int rate;
  } cases[] = {
      {"a.mp3", "-c:a libmp3lame -b:a 192k", 44100},
      {"a.ogg", "-c:a libvorbis", 44100},
      {"a.opus", "-c:a libopus", 48000},
      {"a.wma", "-c:a wmav2", 44100},
      {"a.aac", "-c:a aac", 44100},
      {"a.ac3", "-c:a ac3", 48000},
      {"m48.mp3", "-ac 1 -c:a libmp3lame", 48000},
      {"m22.wav", "-ac 1 -c:a pcm_s16le", 22050},
  };
  for (const auto& c : cases) {
    const fs::path file = scratch / c.name;
    MakeAudio(file, 1.5, c.options, c.rate);
    std::vector<uint8_t> pcm;
    bool failed = true;
    ASSERT_TRUE(DecodeAll(file, pcm, &failed)) << c.name;
    EXPECT_FALSE(failed) << c.name;
    const auto frames = static_cast<int64_t>(pcm.size() / 4);
    // Played at the wrong speed, 48 kHz would be 9 % long; codecs may pad their last frame.
    EXPECT_NEAR(frames, static_cast<int64_t>(kFrames), 2048) << c.name;
    uint64_t measured = 0;
    ASSERT_TRUE(gBassLib::GetFileFrames(Host(file), measured)) << c.name;
    EXPECT_EQ(measured, static_cast<uint64_t>(frames)) << c.name;
  }
  // Mono plays on both sides at its own level: each side is the file's own samples.
  const fs::path mono = scratch / "m44.wav";
  MakeAudio(mono, 1.5, "-ac 1 -c:a pcm_s16le");
  std::string samples;
  ASSERT_TRUE(Capture("ffmpeg -nostdin -v error -i " + Quoted(mono) + " -f s16le -", &samples));
  std::vector<uint8_t> pcm;
  ASSERT_TRUE(DecodeAll(mono, pcm));
  ASSERT_EQ(pcm.size(), samples.size() * 2);
  bool same = true;
  for (size_t i = 0; i + 2 <= samples.size(); i += 2) {
    const bool left =
        pcm[2 * i] == uint8_t(samples[i]) && pcm[2 * i + 1] == uint8_t(samples[i + 1]);
    const bool right =
        pcm[2 * i + 2] == uint8_t(samples[i]) && pcm[2 * i + 3] == uint8_t(samples[i + 1]);
    same = same && left && right;
  }
  EXPECT_TRUE(same);
}

TEST(AudioDecoder, TheLastReadIsZeroFilledAndAReadAfterTheEndChangesNothing) {
  Scratch scratch;
  const fs::path file = scratch / "short.wav";
  MakeAudio(file, 0.01, "-ac 2 -c:a pcm_s16le");  // 441 frames
  auto decoder = gBassLib::CreateDecoder(nullptr);
  decoder->SetFileName(Host(file));
  ASSERT_TRUE(decoder->Open(kBlock));
  ASSERT_TRUE(decoder->Start());
  std::vector<uint8_t> block(kBlock, 0xEE);
  uint64_t got = 0;
  ASSERT_TRUE(decoder->Read(block.data(), block.size(), got));
  EXPECT_EQ(got, 441u * 4);
  EXPECT_EQ(std::count(block.begin() + 441 * 4, block.end(), 0),
            static_cast<long>(kBlock - 441 * 4));
  got = 77;
  EXPECT_FALSE(decoder->Read(block.data(), block.size(), got));
  EXPECT_EQ(got, 77u);
  EXPECT_FALSE(decoder->HasFailed());
  EXPECT_TRUE(decoder->Stop());
}

TEST(AudioDecoder, DamagedFramesAreSkippedAndWhatIsNoAudioDoesNotOpen) {
  Scratch scratch;
  const fs::path whole = scratch / "whole.flac";
  MakeAudio(whole, 3, "-ac 2 -c:a flac");
  auto bytes = ReadBytes(whole);
  // The stream's second half overwritten with noise that no FLAC frame can be made of.
  for (size_t i = bytes.size() / 2; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  WriteBytes(scratch / "broken.flac", bytes);
  std::vector<uint8_t> pcm;
  ASSERT_TRUE(DecodeAll(scratch / "broken.flac", pcm));
  // Damaged frames are skipped, as players skip them: the good half comes.
  EXPECT_GT(pcm.size(), 44100u * 4);
  EXPECT_LT(pcm.size(), 3u * 44100 * 4);
  // Not a file of audio at all: nothing opens.
  WriteBytes(scratch / "noise.mp3", std::vector<uint8_t>(10000, 0x41));
  std::vector<uint8_t> none;
  EXPECT_FALSE(DecodeAll(scratch / "noise.mp3", none));
  uint64_t frames = 0;
  EXPECT_FALSE(gBassLib::GetFileFrames(Host(scratch / "noise.mp3"), frames));
}

// Only the named local file is opened: no other protocol, no playlist, nothing but a file.
TEST(AudioDecoder, OpensNothingButTheNamedRegularFile) {
  Scratch scratch;
  const fs::path wav = scratch / "a.wav";
  MakeAudio(wav, 0.5, "-ac 2 -c:a pcm_s16le");
  std::ofstream(scratch / "list.ffconcat") << "ffconcat version 1.0\nfile 'a.wav'\n";
  std::ofstream(scratch / "list.m3u8") << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\na.wav\n"
                                          "#EXT-X-ENDLIST\n";
  fs::create_directories(scratch / "folder.wav");
  ASSERT_EQ(::mkfifo((scratch / "pipe.wav").c_str(), 0600), 0);
  const std::string paths[] = {
      (scratch / "list.ffconcat").string(),
      (scratch / "list.m3u8").string(),
      (scratch / "folder.wav").string(),
      (scratch / "pipe.wav").string(),
      "file:" + wav.string(),
      "http://127.0.0.1:9/a.wav",
      "concat:" + wav.string(),
      (scratch / "missing.wav").string(),
      "",
  };
  for (const std::string& path : paths) {
    std::vector<uint8_t> pcm;
    EXPECT_FALSE(DecodeAll(path, pcm)) << path;
    uint64_t frames = 0;
    EXPECT_FALSE(gBassLib::GetFileFrames(KWideString::FromHost(path), frames)) << path;
  }
  // A name that looks like a protocol is still the local file it names.
  const fs::path odd = scratch / "http:odd.wav";
  fs::copy_file(wav, odd);
  std::vector<uint8_t> pcm;
  EXPECT_TRUE(DecodeAll(odd, pcm));
  EXPECT_EQ(pcm.size(), 22050u * 4);
}

TEST(AudioFileOperations, LengthsAreSampleExact) {
  Scratch scratch;
  const fs::path file = scratch / "t.flac";
  MakeAudio(file, 3.9, "-ac 2 -c:a flac");
  int64_t seconds = 0;
  double precise = 0;
  ASSERT_TRUE(gBassLib::GetFileLength(Host(file), seconds));
  ASSERT_TRUE(gBassLib::GetFileLengthPrecise(Host(file), precise));
  EXPECT_EQ(seconds, 3);
  EXPECT_DOUBLE_EQ(precise, 171990.0 / 44100);
  EXPECT_FALSE(gBassLib::GetFileLength(Host(scratch / "none.flac"), seconds));
  EXPECT_FALSE(gBassLib::GetFileLengthPrecise(Host(scratch / "none.flac"), precise));
}

TEST(AudioFileOperations, PluginsAreTheBuiltInDecodersByFileName) {
  Scratch scratch;
  // A file of a plug-in's name is never loaded or run: the name alone counts.
  const fs::path planted = scratch / "bassflac.dll";
  std::ofstream(planted) << "#!/bin/sh\ntouch " << (scratch / "ran").string() << "\n";
  fs::permissions(planted, fs::perms::owner_all);
  const struct {
    std::u16string path;
    bool loads;
  } cases[] = {
      {u"bassmix.dll", true},
      {u"C:\\Plugins\\BASS_APE.DLL", true},
      {u"bass_ac3.dll", true},
      {u"bassalac.dll", true},
      {KWideString::FromHost(planted.string()).str(), true},
      {u"basswv.dll", true},
      {u"/opt/lib/basswma.dll", true},
      {u"tags.dll", true},
      {u"bass_aac.dll", false},
      {u"libbassflac.so", false},
      {u"", false},
      {u"bassflac.dll.evil", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gBassLib::LoadPlugin(c.path), c.loads) << KWideString(c.path).GetUTF8();
  EXPECT_FALSE(fs::exists(scratch / "ran"));
}

}  // namespace
