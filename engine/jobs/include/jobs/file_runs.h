#pragma once
// Where the bytes of a file read from a disc lie, as the import and verification tasks read
// them: runs of sectors, in file order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/fs_object.h"

namespace DrvLib {
class MMDevice;
}

namespace Projects {

struct FileRun {
  uint32_t start = 0;   // the first sector
  uint64_t bytes = 0;   // of the file's data in this run
  bool sparse = false;  // recorded nowhere: zeros, never read
};

struct FileRuns {
  std::vector<FileRun> runs;
  // Where the file's first byte lies in its first sector: non-zero only for data kept inside
  // a UDF file entry.
  uint32_t embeddedOffset = 0;
  // The file's entry on the disc could not be read: there are no runs, and the file is no
  // good empty file but an unreadable one.
  bool entryUnreadable = false;
  // The sectors that run `index` takes on the disc (0 for a sparse one).
  uint64_t RunSectors(size_t index) const;
  uint64_t Sectors() const;
  // The file's bytes that the runs hold: less than its size when its extents end early.
  uint64_t Bytes() const;
  // Whether the file's `size` bytes can be had from a medium of `sectors` sectors: its entry
  // was read, its runs hold all of its bytes, and every sector they read lies on the medium.
  // A run that reaches beyond the medium's end (or a UDF extent beyond its partition's, which
  // leaves the runs short) points at data that is nowhere: such a file is an error of its own,
  // known before anything of it is read, and never a run of zeros.
  bool CanBeRead(uint64_t size, uint64_t sectors) const;
};

inline constexpr uint32_t kUserDataBytes = 2048;

// The runs of a file node, as the disc file reader reads it: the extents that a UDF reader
// found for it, or the parts of an ISO 9660 file that lie apart, else one contiguous run from
// its address over its size (from the embedded offset for data inside its entry).
FileRuns GetFileRuns(const FileSys::File& file);

// Reads bytes of a file of a disc from `offset` into `into` (cut at the file's end) through
// the disc file reader: the bytes read, or -1 when a sector of them could not be read (or the
// file's entry could not, whatever the offset).
int64_t ReadFileBytes(DrvLib::MMDevice& device, const FileSys::File& file, uint64_t offset,
                      std::span<uint8_t> into);

}  // namespace Projects
