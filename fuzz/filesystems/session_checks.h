#pragma once
// What every tree read from a disc must be, whatever the disc holds: finite (no deeper than the
// readers' bound, no more nodes than the sectors given can list), named so that every name can
// stand as a path component beneath a folder, and with files that read back honestly: a file
// that could not be read whole is never delivered as whole, and two readings of it agree.
#include <cstdint>
#include <vector>

#include "core/exception.h"
#include "core/fs_object.h"
#include "filesystems/disc_file_reader.h"
#include "fuzz_check.h"
#include "platform/files.h"
#include "sparse_disc.h"

namespace fuzz {

// The readers leave deeper folders empty.
inline constexpr uint32_t kMaxTreeDepth = 1000;
// The smallest record that lists a node: an ISO 9660 directory record of a one-byte name
// (a UDF file identifier and its entry take more).
inline constexpr uint64_t kSmallestRecord = 34;
// Files read back from one tree, and the bytes read of each at its start and at its end.
inline constexpr size_t kFilesRead = 8;
inline constexpr uint32_t kHeadBytes = 6 * 1024;
inline constexpr uint32_t kTailBytes = 2500;

struct Reading {
  std::vector<uint8_t> bytes;
  // Every read gave what was asked (up to the file's end) and nothing was counted unreadable.
  bool whole = true;
};

// Reads up to `limit` bytes of the file from `from` on in steps of `step` bytes.
inline Reading ReadFile(SparseDisc& disc, const FileSys::File& file, int64_t from, uint32_t limit,
                        uint32_t step) {
  Reading reading;
  const uint64_t failedBefore = disc.failedReads;
  bool failed = false;
  disc.commands = 0;
  disc.strictRange = true;
  try {
    FileSys::DiscFileReader reader(disc, file);
    reader.SetExactReads(true);
    reader.Seek(from);
    const int64_t size = reader.GetSize();
    FUZZ_CHECK(size == std::max<int64_t>(file.GetSize(), 0));
    std::vector<uint8_t> buffer(step);
    while (reading.bytes.size() < limit) {
      const int64_t position = reader.GetPosition();
      const auto want = static_cast<uint32_t>(std::min<size_t>(step, limit - reading.bytes.size()));
      const auto expected = static_cast<uint32_t>(std::min<int64_t>(want, size - position));
      const int32_t got = reader.Read(buffer.data(), want);
      FUZZ_CHECK(got >= -1 && got <= static_cast<int32_t>(expected));
      if (got < 0) {
        failed = true;
        break;
      }
      FUZZ_CHECK(reader.GetPosition() == position + got);
      // A file that ends before its size ends where its extents do, and says so.
      if (got == 0 && position < size) FUZZ_CHECK(reader.GetUnreadableSectors() > 0);
      if (static_cast<uint32_t>(got) < expected) reading.whole = false;
      reading.bytes.insert(reading.bytes.end(), buffer.begin(), buffer.begin() + got);
      if (got == 0) break;
    }
    // A file whose entry did not read is not to be had at all.
    if (FileSys::HasUnreadableEntry(file)) FUZZ_CHECK(reader.GetUnreadableSectors() > 0);
    if (reader.GetUnreadableSectors() > 0) reading.whole = false;
    // A sector the drive refused is either an error or counted: never part of a whole file.
    if (disc.failedReads != failedBefore && !failed) {
      FUZZ_CHECK(reader.GetUnreadableSectors() > 0);
    }
  } catch (const KException& e) {
    FUZZ_CHECK(e.Code() != VX_OK);
    failed = true;
  }
  disc.strictRange = false;
  if (failed) reading.whole = false;
  return reading;
}

inline void CheckFile(SparseDisc& disc, const FileSys::File& file) {
  const Reading steps = ReadFile(disc, file, 0, kHeadBytes, 777);
  const Reading once = ReadFile(disc, file, 0, kHeadBytes, kHeadBytes);
  if (steps.whole && once.whole) FUZZ_CHECK(steps.bytes == once.bytes);
  if (file.GetSize() > kHeadBytes) {
    ReadFile(disc, file, file.GetSize() - kTailBytes, kTailBytes, kTailBytes);
  }
}

// Walks the tree, checks its shape and names, and reads back its first files.
inline void CheckTree(SparseDisc& disc, const FileSys::Directory& root) {
  struct Place {
    const FileSys::Directory* directory;
    uint32_t depth;
  };
  std::vector<Place> open{{&root, 0}};
  std::vector<const FileSys::File*> files;
  uint64_t nodes = 1;
  while (!open.empty()) {
    const Place place = open.back();
    open.pop_back();
    FUZZ_CHECK(place.depth <= kMaxTreeDepth);
    for (const auto& child : place.directory->Children()) {
      ++nodes;
      FUZZ_CHECK(child->GetParent() == place.directory);
      FUZZ_CHECK(platform::files::Folder::IsPlainName(child->GetName().GetHost()));
      if (const auto* directory = child->AsDirectory()) {
        open.push_back({directory, place.depth + 1});
      } else if (files.size() < kFilesRead) {
        files.push_back(child->AsFile());
      }
    }
  }
  // Every node stands for its own record in a sector that holds anything (a boot catalog, which
  // may be zeros, gives its two entries), each record listed once.
  FUZZ_CHECK(nodes <= 3 + disc.sectors.size() * (2048 / kSmallestRecord));
  for (const FileSys::File* file : files) CheckFile(disc, *file);
}

}  // namespace fuzz
