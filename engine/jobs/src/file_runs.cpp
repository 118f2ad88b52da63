#include "jobs/file_runs.h"

#include <algorithm>

#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/alloc_attributes.h"

namespace Projects {

uint64_t FileRuns::RunSectors(size_t index) const {
  const FileRun& run = runs[index];
  if (run.sparse) return 0;
  const uint64_t offset = index == 0 ? embeddedOffset : 0;
  return (offset + run.bytes + kUserDataBytes - 1) / kUserDataBytes;
}

uint64_t FileRuns::Sectors() const {
  uint64_t sectors = 0;
  for (size_t i = 0; i < runs.size(); ++i) sectors += RunSectors(i);
  return sectors;
}

FileRuns GetFileRuns(const FileSys::File& file) {
  FileRuns runs;
  runs.entryUnreadable = FileSys::HasUnreadableEntry(file);
  const auto size = static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
  const auto* alloc = dynamic_cast<const FileSys::UDFLib::AllocAttributes*>(
      file.GetAttribute(FileSys::UDFLib::AllocAttributes::kKey));
  const auto* parts = dynamic_cast<const FileSys::FileExtentsAttr*>(
      file.GetAttribute(FileSys::FileExtentsAttr::kKey));
  // As the disc file reader takes them: a UDF entry's extents, else the parts of an ISO 9660
  // file that lie apart, else one run from the address.
  const FileSys::ExtentList* extents = alloc && alloc->embeddedOffset == 0 ? &alloc->extents
                                       : parts                             ? &parts->extents
                                                                           : nullptr;
  if (!extents) {
    // Data kept inside its UDF entry starts at the offset there.
    if (alloc) runs.embeddedOffset = alloc->embeddedOffset;
    if (size > 0) runs.runs.push_back({static_cast<uint32_t>(file.GetAddress()), size, false});
    return runs;
  }
  // The extents as recorded, up to the file's size; those allocated but not recorded, or not
  // allocated at all, are zeros (ECMA-167 4/14.14.1.1).
  uint64_t left = size;
  for (const FileSys::Extent& extent : extents->Extents()) {
    if (left == 0) break;
    const uint64_t bytes = std::min<uint64_t>(extent.Bytes(), left);
    if (bytes == 0) continue;
    runs.runs.push_back({extent.start, bytes, extent.Type() != FileSys::UDFLib::kExtentRecorded});
    left -= bytes;
  }
  return runs;
}

uint64_t FileRuns::Bytes() const {
  uint64_t bytes = 0;
  for (const FileRun& run : runs) bytes += run.bytes;
  return bytes;
}

bool FileRuns::CanBeRead(uint64_t size, uint64_t sectors) const {
  if (entryUnreadable || Bytes() < size) return false;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Zeros that are read from nowhere may lie anywhere.
    if (runs[i].sparse) continue;
    if (runs[i].start >= sectors || RunSectors(i) > sectors - runs[i].start) return false;
  }
  return true;
}

}  // namespace Projects
