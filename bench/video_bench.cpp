// Converts one clip into the MPEG-2 program stream of DVD-Video through the suite's video
// module beside the ffmpeg program with the same settings (PAL, 16:9), and prints both times,
// the peak memory and the ratio; both outputs are checked to be as long as the clip.
//
//   video_bench [--work FOLDER] [--seconds N] [--keep]
//   video_bench --convert SOURCE OUTPUT     (one conversion by the module, run as a child)
//
// Each conversion is a child process of its own, so its peak memory is its own; the best of
// three runs counts. The clip is made just before, so every run finds it in the page cache.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "platform/video.h"

namespace {

namespace fs = std::filesystem;
namespace video = platform::video;

constexpr double kTarget = 1.1;
constexpr int kRounds = 3;

using bench::Run;
using bench::Spawn;

Run Best(const std::vector<std::string>& args) { return bench::Best(args, kRounds); }

// One conversion through the module, as the media tool makes it.
int ModuleConvert(const char* source, const char* output) {
  const auto binding = video::Binding::Bind();
  if (!binding.Loaded()) {
    std::fprintf(stderr, "%s\n", binding.error.c_str());
    return 1;
  }
  const video::Settings settings{static_cast<int32_t>(video::Standard::Pal),
                                 static_cast<int32_t>(video::Aspect::Wide)};
  char message[512] = {};
  const int32_t status =
      binding.convert(source, output, &settings, nullptr, nullptr, message, sizeof message);
  if (status != video::kOk) std::fprintf(stderr, "module: %d %s\n", status, message);
  return status == video::kOk ? 0 : 1;
}

// The length of a file's container as ffprobe gives it; 0 when it cannot be read.
double Seconds(const fs::path& file, const fs::path& work) {
  const fs::path out = work / "duration.txt";
  if (Spawn({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
             file.string()},
            out.c_str())
          .status != 0)
    return 0;
  std::ifstream in(out);
  double seconds = 0;
  in >> seconds;
  return seconds;
}

void Row(const char* tool, const Run& run, double faster, double seconds, double clip) {
  std::printf("  %-8s %7.3f s  %7.1f MiB  %5.2fx  %.2f s long%s\n", tool, run.seconds, run.peakMiB,
              run.seconds / faster, seconds,
              std::abs(seconds - clip) <= 0.1 ? "" : "  DIFFERS FROM THE CLIP");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--convert") return ModuleConvert(argv[2], argv[3]);
  bench::Options options;
  if (!bench::ParseOptions(argc, argv, "video_bench", "seconds", 60, options)) return 2;
  const fs::path work = options.work;
  const int seconds = options.amount;
  const bool keep = options.keep;
  fs::create_directories(work);
  // A camera-like clip: 1280x720 at 30 pictures a second in H.264 with AAC sound.
  const fs::path clip = work / "clip.mp4";
  const std::string length = std::to_string(seconds);
  if (Spawn({"ffmpeg",
             "-nostdin",
             "-y",
             "-v",
             "error",
             "-f",
             "lavfi",
             "-i",
             "testsrc2=size=1280x720:rate=30:duration=" + length,
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=44100:duration=" + length,
             "-c:v",
             "libx264",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-ac",
             "2",
             clip.string()})
          .status != 0) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  const double clipSeconds = Seconds(clip, work);
  std::printf(
      "Converting %d seconds of 1280x720 H.264 video to DVD-Video (PAL 16:9), best of %d:\n",
      seconds, kRounds);
  const std::string self = fs::canonical("/proc/self/exe").string();
  const fs::path ours = work / "module.mpg";
  const fs::path theirs = work / "ffmpeg.mpg";
  const Run module = Best({self, "--convert", clip.string(), ours.string()});
  // The settings of the module in ffmpeg's words.
  const Run ffmpeg = Best(
      {"ffmpeg",  "-nostdin", "-y",      "-v",         "error",    "-i",           clip.string(),
       "-target", "pal-dvd",  "-c:v",    "mpeg2video", "-pix_fmt", "yuv420p",      "-b:v",
       "5000k",   "-c:a",     "ac3",     "-b:a",       "192k",     "-ac",          "2",
       "-ar",     "48000",    "-aspect", "16:9",       "-sn",      theirs.string()});
  int failures = 0;
  if (module.status != 0 || ffmpeg.status != 0) {
    std::fprintf(stderr, "a conversion failed (module %d, ffmpeg %d)\n", module.status,
                 ffmpeg.status);
    failures = 1;
  } else {
    const double faster = std::min(module.seconds, ffmpeg.seconds);
    const double oursSeconds = Seconds(ours, work);
    Row("module", module, faster, oursSeconds, clipSeconds);
    Row("ffmpeg", ffmpeg, faster, Seconds(theirs, work), clipSeconds);
    std::printf("  module / ffmpeg %.2fx (target %.2fx or less)\n", module.seconds / ffmpeg.seconds,
                kTarget);
    if (std::abs(oursSeconds - clipSeconds) > 0.1) failures = 1;
  }
  if (!keep) fs::remove_all(work);
  return failures;
}
