// The information file (IFO) of a DVD-Video set, read from a file of the scratch folder as the
// DVD-Video project reads the one a user adds. Beyond not crashing: only a video manager's or
// title set's IFO gives a placement, and it has the shape of its kind.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/fs_object.h"
#include "fuzz_check.h"
#include "projects/dvd_ifo.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  const auto path = scratch.Write("VIDEO_TS.IFO", {data, size});
  const auto node = FileSys::NewFile(KWideString::FromHost(path.string()),
                                     FileSys::FileTimes(0, 0, 0), 0, static_cast<int64_t>(size));
  const auto placement = Projects::ReadIFOPlacement(*node);
  scratch.CheckNothingEscaped();
  if (!placement) return 0;
  const std::string_view id(reinterpret_cast<const char*>(data), size < 12 ? size : 12);
  FUZZ_CHECK(id == "DVDVIDEO-VMG" || id == "DVDVIDEO-VTS");
  if (id == "DVDVIDEO-VTS") {
    FUZZ_CHECK(placement->titleSetStarts.empty());
  } else {
    FUZZ_CHECK(placement->titlesStart == 0 && placement->titleSetStarts.size() == 99);
  }
  return 0;
}
