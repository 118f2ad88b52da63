/*
 * Builds temporary folders that stand in for disc drives and points QUILLMERE_DRIVES at them. An
 * environment registered before main sets up an empty folder for the whole run; a SimulatedDrives
 * object swaps in its own, and its destructor swaps the empty one back. The variable is
 * process-wide, so with two objects alive the later one's folder is in force.
 */
#include "simulated_drives.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace simdrives {
namespace {

namespace fs = std::filesystem;

std::string NewFolder(const std::string& what) {
  static std::atomic<int> counter{0};
  const fs::path path =
      fs::temp_directory_path() /
      ("quillmere-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A recycled process id can repeat a name, so leftovers go first.
  fs::remove_all(path);
  fs::create_directories(path);
  return path.string();
}

// The folder the whole program points QUILLMERE_DRIVES at when no test has drives of its own.
class NoDrives : public ::testing::Environment {
 public:
  void SetUp() override {
    path_ = NewFolder("no-drives");
    ::setenv("QUILLMERE_DRIVES", path_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(path_); }
  static const std::string& Path() { return path_; }

 private:
  static inline std::string path_;
};
// GoogleTest takes ownership of the environment and deletes it.
const auto* const kNoDrives = ::testing::AddGlobalTestEnvironment(new NoDrives);

}  // namespace

SimulatedDrives::SimulatedDrives() : path_(NewFolder("drives")) {
  ::setenv("QUILLMERE_DRIVES", path_.c_str(), 1);
}

SimulatedDrives::~SimulatedDrives() {
  ::setenv("QUILLMERE_DRIVES", NoDrives::Path().c_str(), 1);
  // Removed only once the variable names another folder.
  fs::remove_all(path_);
}

std::string SimulatedDrives::Add(const std::string& name, const std::string& ini) {
  const std::string folder = path_ + "/" + name;
  fs::create_directories(folder);
  std::ofstream(folder + "/drive.ini") << ini;
  return folder;
}

std::string SimulatedDrives::AddDisc(const std::string& name, const std::string& type) {
  std::string ini = "[disc]\ntype = " + type + "\n";
  if (type.ends_with("-rom")) {
    const std::string image = path_ + "/" + name + ".iso";
    // resize_file needs an existing file; 300 * 2048 then makes it 614400 bytes that read as
    // zeros.
    std::ofstream{image}.close();
    fs::resize_file(image, static_cast<uintmax_t>(kRomBlocks) * 2048);
    ini += "image = " + image + "\n";
  }
  return Add(name, ini);
}

}  // namespace simdrives
