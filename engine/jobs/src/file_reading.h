#pragma once
// What the import and verification tasks share: the files of a tree in the order they are
// read, and one disc reader for all of them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/fs_object.h"
#include "devices/disc_reader.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "jobs/file_runs.h"

namespace Projects {

// A step of a walk over a tree: a folder is entered, a file is read, a folder is left.
struct TreeStep {
  enum Kind { kEnter, kFile, kLeave };
  Kind kind;
  const FileSys::FSObject* node;
};

// The walk, depth first in each folder's order; a file alone is one step.
std::vector<TreeStep> WalkTree(const FileSys::FSObject& root);

// Reads runs of sectors from anywhere on the medium through one disc reader with error
// correction: a sector that stays unreadable comes as zeros and is counted.
class SectorSource final : public DrvLib::IReadErrorsCallBacks {
 public:
  static constexpr uint16_t kSectorsPerRead = 32;

  // Throws what the disc reader throws when the medium's size cannot be had.
  explicit SectorSource(DrvLib::MMDevice& device);

  // Reads `count` sectors from `start` in steps of kSectorsPerRead, handing each step to
  // `take` (false stops). Sectors beyond the medium, and those of a read that failed
  // outright, come as zeros and count as unreadable.
  template <typename Take>
  bool ReadRun(uint32_t start, uint64_t count, Take&& take);

  // Reads `count` sectors from `sector` into `into` (zeros where they do not read): false when
  // a sector of them did not read.
  bool ReadSectors(uint32_t sector, uint16_t count, std::span<uint8_t> into);

  uint64_t Unreadable() const { return unreadable_.load(std::memory_order_relaxed); }
  // The sectors of the medium, as the drive (or the image file) says it can read them: 0 when
  // it cannot tell. This, not what a volume on the medium claims, bounds where a file may lie.
  uint64_t MediumSectors() const { return sectors_; }

  void OnReadErrors(uint32_t, uint32_t count) override { unreadable_ += count; }
  void OnReadError(uint32_t) override { ++unreadable_; }

 private:
  bool ReadStep(uint32_t sector, uint16_t count, std::span<uint8_t> into);

  uint64_t sectors_ = 0;  // on the medium
  std::unique_ptr<DrvLib::DiscReader> reader_;
  std::vector<uint8_t> buffer_;
  std::atomic<uint64_t> unreadable_{0};
};

template <typename Take>
bool SectorSource::ReadRun(uint32_t start, uint64_t count, Take&& take) {
  uint64_t done = 0;
  while (done < count) {
    const auto step = static_cast<uint16_t>(std::min<uint64_t>(kSectorsPerRead, count - done));
    const auto into = std::span(buffer_).first(size_t{step} * kUserDataBytes);
    ReadStep(static_cast<uint32_t>(start + done), step, into);
    if (!take(std::span<const uint8_t>(into))) return false;
    done += step;
  }
  return true;
}

// The stored bytes of a file of a disc (the runs of its directory entry), read through a
// sector source a step of sectors at a time. A sector that does not read fails the read:
// stored bytes taken for zeros would decode to something that the file never held.
class RunsStoredSource final : public IStoredFileSource {
 public:
  RunsStoredSource(SectorSource& sectors, const FileRuns& runs, uint64_t size);
  uint64_t GetSize() const override { return size_; }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;
  // Whether a read failed on a sector that did not read.
  bool HitUnreadable() const { return unreadable_; }
  // The stored bytes read so far, for progress.
  uint64_t Consumed() const { return consumed_; }

 private:
  // Holds the step of sectors of run `run` that contains its byte `at` (counted on the disc,
  // from the run's first sector).
  bool Hold(size_t run, uint64_t at);

  SectorSource& sectors_;
  const FileRuns& runs_;
  uint64_t size_;
  bool unreadable_ = false;
  uint64_t consumed_ = 0;
  size_t heldRun_ = SIZE_MAX;
  uint64_t heldFrom_ = 0;  // the first held sector, counted from the run's start
  std::vector<uint8_t> held_;
};

}  // namespace Projects
