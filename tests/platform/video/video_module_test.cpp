// The video module converts clips of every container the media tool takes into DVD program
// streams, as independent readers (ffprobe, ffmpeg) see them, and fails with its cause and no
// output where it cannot.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "engine/jobs/audio_fixture.h"

namespace {

using namespace audiotest;
namespace video = platform::video;
using video::Aspect;
using video::Standard;

// Bound once and kept loaded until the process ends, as a program keeps it.
const video::Binding& Module() {
  static const auto* const binding = new video::Binding(video::Binding::Bind());
  return *binding;
}

struct Outcome {
  int32_t status = -1;
  std::string message;
  std::vector<int32_t> percents;
  int stopAtCall = 0;  // the callback asks to stop at this call (1-based); 0 never
};

int32_t Progress(void* context, int32_t percent) {
  auto* outcome = static_cast<Outcome*>(context);
  outcome->percents.push_back(percent);
  return static_cast<int>(outcome->percents.size()) == outcome->stopAtCall ? 1 : 0;
}

Outcome Convert(const fs::path& source, const fs::path& output, Standard standard, Aspect aspect,
                int stopAtCall = 0) {
  Outcome outcome;
  outcome.stopAtCall = stopAtCall;
  const video::Settings settings{static_cast<int32_t>(standard), static_cast<int32_t>(aspect)};
  char message[256] = "untouched";
  outcome.status = Module().convert(source.c_str(), output.c_str(), &settings, &Progress, &outcome,
                                    message, sizeof message);
  outcome.message = message;
  return outcome;
}

// A clip of testsrc (with a sine tone unless `sound` is off), made by ffmpeg.
void MakeClip(const fs::path& file, bool sound, const std::string& options) {
  const std::string inputs =
      "-f lavfi -i testsrc=size=320x240:rate=30:duration=2" +
      std::string(sound ? " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2" : "");
  ASSERT_TRUE(Capture("ffmpeg -nostdin -y -v error " + inputs + " " + options + " " + Quoted(file)))
      << file;
}

// The entries ffprobe gives of `file` for the stream `selector` ("v:0", "a:0"; empty for the
// container), as key and value.
std::map<std::string, std::string> Fields(const fs::path& file, const std::string& selector,
                                          const std::string& entries) {
  std::string out;
  EXPECT_TRUE(
      Capture("ffprobe -v error " + (selector.empty() ? "" : "-select_streams " + selector + " ") +
                  "-show_entries " + entries + " -of default=noprint_wrappers=1 " + Quoted(file),
              &out))
      << file;
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos)
      fields.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return fields;
}

// The loudest sample of the first sound stream, in dB, as ffmpeg measures it.
double LoudestSample(const fs::path& file) {
  std::string out;
  // ffmpeg reports on its error output, which the capture leaves out unless told.
  Capture("(ffmpeg -nostdin -v info -i " + Quoted(file) +
              " -map 0:a:0 -af volumedetect -f null - 2>&1)",
          &out);
  const auto at = out.find("max_volume: ");
  EXPECT_NE(at, std::string::npos) << out;
  return at == std::string::npos ? 0 : std::stod(out.substr(at + 12));
}

// The indices of the key pictures of the first video stream.
std::vector<int> KeyPictures(const fs::path& file) {
  std::string out;
  EXPECT_TRUE(
      Capture("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 " +
                  Quoted(file),
              &out));
  std::vector<int> keys;
  std::istringstream lines(out);
  int index = 0;
  // One line of a picture's flag, and blank ones for its side data.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    if (line.rfind("1", 0) == 0) keys.push_back(index);
    ++index;
  }
  return keys;
}

TEST(VideoModule, IsFoundByItsName) { EXPECT_TRUE(Module().Loaded()) << Module().error; }

TEST(VideoModule, AMissingModuleOrEntryPointIsNoBinding) {
  const auto missing = video::Binding::Bind("libquillmere_no_video.so");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_NE(missing.error.find("libquillmere_no_video.so"), std::string::npos) << missing.error;
  // A module of the suite that is no video module.
  const auto other = video::Binding::Bind("libquillmere_simulator.so");
  EXPECT_FALSE(other.Loaded());
  EXPECT_FALSE(other.module);
  EXPECT_NE(other.error.find(video::kConvert), std::string::npos) << other.error;
}

// Every container, with and without sound and with timestamps that jump and run backwards,
// comes out as the one DVD stream of its standard and aspect, as long as its source.
TEST(VideoModule, ConvertsEveryContainerIntoTheDvdStream) {
  ASSERT_TRUE(Module().Loaded()) << Module().error;
  Scratch scratch;
  // The odd clip: intra pictures, one shown 0.1 s late (before its two predecessors end), a gap
  // of 0.5 s in the picture after the 25th and of 0.3 s in the sound, all 10 s after zero.
  const std::string odd =
      "-c:v mjpeg -c:a libvorbis -bsf:v "
      "'setts=pts=PTS+gt(N\\,25)*500+eq(N\\,10)*100:dts=DTS+gt(N\\,"
      "25)*500' -bsf:a 'setts=ts=TS+gt(N\\,40)*300' -output_ts_offset 10";
  const struct {
    const char* name;
    bool sound;
    const char* options;
    Standard standard;
    Aspect aspect;
    double seconds;
  } clips[] = {
      {"clip.mp4", true, "-c:v libx264 -pix_fmt yuv420p -c:a aac", Standard::Pal, Aspect::Wide, 2},
      {"clip.mkv", true, "-c:v libx264 -c:a libvorbis -ac 2", Standard::Ntsc, Aspect::Narrow, 2},
      {"clip.avi", true, "-c:v mpeg4 -c:a libmp3lame", Standard::Pal, Aspect::Narrow, 2},
      {"clip.mov", true, "-c:v mjpeg -c:a pcm_s16le", Standard::Ntsc, Aspect::Wide, 2},
      {"clip.wmv", true, "-c:v wmv2 -c:a wmav2", Standard::Pal, Aspect::Wide, 2},
      {"clip.vob", true, "-f vob -c:v mpeg2video -c:a mp2", Standard::Ntsc, Aspect::Narrow, 2},
      {"silent.mp4", false, "-c:v libx264 -pix_fmt yuv420p", Standard::Pal, Aspect::Wide, 2},
      {"odd.mkv", true, odd.c_str(), Standard::Ntsc, Aspect::Narrow, 2.5},
  };
  for (const auto& clip : clips) {
    SCOPED_TRACE(clip.name);
    const fs::path source = scratch / clip.name;
    const fs::path output = scratch / (std::string(clip.name) + ".mpg");
    MakeClip(source, clip.sound, clip.options);
    const Outcome outcome = Convert(source, output, clip.standard, clip.aspect);
    ASSERT_EQ(outcome.status, video::kOk) << outcome.message;
    EXPECT_EQ(outcome.message, "");
    ASSERT_FALSE(outcome.percents.empty());
    EXPECT_EQ(outcome.percents.front(), 0);
    EXPECT_EQ(outcome.percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(outcome.percents.begin(), outcome.percents.end()));

    const bool pal = clip.standard == Standard::Pal;
    const auto format = Fields(output, "", "format=format_name,duration");
    EXPECT_EQ(format.at("format_name"), "mpeg");
    EXPECT_NEAR(std::stod(format.at("duration")), clip.seconds, 0.1);
    auto picture = Fields(output, "v:0",
                          "stream=codec_name,width,height,r_frame_rate,display_aspect_ratio,"
                          "pix_fmt:stream_side_data=max_bitrate,buffer_size");
    EXPECT_EQ(picture["codec_name"], "mpeg2video");
    EXPECT_EQ(picture["width"], "720");
    EXPECT_EQ(picture["height"], pal ? "576" : "480");
    EXPECT_EQ(picture["r_frame_rate"], pal ? "25/1" : "30000/1001");
    EXPECT_EQ(picture["display_aspect_ratio"], clip.aspect == Aspect::Wide ? "16:9" : "4:3");
    EXPECT_EQ(picture["pix_fmt"], "yuv420p");
    EXPECT_EQ(picture["max_bitrate"], "9000000");
    EXPECT_EQ(picture["buffer_size"], "1835008");
    auto sound = Fields(output, "a:0", "stream=codec_name,sample_rate,channels,bit_rate");
    EXPECT_EQ(sound["codec_name"], "ac3");
    EXPECT_EQ(sound["sample_rate"], "48000");
    EXPECT_EQ(sound["channels"], "2");
    EXPECT_EQ(sound["bit_rate"], "192000");
    // The source's tone is heard; a source without sound gets silence.
    if (clip.sound)
      EXPECT_GT(LoudestSample(output), -40);
    else
      EXPECT_LT(LoudestSample(output), -80);

    // A key picture opens every group of 15 (PAL) or 18 (NTSC).
    const size_t gop = pal ? 15 : 18;
    const auto keys = KeyPictures(output);
    ASSERT_FALSE(keys.empty());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<int>(i * gop));
    EXPECT_EQ(keys.size(), static_cast<size_t>(std::ceil(clip.seconds * (pal ? 25 : 29.97) / gop)));

    // Packs of 2048 bytes, each beginning with its start code, at a mux rate of 10,080,000
    // bit/s (counted in units of 50 bytes a second).
    const auto bytes = ReadBytes(output);
    ASSERT_GE(bytes.size(), 2048u);
    EXPECT_EQ(bytes.size() % 2048, 0u);
    bool packs = true;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 2048)
      packs &= bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && bytes[at + 3] == 0xBA;
    EXPECT_TRUE(packs);
    EXPECT_EQ(((bytes[10] << 14) | (bytes[11] << 6) | (bytes[12] >> 2)) * 400, 10080000);
  }
}

// What cannot be converted fails with its cause and leaves no output, also an output that a
// cancelled conversion had begun to write over.
TEST(VideoModule, FailsWithItsCauseAndLeavesNoOutput) {
  ASSERT_TRUE(Module().Loaded()) << Module().error;
  Scratch scratch;
  const fs::path clip = scratch / "clip.mkv";
  MakeClip(clip, true, "-c:v mpeg4 -c:a libvorbis");
  const fs::path notes = scratch / "notes.mp4";
  WriteBytes(notes, std::vector<uint8_t>(4096, 'x'));
  fs::create_directory(scratch / "folder.mkv");
  // A list that names the clip: a reader of such lists would open another file.
  const fs::path list = scratch / "list.mkv";
  const std::string lines = "ffconcat version 1.0\nfile 'clip.mkv'\n";
  WriteBytes(list, std::vector<uint8_t>(lines.begin(), lines.end()));
  const fs::path sound = scratch / "sound.mka";
  ASSERT_TRUE(Capture("ffmpeg -nostdin -y -v error -i " + Quoted(clip) + " -vn -c:a copy " +
                      Quoted(sound)));
  const fs::path replaced = scratch / "replaced.mpg";

  const struct {
    const char* what;
    fs::path source;
    fs::path output;
    int stopAtCall;
    int32_t status;
    const char* cause;
  } cases[] = {
      {"missing", scratch / "missing.mp4", scratch / "a.mpg", 0, video::kUnreadable,
       "unreadable source"},
      {"no video file", notes, scratch / "b.mpg", 0, video::kUnreadable, "unreadable source"},
      {"folder", scratch / "folder.mkv", scratch / "c.mpg", 0, video::kUnreadable,
       "unreadable source"},
      {"list of files", list, scratch / "d.mpg", 0, video::kUnreadable, "unreadable source"},
      {"sound only", sound, scratch / "e.mpg", 0, video::kNoVideo, "no video stream"},
      {"no output folder", clip, scratch / "none" / "f.mpg", 0, video::kWriteFailed,
       "write failed"},
      {"cancelled", clip, replaced, 5, video::kCancelled, "cancelled"},
  };
  WriteBytes(replaced, std::vector<uint8_t>(100, 'o'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Convert(c.source, c.output, Standard::Pal, Aspect::Wide, c.stopAtCall);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message.rfind(c.cause, 0), 0u) << outcome.message;
    EXPECT_FALSE(fs::exists(c.output));
  }
  // The cancel came at the fifth call, and nothing after it.
  const Outcome cancelled = Convert(clip, replaced, Standard::Ntsc, Aspect::Narrow, 5);
  EXPECT_EQ(cancelled.percents.size(), 5u);

  // Settings out of range are refused before anything is opened.
  const video::Settings wrong{7, 0};
  char message[64] = {};
  EXPECT_EQ(Module().convert(clip.c_str(), (scratch / "g.mpg").c_str(), &wrong, nullptr, nullptr,
                             message, sizeof message),
            video::kInvalidArguments);
  EXPECT_FALSE(fs::exists(scratch / "g.mpg"));
}

}  // namespace
