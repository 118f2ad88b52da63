#pragma once
// What the ISO tests share: a sector map in memory, a layout as the ISO projects make it
// (session at sector 0, files after the structures in tree order), streaming the map and the
// files' bytes into an image file, and file trees made from host folders.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/exception.h"
#include "core/fs_object.h"
#include "filesystems/iso/iso_builder.h"
#include "filesystems/sector_map.h"
#include "platform/files.h"

namespace isotest {

namespace fs = std::filesystem;
using FileSys::Directory;
using FileSys::FSObject;
using FileSys::ISOLib::ISOBuilder;
using FileSys::ISOLib::ISOBuildOptions;

// Every file with a source, in tree order (depth first).
inline void ForEachFile(Directory& dir, const std::function<void(FileSys::File&)>& visit) {
  for (const auto& child : dir.Children()) {
    if (auto* file = child->AsFile()) {
      if (!file->HasNoSourcePath()) visit(*file);
    } else {
      ForEachFile(*child->AsDirectory(), visit);
    }
  }
}

inline uint32_t FileSectors(const FSObject& file) {
  const auto size = static_cast<uint64_t>(file.GetSize());
  return size == 0 ? 1 : static_cast<uint32_t>((size + 2047) / 2048);
}

// The layout of a session at sector 0: descriptors from 16, path tables, directories, then the
// files from the first sector after the head. Answers the session's sectors.
inline uint32_t Layout(ISOBuilder& builder, Directory& root) {
  const uint32_t n = builder.GetVolumeDescriptorCount();
  const uint32_t p = builder.GetPathTableSectors();
  const uint32_t d = builder.GetDirectorySectors();
  builder.SetPathTableStart(16 + n);
  builder.SetDirectoryStart(16 + n + p);
  uint32_t next = 16 + n + p + d;
  ForEachFile(root, [&](FileSys::File& file) {
    file.SetAddress(static_cast<int32_t>(next));
    next += FileSectors(file);
  });
  builder.SetVolumeSpace(0, next);
  return next;
}

// Copies the bytes of `source` to `out` at `offset`, leaving the source's holes as holes.
inline void CopySparse(const std::string& source, int out, uint64_t offset) {
  const int in = open(source.c_str(), O_RDONLY);
  ASSERT_GE(in, 0) << source;
  std::vector<char> buffer(1 << 20);
  off_t position = 0;
  while (true) {
    const off_t data = lseek(in, position, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = lseek(in, data, SEEK_HOLE);
    for (off_t at = data; at < hole;) {
      const auto want = static_cast<size_t>(std::min<off_t>(hole - at, buffer.size()));
      const ssize_t got = pread(in, buffer.data(), want, at);
      ASSERT_GT(got, 0);
      ASSERT_EQ(
          pwrite(out, buffer.data(), static_cast<size_t>(got), static_cast<off_t>(offset) + at),
          got);
      at += got;
    }
    position = hole;
  }
  close(in);
}

// Lays the tree out, writes the structures and streams everything into `image`, zero padded
// to whole sectors (sparse where nothing was written). Answers the sectors of the image.
inline uint32_t WriteImage(Directory& root, const ISOBuildOptions& options, const fs::path& image) {
  ISOBuilder builder(root, options);
  const uint32_t sectors = Layout(builder, root);
  // The head of the session: system area, descriptors, path tables and directories.
  FileSys::FileSysImage map;
  const uint32_t head =
      map.ExtendImage(16 + builder.GetVolumeDescriptorCount() + builder.GetPathTableSectors() +
                      builder.GetDirectorySectors());
  builder.WriteToImage(map);
  const int out = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(out, 0) << image;
  for (uint32_t sector = 0; sector < head; ++sector) {
    if (const FileSys::Sector* data = map.Read(sector)) {
      EXPECT_EQ(pwrite(out, data->data(), data->size(), off_t{sector} * 2048), 2048);
    }
  }
  EXPECT_EQ(map.GetHeadSize(), head) << "a structure was written past the head";
  ForEachFile(root, [&](FileSys::File& file) {
    CopySparse(file.GetSourcePath().GetHost(), out, uint64_t{uint32_t(file.GetAddress())} * 2048);
  });
  EXPECT_EQ(ftruncate(out, off_t{sectors} * 2048), 0);
  close(out);
  return sectors;
}

// A sparse file of `size` bytes that holds each text at its offset and zeros elsewhere, so that
// a test of a large file writes and reads little.
inline void WriteMarkedFile(const fs::path& path, uint64_t size,
                            std::span<const std::pair<uint64_t, std::string>> marks) {
  {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [at, text] : marks) {
      out.seekp(static_cast<std::streamoff>(at));
      out << text;
    }
  }
  fs::resize_file(path, size);
}

// A tree of the host folder's files and folders, with their modification times.
inline void AddHostFolder(Directory& dir, const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (const auto& path : entries) {
    const auto status = platform::files::GetStatus(path.string());
    ASSERT_TRUE(status) << path;
    const FileSys::FileTimes times(status->creationTime, status->modificationTime,
                                   status->accessTime);
    const KWideString name = KWideString::FromHost(path.filename().string());
    if (status->kind == platform::files::Kind::Folder) {
      auto& sub = dir.AddChild(name, FileSys::NewDirectory(times, 0));
      AddHostFolder(*sub.AsDirectory(), path);
    } else {
      dir.AddChild(name,
                   FileSys::NewFile(KWideString::FromHost(path.string()), times,
                                    status->hidden ? 0x02 : 0, static_cast<int64_t>(status->size)));
    }
  }
}

inline std::unique_ptr<FileSys::DirectoryImpl> TreeOf(const fs::path& folder) {
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  AddHostFolder(*root, folder);
  return root;
}

// A sector of the image file.
inline std::vector<uint8_t> ReadSector(const fs::path& image, uint32_t sector) {
  std::vector<uint8_t> bytes(2048);
  const int in = open(image.c_str(), O_RDONLY);
  EXPECT_EQ(pread(in, bytes.data(), bytes.size(), off_t{sector} * 2048), 2048);
  close(in);
  return bytes;
}

// Sets the time zone for the life of the object.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace isotest
