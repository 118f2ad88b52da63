// Builds ISO 9660 + Joliet + Rock Ridge images of three trees through the engine's C
// interface, side by side with genisoimage and xorriso, and a UDF 2.01 image of the tree of
// small files beside genisoimage -udf, and prints times, peak memory and the ratios to the
// faster peer; then extracts the small files from an image through ImportFile and through the
// image extraction tool (extrava IMAGE FOLDER -X) beside 7-Zip.
//
//   iso_bench [--work FOLDER] [--only NAME] [--keep]  (NAME: large, small, similar, small-udf,
//                                                      extract)
//   iso_bench --engine TREE IMAGE [udf]   (one engine build, run as a child of the above)
//   iso_bench --extract IMAGE FOLDER      (one engine extraction, likewise)
//
// Each build is a child process of its own, so its peak memory is its own. The trees are read
// once before the first build, so every build finds them in the page cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "child_run.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- Trees --------------------------------------------------------------------------------

void WriteFile(const fs::path& path, uint64_t bytes, std::mt19937_64& random) {
  std::ofstream out(path, std::ios::binary);
  std::vector<uint64_t> chunk(1 << 17);
  while (bytes > 0) {
    for (auto& word : chunk) word = random();
    const uint64_t n = std::min<uint64_t>(bytes, chunk.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
    bytes -= n;
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void LargeFiles(const fs::path& root) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 8; ++i)
    WriteFile(root / ("part" + std::to_string(i) + ".bin"), uint64_t{256} << 20, random);
}

void ManySmallFiles(const fs::path& root) {
  std::mt19937_64 random(2);
  std::uniform_int_distribution<uint64_t> size(200, 6000);
  for (int folder = 0; folder < 500; ++folder) {
    const fs::path dir = root / ("folder" + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < 200; ++file)
      WriteFile(dir / ("file" + std::to_string(file) + ".dat"), size(random), random);
  }
}

void SimilarNames(const fs::path& root) {
  std::mt19937_64 random(3);
  std::uniform_int_distribution<uint64_t> size(200, 6000);
  char name[64];
  for (int file = 0; file < 50000; ++file) {
    std::snprintf(name, sizeof name, "quarterly report %05d final version.txt", file);
    WriteFile(root / name, size(random), random);
  }
}

struct Work {
  const char* name;
  const char* title;
  std::function<void(const fs::path&)> make;
  uint64_t files;
  double timeTarget;           // at most this times the faster peer; 0 for none
  double memoryTargetMiB;      // 0 for none
  const char* tree = nullptr;  // the tree of another work, made once for both
  bool udf = false;            // a UDF 2.01 image, beside genisoimage -udf alone
};

// ---- Children -----------------------------------------------------------------------------

using bench::Run;
using bench::Spawn;

void WarmUp(const fs::path& tree) {
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY);
    if (fd < 0) continue;
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
}

// ---- The engine, through its C interface -------------------------------------------------

struct JobEnd {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::u16string burnText;
  bool burnDone = false;
};

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int Fail(const char* step, VxResult result) {
  std::fprintf(stderr, "engine: %s answered %d\n", step, result);
  return 1;
}

int EngineBuild(const fs::path& tree, const fs::path& image, bool udf);
int EngineExtract(const fs::path& image, const fs::path& folder);

// ---- Report -------------------------------------------------------------------------------

void PrintRow(const char* tool, const Run& run, double faster, bool ours, const Work& work) {
  std::printf("  %-12s %9.2f s %9.1f MiB", tool, run.seconds, run.peakMiB);
  if (run.status != 0) {
    std::printf("   failed (%d)\n", run.status);
    return;
  }
  if (ours && faster > 0) {
    const double ratio = run.seconds / faster;
    std::printf(work.name == std::string("extract") ? "   %.2fx 7zz" : "   %.2fx the faster peer",
                ratio);
    if (work.timeTarget > 0) std::printf(" (target %.2fx)", work.timeTarget);
    if (work.memoryTargetMiB > 0) std::printf(", memory target %.0f MiB", work.memoryTargetMiB);
  }
  std::printf("\n");
}

// Makes the work's tree unless a complete one stands there from an earlier run.
void MakeTree(const fs::path& tree, const Work& w) {
  if (fs::exists(tree / ".complete")) return;
  std::printf("making the tree \"%s\"...\n", w.title);
  fs::remove_all(tree);
  fs::create_directories(tree);
  w.make(tree);
  std::ofstream(tree / ".complete");
}

// Extracting the small tree's 100,000 files from an image of it: 7-Zip, then the engine
// through ImportFile. Answers the failures.
int ExtractRow(const fs::path& work, const std::string& self, const Work& small) {
  const fs::path tree = work / small.name / "tree";
  const fs::path image = work / "extract" / "image.iso";
  const fs::path out = work / "extract" / "out";
  MakeTree(tree, small);
  fs::create_directories(image.parent_path());
  fs::remove(tree / ".complete");
  const Run made = Spawn({"genisoimage", "-quiet", "-J", "-R", "-V", "BENCH", "-o", image, tree});
  std::ofstream(tree / ".complete");
  if (made.status != 0) return 1;
  WarmUp(image.parent_path());

  std::printf("extracting %s from an image\n", small.title);
  fs::remove_all(out);
  const Run sevenZip = Spawn({"7zz", "x", "-y", "-o" + out.string(), image});
  fs::remove_all(out);
  const Run ours = Spawn({self, "--extract", image, out});
  const bool whole = ours.status == 0 && fs::exists(out / "folder499" / "file199.dat");
  fs::remove_all(out);
  // The image extraction tool's own road: the image opened in its window, its root selected
  // and extracted through the extraction window's row jobs, the tool closed by "-X".
  const fs::path tool = fs::path(self).parent_path().parent_path() / "bin" / "extrava";
  const Run window = Spawn({tool, image, out, "-X"});
  const bool windowWhole = window.status == 0 && fs::exists(out / "folder499" / "file199.dat");
  fs::remove_all(out);
  fs::remove(image);
  const Work row{"extract", "", nullptr, small.files, 1.0, 0};
  PrintRow("7zz", sevenZip, 0, false, row);
  PrintRow("quillmere", ours, sevenZip.status == 0 ? sevenZip.seconds : 0, true, row);
  PrintRow("extrava", window, sevenZip.status == 0 ? sevenZip.seconds : 0, true, row);
  return whole && windowWhole ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "--engine") {
    return EngineBuild(args[1], args[2], args.size() == 4 && args[3] == "udf");
  }
  if (args.size() == 3 && args[0] == "--extract") return EngineExtract(args[1], args[2]);

  fs::path work = fs::temp_directory_path() / "quillmere-bench";
  std::optional<std::string> only;
  bool keep = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--work" && i + 1 < args.size()) {
      work = args[++i];
    } else if (args[i] == "--only" && i + 1 < args.size()) {
      only = args[++i];
    } else if (args[i] == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: iso_bench [--work FOLDER] [--only NAME] [--keep]\n");
      return 2;
    }
  }
  const std::string self = fs::canonical("/proc/self/exe").string();

  const std::vector<Work> works = {
      {"large", "2 GiB in 8 files", LargeFiles, 8, 1.0, 32},
      {"small", "100,000 files of 0.2-6 KB in 500 folders", ManySmallFiles, 100000, 0.5, 130},
      {"similar", "50,000 files with similar names in one folder", SimilarNames, 50000, 0, 0},
      {"small-udf", "UDF 2.01: 100,000 files of 0.2-6 KB in 500 folders", ManySmallFiles, 100000,
       1.0, 0, "small", true},
  };

  std::optional<double> smallPerFile;
  int failures = 0;
  for (const auto& w : works) {
    if (only && *only != w.name) continue;
    const fs::path tree = work / (w.tree ? w.tree : w.name) / "tree";
    const fs::path image = work / w.name / "image.iso";
    fs::create_directories(image.parent_path());
    MakeTree(tree, w);
    fs::remove(tree / ".complete");  // not part of what is built
    WarmUp(tree);

    std::printf("%s\n", w.title);
    std::vector<std::pair<const char*, Run>> peers;
    if (w.udf) {
      peers.emplace_back("genisoimage", Spawn({"genisoimage", "-quiet", "-udf", "-V", "BENCH", "-o",
                                               image, tree}));
      fs::remove(image);
    } else {
      peers.emplace_back("genisoimage", Spawn({"genisoimage", "-quiet", "-J", "-R", "-V", "BENCH",
                                               "-o", image, tree}));
      fs::remove(image);
      peers.emplace_back("xorriso", Spawn({"xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-V",
                                           "BENCH", "-o", image, tree}));
      fs::remove(image);
    }
    std::vector<std::string> engine = {self, "--engine", tree, image};
    if (w.udf) engine.push_back("udf");
    const Run ours = Spawn(engine);
    fs::remove(image);
    std::ofstream(tree / ".complete");

    double faster = 0;
    for (const auto& [name, peer] : peers)
      if (peer.status == 0 && (faster == 0 || peer.seconds < faster)) faster = peer.seconds;
    for (const auto& [name, peer] : peers) PrintRow(name, peer, faster, false, w);
    PrintRow("quillmere", ours, faster, true, w);

    if (ours.status != 0) ++failures;
    const double perFile = ours.seconds / static_cast<double>(w.files);
    if (std::string(w.name) == "small") smallPerFile = perFile;
    if (std::string(w.name) == "similar" && smallPerFile)
      std::printf("  per file %.1f us, %.2fx the 100,000-file tree's (target 1.50x)\n",
                  perFile * 1e6, perFile / *smallPerFile);
  }
  if (!only || *only == "extract") failures += ExtractRow(work, self, works[1]);
  if (!keep) fs::remove_all(work);
  return failures == 0 ? 0 : 1;
}

namespace {

// Has the job's end reported into `end`.
void RegisterJobEnd(JobEnd& end) {
  SetBurnDoneEventCallback(
      +[](const vx_char* text, void* user) {
        auto& e = *static_cast<JobEnd*>(user);
        std::lock_guard guard(e.lock);
        e.burnDone = true;
        e.burnText = text ? text : u"";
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
}

// Waits for the job's end: 0 when it succeeded.
int WaitForJob(JobEnd& end, const char* what) {
  std::unique_lock guard(end.lock);
  end.done.wait(guard, [&] { return end.finished; });
  if (end.burnDone && end.burnText.empty()) return 0;
  std::fprintf(stderr, "engine: the %s failed\n", what);
  return 1;
}

int EngineBuild(const fs::path& tree, const fs::path& image, bool udf) {
  JobEnd end;
  if (VxResult r = Initialize(VX_ASPI_INTERNAL, 1); r != VX_OK) return Fail("Initialize", r);
  RegisterJobEnd(end);
  int status = 0;
  TUDFOptionsExData udfOptions{};
  udfOptions.Size = sizeof udfOptions;
  udfOptions.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE;
  udfOptions.Version = VX_UDF_201;
  udfOptions.PartitionType = VX_UDF_PHYSICAL;
  if (VxResult r = CreateProject(udf ? VX_PROJECT_UDF_DVD : VX_PROJECT_DATA, -1); r != VX_OK) {
    status = Fail("CreateProject", r);
  } else if (VxResult u = udf ? SetUDFOptionsEx(&udfOptions) : VX_OK; u != VX_OK) {
    status = Fail("SetUDFOptionsEx", u);
  } else {
    PravikProjectOptions options{};
    GetOptions(&options);
    options.JolietFileSystem = 1;
    options.RockRidgeFileSystem = 1;
    options.WriteMethod = VX_WRITE_METHOD_TAO;
    options.VerifyAfterBurn = 0;
    options.EjectAfterBurn = 0;
    const std::u16string label = u"BENCH";
    std::copy(label.begin(), label.end() + 1, options.VolumeLabel);
    const std::u16string source = Wide(tree.string());
    const std::u16string target = Wide(image.string());
    TAddDirData dir{};
    dir.SourceDirPath = source.c_str();
    dir.DestinationPath = u"\\";
    dir.FileSpecification = u"*";
    dir.FileAttributes = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;
    dir.Recursive = 1;
    dir.SavePath = VX_SAVE_PATH_NONE;
    const auto step = [&](const char* name, VxResult result) {
      if (result != VX_OK) status = Fail(name, result);
      return result == VX_OK;
    };
    if (step("SetOptions", SetOptions(&options)) && step("AddDir", AddDir(&dir)) &&
        step("SetImageFilePath", SetImageFilePath(target.c_str())) && step("Burn", Burn())) {
      status = WaitForJob(end, "burn");
    }
  }
  DeInitialize();
  return status;
}

// The image file read as a disc (">"); its last session imported into the folder.
int EngineExtract(const fs::path& image, const fs::path& folder) {
  JobEnd end;
  if (VxResult r = Initialize(VX_ASPI_INTERNAL, 1); r != VX_OK) return Fail("Initialize", r);
  RegisterJobEnd(end);
  const std::u16string source = Wide(image.string());
  const std::u16string target = Wide(folder.string());
  uint64_t session = 0;
  int status = 0;
  if (VxResult r = SetImageFilePath(source.c_str()); r != VX_OK) {
    status = Fail("SetImageFilePath", r);
  } else if (r = SetReadDevice(u">"); r != VX_OK) {
    status = Fail("SetReadDevice", r);
  } else if (r = OpenDiskSession(-2, -1, &session, 0); r != VX_OK || session == 0) {
    status = Fail("OpenDiskSession", r);
  } else if (r = ImportFile(session, u"", target.c_str()); r != VX_OK) {
    status = Fail("ImportFile", r);
  } else {
    status = WaitForJob(end, "import");
  }
  DeInitialize();
  return status;
}

}  // namespace
