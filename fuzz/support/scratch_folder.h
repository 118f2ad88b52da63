#pragma once
// A folder of the process's own for readers that take paths (an image and its companion files,
// a playlist and the files it names): made once, in /dev/shm when the machine has it so that an
// input costs a few calls and no disc, emptied before each input and removed at the end. The
// folder of a process that crashed is removed by the next one.
//
// The folder lies alone at the bottom of a cage of its own, kCageDepth folders deep;
// CheckNothingEscaped() fails when the reader left anything beside it on any of those levels,
// the cheap form of "nothing is written outside its folder" (a name that climbs out with
// "..", a link followed out of it). A name that climbs out of the whole cage is the business
// of the name checks (the host_names target), not of this one.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "fuzz_check.h"

namespace fuzz {

class ScratchFolder {
 public:
  static ScratchFolder& Get() {
    static ScratchFolder folder;
    return folder;
  }

  const std::filesystem::path& Path() const { return work_; }

  // Empties the folder for the next input.
  void Reset() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(work_, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

  // Writes one file into the folder (the name may hold sub-folders) and answers its path.
  std::filesystem::path Write(const std::string& name, std::span<const uint8_t> bytes) {
    const std::filesystem::path path = work_ / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
    return path;
  }

  void CheckNothingEscaped() const {
    std::error_code error;
    for (std::filesystem::path level = work_; level != cage_;) {
      const std::filesystem::path above = level.parent_path();
      for (const auto& entry : std::filesystem::directory_iterator(above, error)) {
        FUZZ_CHECK(entry.path() == level);
      }
      level = above;
    }
  }

 private:
  ScratchFolder() {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    const std::string prefix = "quillmere-fuzz-";
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::filesystem::remove_all(entry.path(), error);
      }
    }
    cage_ = base / (prefix + std::to_string(getpid()));
    std::filesystem::remove_all(cage_, error);
    work_ = cage_;
    for (int i = 1; i < kCageDepth; ++i) work_ /= "cage" + std::to_string(i);
    work_ /= "work";
    std::filesystem::create_directories(work_, error);
    FUZZ_CHECK(!error);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(cage_, error);
  }

  static constexpr int kCageDepth = 4;

  std::filesystem::path cage_;
  std::filesystem::path work_;
};

}  // namespace fuzz
