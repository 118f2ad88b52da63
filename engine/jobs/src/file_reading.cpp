#include "file_reading.h"

#include <algorithm>

#include "devices/mm_device.h"
#include "filesystems/disc_file_reader.h"

namespace Projects {
namespace {

// Error correction on, bad sectors as zeros, 20 retries in the drive, none of our own.
DrvLib::ReadErrorParams RecoveringReads() {
  DrvLib::ReadErrorParams params;
  params.ErrorCorrection = 1;
  params.BlankBadSectors = 1;
  params.HardwareRetryCount = 20;
  params.SoftwareRetryCount = 0;
  return params;
}

}  // namespace

std::vector<TreeStep> WalkTree(const FileSys::FSObject& root) {
  std::vector<TreeStep> steps;
  if (root.IsFile()) {
    steps.push_back({TreeStep::kFile, &root});
    return steps;
  }
  // Without recursion: a tree from a disc may nest deeper than the stack would take.
  struct Level {
    const FileSys::Directory* folder;
    size_t next;
  };
  std::vector<Level> stack{{root.AsDirectory(), 0}};
  steps.push_back({TreeStep::kEnter, &root});
  while (!stack.empty()) {
    Level& level = stack.back();
    const auto children = level.folder->Children();
    if (level.next >= children.size()) {
      steps.push_back({TreeStep::kLeave, level.folder});
      stack.pop_back();
      continue;
    }
    const FileSys::FSObject& child = *children[level.next++];
    if (const FileSys::Directory* sub = child.AsDirectory()) {
      steps.push_back({TreeStep::kEnter, sub});
      stack.push_back({sub, 0});
    } else {
      steps.push_back({TreeStep::kFile, &child});
    }
  }
  return steps;
}

SectorSource::SectorSource(DrvLib::MMDevice& device)
    : buffer_(size_t{kSectorsPerRead} * kUserDataBytes) {
  DrvLib::Capacity capacity{};
  if (device.ReadCapacity(capacity)) sectors_ = uint64_t{capacity.lastBlock} + 1;
  // One reader for the whole medium, moved from run to run: the drive's recovery page is set
  // once for the job, not once for every file.
  if (sectors_ > 0) {
    reader_ = std::make_unique<DrvLib::DiscReader>(&device, 0, static_cast<uint32_t>(sectors_),
                                                   kUserDataBytes, RecoveringReads(), this);
  }
}

bool SectorSource::ReadStep(uint32_t sector, uint16_t count, std::span<uint8_t> into) {
  std::fill(into.begin(), into.end(), uint8_t{0});
  // The part of the step that lies on the medium.
  const uint64_t inside = sector >= sectors_ ? 0 : std::min<uint64_t>(count, sectors_ - sector);
  unreadable_ += count - inside;
  if (inside == 0) return false;
  uint32_t read = 0;
  if (!reader_->Seek(sector) || !reader_->Read(into, static_cast<uint16_t>(inside), read) ||
      read != inside) {
    // The reader gave up (the disc is gone, or the drive failed the read outright): what it
    // did not deliver is zeros, and unreadable.
    std::fill(into.begin(), into.end(), uint8_t{0});
    unreadable_ += inside;
    return false;
  }
  return inside == count;
}

bool SectorSource::ReadSectors(uint32_t sector, uint16_t count, std::span<uint8_t> into) {
  const uint64_t before = Unreadable();
  return ReadStep(sector, count, into) && Unreadable() == before;
}

RunsStoredSource::RunsStoredSource(SectorSource& sectors, const FileRuns& runs, uint64_t size)
    : sectors_(sectors), runs_(runs), size_(size) {}

bool RunsStoredSource::Hold(size_t run, uint64_t at) {
  const uint64_t sector = at / kUserDataBytes;
  if (run == heldRun_ && sector >= heldFrom_ &&
      sector < heldFrom_ + held_.size() / kUserDataBytes) {
    return true;
  }
  heldRun_ = SIZE_MAX;
  const uint64_t step =
      std::min<uint64_t>(SectorSource::kSectorsPerRead, runs_.RunSectors(run) - sector);
  const auto first = static_cast<uint32_t>(runs_.runs[run].start + sector);
  held_.resize(static_cast<size_t>(step * kUserDataBytes));
  if (!sectors_.ReadSectors(first, static_cast<uint16_t>(step), held_)) {
    // Sector by sector, so that what lies before the one that does not read still comes.
    uint32_t good = 0;
    while (good < step &&
           sectors_.ReadSectors(first + good, 1,
                                std::span(held_).subspan(good * kUserDataBytes, kUserDataBytes))) {
      ++good;
    }
    unreadable_ = true;
    held_.resize(size_t{good} * kUserDataBytes);
    if (good == 0) return false;
  }
  heldRun_ = run;
  heldFrom_ = sector;
  return true;
}

bool RunsStoredSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (offset > size_ || out.size() > size_ - offset) return false;
  uint64_t runStart = 0;  // the stored offset of run i
  for (size_t i = 0; i < runs_.runs.size() && !out.empty(); ++i) {
    const FileRun& run = runs_.runs[i];
    const uint64_t runEnd = runStart + run.bytes;
    while (!out.empty() && offset < runEnd) {
      const uint64_t inRun = offset - runStart;
      size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), runEnd - offset));
      if (run.sparse) {
        std::fill_n(out.begin(), n, uint8_t{0});
      } else {
        const uint64_t at = (i == 0 ? runs_.embeddedOffset : 0) + inRun;
        if (!Hold(i, at)) return false;
        const uint64_t from = at - heldFrom_ * kUserDataBytes;
        n = static_cast<size_t>(std::min<uint64_t>(n, held_.size() - from));
        std::copy_n(held_.begin() + static_cast<ptrdiff_t>(from), n, out.begin());
      }
      out = out.subspan(n);
      offset += n;
      consumed_ = std::max(consumed_, offset);
    }
    runStart = runEnd;
  }
  return out.empty();
}

int64_t ReadFileBytes(DrvLib::MMDevice& device, const FileSys::File& file, uint64_t offset,
                      std::span<uint8_t> into) {
  FileSys::DiscFileReader reader(device, file);
  // A sector that does not read next to the bytes asked for costs them nothing.
  reader.SetExactReads(true);
  if (reader.GetUnreadableSectors() > 0) return -1;  // the file's entry did not read
  if (offset >= static_cast<uint64_t>(reader.GetSize()) || into.empty()) return 0;
  reader.Seek(static_cast<int64_t>(offset));
  size_t copied = 0;
  while (copied < into.size()) {
    const auto want = static_cast<uint32_t>(std::min<size_t>(into.size() - copied, 1u << 30));
    const int32_t got = reader.Read(into.data() + copied, want);
    if (got < 0) return -1;
    if (got == 0) break;
    copied += static_cast<size_t>(got);
  }
  // Zeros in place of sectors that did not read are no bytes of the file.
  return reader.GetUnreadableSectors() > 0 ? -1 : static_cast<int64_t>(copied);
}

}  // namespace Projects
