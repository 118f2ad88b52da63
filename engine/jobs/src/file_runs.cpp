#include "jobs/file_runs.h"

#include <algorithm>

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
  const auto size = static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
  if (size > 0) runs.runs.push_back({static_cast<uint32_t>(file.GetAddress()), size, false});
  return runs;
}

}  // namespace Projects
