// The information file (IFO) of a DVD-Video set, read from a file of the scratch folder as the
// DVD-Video project reads the one a user adds. Beyond not crashing: only a video manager's or
// title set's IFO gives a placement, and it has the shape of its kind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/fs_object.h"
#include "fuzz_check.h"
#include "projects/dvd_ifo.h"
#include "scratch_folder.h"

namespace {

constexpr size_t kSector = 2048;

uint32_t Be32At(const uint8_t* p, size_t at) {
  return (uint32_t{p[at]} << 24) | (uint32_t{p[at + 1]} << 16) | (uint32_t{p[at + 2]} << 8) |
         p[at + 3];
}

}  // namespace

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
  FUZZ_CHECK(size >= kSector);
  FUZZ_CHECK(placement->lastSector == Be32At(data, 0x0C) &&
             placement->menuStart == Be32At(data, 0xC0));
  if (id == "DVDVIDEO-VTS") {
    FUZZ_CHECK(placement->titlesStart == Be32At(data, 0xC4) && placement->titleSetStarts.empty());
    return 0;
  }
  FUZZ_CHECK(placement->titlesStart == 0 && placement->titleSetStarts.size() == 99);
  const uint64_t search = Be32At(data, 0xC4);
  if (search == 0) {
    for (const uint32_t start : placement->titleSetStarts) FUZZ_CHECK(start == 0);
    return 0;
  }
  // The title search table's sector is whole in the file, and each start is the first one
  // that the table's entries give their title set.
  FUZZ_CHECK((search + 1) * kSector <= size);
  const uint8_t* table = data + search * kSector;
  const size_t titles = (size_t{table[0]} << 8) | table[1];
  std::array<uint32_t, 99> expected{};
  for (size_t i = 0; i < titles && 8 + (i + 1) * 12 <= kSector; ++i) {
    const uint8_t* entry = table + 8 + i * 12;
    const uint8_t set = entry[6];
    if (set != 0 && set <= 99 && expected[set - 1] == 0) expected[set - 1] = Be32At(entry, 8);
  }
  FUZZ_CHECK(std::equal(expected.begin(), expected.end(), placement->titleSetStarts.begin()));
  return 0;
}
