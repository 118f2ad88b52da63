// One ISO image of 1 GiB burned through the multi-recorder burner to one simulated DVD+R, then
// to eight at once, one burner and one thread per recorder as the multi-recorder tool runs
// them. The burners share nothing, so the eight should finish within 1.5 times the one. Each
// recorder's disc is then compared with the image; a burn that failed or a disc that differs
// fails the run. Prints both times and their ratio; no test.
//
//   multirecorder_bench [--work FOLDER] [--mib N] [--write-delay-ms N]
//
// --work: where the image and the recorders' folders go (the system's temporary folder by
// default; it needs room for nine times the image). --mib: the image's size (1024).
// --write-delay-ms: how long each WRITE of 64 KiB takes on a recorder (2: about 33 MB/s, a 24x
// DVD recorder). With 0 the recorders write as fast as the machine does, and eight discs of
// 1 GiB outgrow what the system buffers: the machine's disk then sets the pace of the eight,
// not the burners.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "multirecorder/burner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalRatio = 1.5;

struct Options {
  fs::path work;
  uint64_t mib = 1024;
  unsigned writeDelayMs = 2;
};

// A folder of one file of random bytes, made into an ISO image by xorriso; the file goes
// again once the image is there.
bool MakeImage(const fs::path& work, uint64_t bytes, const fs::path& image) {
  const fs::path content = work / "content";
  fs::create_directories(content);
  {
    std::ofstream out(content / "data.bin", std::ios::binary);
    std::mt19937_64 random(20);
    std::vector<uint64_t> chunk(1 << 17);
    while (bytes > 0 && out) {
      for (auto& word : chunk) word = random();
      const uint64_t n = std::min<uint64_t>(bytes, chunk.size() * sizeof(uint64_t));
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
      bytes -= n;
    }
    if (!out) return false;
  }
  // Its banner is no result: xorriso's messages are shown only when it fails.
  const fs::path log = work / "xorriso.log";
  const std::string command = "xorriso -as mkisofs -quiet -R -J -V MULTIRECORDER -o '" +
                              image.string() + "' '" + content.string() + "' 2>'" + log.string() +
                              "'";
  const bool made = std::system(command.c_str()) == 0;
  fs::remove_all(content);
  if (!made) std::system(("cat '" + log.string() + "' >&2").c_str());
  return made;
}

// `count` blank DVD+R recorders in sub-folders of `folder`, the only drives of the process.
void MakeRecorders(const fs::path& folder, int count, unsigned writeDelayMs) {
  for (int i = 0; i < count; ++i) {
    const fs::path drive = folder / std::string(1, static_cast<char>('a' + i));
    fs::create_directories(drive);
    std::ofstream ini(drive / "drive.ini");
    ini << "[disc]\ntype = dvd+r\n";
    if (writeDelayMs > 0) ini << "[speed]\nwrite_delay_ms = " << writeDelayMs << "\n";
  }
  ::setenv("QUILLMERE_DRIVES", folder.c_str(), 1);
}

// Whether the recorder's user data holds the image, its partial last block filled with zeros,
// and nothing beyond but zeros.
bool DiscHoldsImage(const fs::path& recorded, const fs::path& image) {
  std::ifstream disc(recorded, std::ios::binary), source(image, std::ios::binary);
  if (!disc || !source) return false;
  std::vector<char> a(1 << 20), b(1 << 20);
  for (;;) {
    source.read(b.data(), static_cast<std::streamsize>(b.size()));
    const auto n = static_cast<size_t>(source.gcount());
    if (n == 0) break;
    disc.read(a.data(), static_cast<std::streamsize>(n));
    if (static_cast<size_t>(disc.gcount()) != n || std::memcmp(a.data(), b.data(), n) != 0) {
      return false;
    }
  }
  while (disc.read(a.data(), static_cast<std::streamsize>(a.size())) || disc.gcount() > 0) {
    const auto n = static_cast<size_t>(disc.gcount());
    if (std::any_of(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n),
                    [](char c) { return c != 0; })) {
      return false;
    }
  }
  return true;
}

// Burns `image` to every drive of QUILLMERE_DRIVES at once: the seconds from the first start
// to the last end, or a negative number when a burn did not succeed.
double BurnToAll(const fs::path& image, int count) {
  std::mutex lock;
  std::condition_variable ended;
  int ends = 0;
  bool failed = false;
  const auto end = [&](bool writeFailed) {
    std::lock_guard guard(lock);
    ++ends;
    failed = failed || writeFailed;
    ended.notify_all();
  };

  std::vector<std::unique_ptr<multirecorder::RecorderBurner>> burners;
  for (int i = 0; i < count; ++i) {
    auto burner = std::make_unique<multirecorder::RecorderBurner>();
    if (!burner->InitializeASPI(false) || burner->DeviceCount() != count ||
        !burner->SelectDevice(static_cast<uint8_t>(i))) {
      std::fprintf(stderr, "multirecorder_bench: recorder %d of %d cannot be used\n", i + 1, count);
      return -1;
    }
    burner->OnWriteDone = end;
    burners.push_back(std::move(burner));
  }

  const auto start = Clock::now();
  // BurnISOImage holds its caller while the cache fills: one worker per recorder, as in the
  // tool.
  std::vector<std::thread> workers;
  for (auto& burner : burners) {
    workers.emplace_back([&, b = burner.get()] {
      if (b->BurnISOImage(image.string()) == multirecorder::BurnStart::Refused) end(true);
    });
  }
  for (auto& worker : workers) worker.join();
  {
    std::unique_lock guard(lock);
    ended.wait(guard, [&] { return ends == count; });
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& burner : burners) {
    failed = failed || burner->ErrorNumber() != multirecorder::ErrorNumber::None;
  }
  burners.clear();  // lets go of the drives before their discs are read
  return failed ? -1 : seconds;
}

// One run: `count` recorders made, burned at once and checked, then removed.
double Run(const Options& options, const fs::path& image, int count) {
  const fs::path folder = options.work / ("drives-" + std::to_string(count));
  MakeRecorders(folder, count, options.writeDelayMs);
  const double seconds = BurnToAll(image, count);
  bool good = seconds >= 0;
  for (int i = 0; good && i < count; ++i) {
    const fs::path recorded = folder / std::string(1, static_cast<char>('a' + i)) / "user.img";
    if (!DiscHoldsImage(recorded, image)) {
      std::fprintf(stderr, "multirecorder_bench: recorder %d of %d does not hold the image\n",
                   i + 1, count);
      good = false;
    }
  }
  fs::remove_all(folder);
  if (seconds < 0) std::fprintf(stderr, "multirecorder_bench: a burn to %d failed\n", count);
  return good ? seconds : -1;
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--work") {
      options.work = value;
    } else if (arg == "--mib") {
      options.mib = std::strtoull(value, nullptr, 10);
      if (options.mib == 0) return false;
    } else if (arg == "--write-delay-ms") {
      options.writeDelayMs = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: multirecorder_bench [--work FOLDER] [--mib N] [--write-delay-ms N]\n");
    return 2;
  }
  const fs::path base = options.work.empty() ? fs::temp_directory_path() : options.work;
  std::string pattern = (base / "multirecorder-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "multirecorder_bench: no scratch folder in %s\n", base.c_str());
    return 1;
  }
  options.work = pattern;
  const fs::path image = options.work / "image.iso";
  int status = 0;
  if (!MakeImage(options.work, options.mib << 20, image)) {
    std::fprintf(stderr, "multirecorder_bench: the image could not be made\n");
    status = 1;
  } else {
    std::printf("image of %.0f MiB, WRITE delay %u ms\n",
                static_cast<double>(fs::file_size(image)) / (1 << 20), options.writeDelayMs);
    const double one = Run(options, image, 1);
    if (one >= 0) std::printf("%-44s %8.2f s\n", "burned to one recorder", one);
    const double eight = one < 0 ? -1 : Run(options, image, 8);
    if (eight >= 0) {
      std::printf("%-44s %8.2f s\n", "burned to eight recorders at once", eight);
      std::printf("%-44s %8.2f (goal: at most %.1f)\n", "eight / one", eight / one, kGoalRatio);
    }
    if (one < 0 || eight < 0) status = 1;
  }
  fs::remove_all(options.work);
  return status;
}
