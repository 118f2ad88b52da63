// Rips an audio track to FLAC through the engine's C interface (GrabAudioTrack from a BIN/cue
// image read as a disc, ">") beside ffmpeg encoding the same PCM at the same compression
// level, and prints the times, the peak memory and the ratio; both files are checked to
// decode to the track's PCM.
//
//   audio_bench [--work FOLDER] [--minutes N] [--keep]
//   audio_bench --rip IMAGE FLAC     (one engine rip, run as a child of the above)
//
// Each rip is a child process of its own, so its peak memory is its own; the best of three
// runs counts. The image is read once before, so every rip finds it in the page cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "child_run.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCompressionLevel = 5;
constexpr double kTarget = 1.2;
constexpr int kRounds = 3;

using bench::Run;
using bench::Spawn;

Run Best(const std::vector<std::string>& args) { return bench::Best(args, kRounds); }

// Music-like CD audio: two voices that glide through a scale, with a little noise, so that
// the encoder has real work and no run of silence to skip.
void MakeTrack(const fs::path& bin, int minutes) {
  std::ofstream out(bin, std::ios::binary);
  const uint64_t frames = uint64_t(minutes) * 60 * 44100;
  uint32_t noise = 1;
  double left = 0, right = 0;
  std::vector<int16_t> block;
  block.reserve(2 * 44100);
  for (uint64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 44100;
    left += 2 * M_PI * (220 + 110 * std::sin(t * 0.5)) / 44100;
    right += 2 * M_PI * (330 + 165 * std::sin(t * 0.3)) / 44100;
    noise = noise * 1664525u + 1013904223u;
    const double dither = static_cast<double>(static_cast<int32_t>(noise) >> 20);
    block.push_back(static_cast<int16_t>(9000 * std::sin(left) + dither));
    block.push_back(static_cast<int16_t>(8000 * std::sin(right) + dither));
    if (block.size() == block.capacity() || i + 1 == frames) {
      out.write(reinterpret_cast<const char*>(block.data()),
                static_cast<std::streamsize>(block.size() * sizeof(int16_t)));
      block.clear();
    }
  }
  // Whole sectors, as on a disc.
  const uint64_t bytes = frames * 4;
  const std::vector<char> pad((2352 - bytes % 2352) % 2352);
  out.write(pad.data(), static_cast<std::streamsize>(pad.size()));
  std::ofstream cue(fs::path(bin).replace_extension(".cue"));
  cue << "FILE \"" << bin.filename().string()
      << "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
}

// The MD5 of what ffmpeg decodes from `input` (its input options and file).
std::string Md5Of(const std::vector<std::string>& input, const fs::path& work) {
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error"};
  args.insert(args.end(), input.begin(), input.end());
  args.insert(args.end(), {"-map", "0:a", "-c:a", "pcm_s16le", "-f", "md5", "-"});
  const fs::path out = work / "md5.txt";
  if (Spawn(args, out.c_str()).status != 0) return "?";
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  return line;
}

struct JobEnd {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  bool failed = true;
};

int Fail(const char* step, VxResult result) {
  std::fprintf(stderr, "engine: %s answered %d\n", step, result);
  return 1;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// One rip through the C interface: the image's track 1 into the FLAC file.
int EngineRip(const fs::path& image, const fs::path& flac) {
  JobEnd end;
  if (VxResult r = Initialize(VX_ASPI_INTERNAL, 1); r != VX_OK) return Fail("Initialize", r);
  SetBurnDoneEventCallback(
      +[](const vx_char* text, void* user) {
        auto& e = *static_cast<JobEnd*>(user);
        std::lock_guard guard(e.lock);
        e.failed = text != nullptr;
      },
      &end);
  SetJobDoneEventCallback(
      +[](void* user) {
        auto& e = *static_cast<JobEnd*>(user);
        std::lock_guard guard(e.lock);
        e.finished = true;
        e.done.notify_all();
      },
      &end);
  const std::u16string source = Wide(image.string());
  const std::u16string target = Wide(flac.string());
  TGrabAudioTrackData data{};
  data.Quality = kCompressionLevel;
  data.BitrateType = VX_BITRATE_CONSTANT;
  data.EncoderType = VX_ENCODER_FLAC;
  data.TagExtraction = VX_TAGS_NONE;
  data.NetworkTagsHandle = -1;
  int status = 0;
  if (VxResult r = SetImageFilePath(source.c_str()); r != VX_OK) {
    status = Fail("SetImageFilePath", r);
  } else if (r = SetReadDevice(u">"); r != VX_OK) {
    status = Fail("SetReadDevice", r);
  } else if (r = GrabAudioTrack(&data, 1, target.c_str()); r != VX_OK) {
    status = Fail("GrabAudioTrack", r);
  } else {
    std::unique_lock guard(end.lock);
    end.done.wait(guard, [&] { return end.finished; });
    if (end.failed) status = Fail("the rip", 4);
  }
  DeInitialize();
  return status;
}

void Row(const char* tool, const Run& run, double faster, const std::string& md5,
         const std::string& reference) {
  std::printf("  %-8s %7.3f s  %7.1f MiB  %5.2fx  %s\n", tool, run.seconds, run.peakMiB,
              run.seconds / faster, md5 == reference ? "decodes to the track" : "DIFFERS");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--rip") return EngineRip(argv[2], argv[3]);
  bench::Options options;
  if (!bench::ParseOptions(argc, argv, "audio_bench", "minutes", 10, options)) return 2;
  const fs::path work = options.work;
  const int minutes = options.amount;
  const bool keep = options.keep;
  fs::create_directories(work);
  // No drive of this machine is touched: the engine sees only an empty set of drives.
  const fs::path drives = work / "drives";
  fs::create_directories(drives);
  ::setenv("QUILLMERE_DRIVES", drives.c_str(), 1);
  const fs::path bin = work / "track.bin";
  MakeTrack(bin, minutes);
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::printf("Ripping %d minutes of CD audio to FLAC (compression level %d), best of %d:\n",
              minutes, kCompressionLevel, kRounds);
  const std::string reference =
      Md5Of({"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", bin.string()}, work);
  const fs::path ours = work / "engine.flac";
  const fs::path theirs = work / "ffmpeg.flac";
  const Run engine = Best({self, "--rip", bin.string(), ours.string()});
  const Run ffmpeg = Best({"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "s16le", "-ar", "44100",
                           "-ac", "2", "-i", bin.string(), "-c:a", "flac", "-compression_level",
                           std::to_string(kCompressionLevel), theirs.string()});
  int failures = 0;
  if (engine.status != 0 || ffmpeg.status != 0) {
    std::fprintf(stderr, "a rip failed (engine %d, ffmpeg %d)\n", engine.status, ffmpeg.status);
    failures = 1;
  } else {
    const double faster = std::min(engine.seconds, ffmpeg.seconds);
    const std::string oursMd5 = Md5Of({"-i", ours.string()}, work);
    const std::string theirsMd5 = Md5Of({"-i", theirs.string()}, work);
    Row("engine", engine, faster, oursMd5, reference);
    Row("ffmpeg", ffmpeg, faster, theirsMd5, reference);
    const double ratio = engine.seconds / ffmpeg.seconds;
    std::printf("  engine / ffmpeg %.2fx (target %.2fx or less)\n", ratio, kTarget);
    if (oursMd5 != reference) failures = 1;
  }
  if (!keep) fs::remove_all(work);
  return failures;
}
