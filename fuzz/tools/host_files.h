#pragma once
// The files a playlist or a cue sheet can name, in the scratch folder: lists/ (where the
// playlist or sheet lies) and music/, with regular files, a folder, a pipe, a link to a folder
// and names that are and are not UTF-8. Made once per process, since reading writes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "framework/host_paths.h"
#include "fuzz_check.h"
#include "scratch_folder.h"

namespace fuzz {

inline const std::filesystem::path& HostFiles() {
  static const std::filesystem::path root = [] {
    auto& scratch = ScratchFolder::Get();
    scratch.Reset();
    const std::span<const uint8_t> x(reinterpret_cast<const uint8_t*>("x"), 1);
    for (const char* file : {"music/a.mp3", "music/sub/b.mp3", "lists/c.mp3", "lists/raw\xFF.mp3",
                             "lists/\xC3\xA9t\xC3\xA9.mp3"}) {
      scratch.Write(file, x);
    }
    const std::filesystem::path base = scratch.Path();
    std::filesystem::create_directories(base / "music/folder");
    FUZZ_CHECK(::mkfifo((base / "lists/pipe.mp3").c_str(), 0644) == 0);
    FUZZ_CHECK(::symlink((base / "music/sub").c_str(), (base / "lists/deep").c_str()) == 0);
    return base;
  }();
  return root;
}

inline std::string Host(const QString& path) { return framework::ToHostPath(path).toStdString(); }

inline QString Tool(const std::filesystem::path& path) {
  return framework::FromHostPath(QByteArray::fromStdString(path.string()));
}

// Absolute, without empty or "." components: the form in which the readers give a file.
inline bool PlainPath(const std::string& path) {
  if (!path.starts_with('/') || path.ends_with('/') || path.ends_with("/.")) return false;
  return path.find("//") == std::string::npos && path.find("/./") == std::string::npos;
}

inline bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace fuzz
