// DVD-Video IFO headers: the VMGI_MAT and VTSI_MAT, and the video manager's title search
// pointer table (TT_SRPT), as far as they place files.
#include "projects/dvd_ifo.h"

#include <array>
#include <cstring>
#include <string_view>

#include "core/byte_order.h"
#include "core/byte_view.h"
#include "core/file.h"

namespace Projects {
namespace {

constexpr size_t kSector = 2048;
constexpr std::string_view kManagerId = "DVDVIDEO-VMG";
constexpr std::string_view kTitleSetId = "DVDVIDEO-VTS";

// The fields of VMGI_MAT and VTSI_MAT up to the two VOBS start sectors; both tables share
// this shape (DVD-Video 4.1.1, 4.2.1).
struct InformationTable {
  std::array<char, 12> identifier;
  Be32 lastSectorOfSet;  // 0x0C
  std::array<uint8_t, 12> reserved1;
  Be32 lastSectorOfIFO;  // 0x1C
  std::array<uint8_t, 0xC0 - 0x20> reserved2;
  Be32 menuVOBSStart;  // 0xC0
  // 0xC4: the video manager's TT_SRPT sector, a title set's VTST_VOBS start.
  Be32 secondPointer;
};
static_assert(sizeof(InformationTable) == 0xC8);

// TT_SRPT: the header, then one entry per title.
struct TitleSearchHeader {
  Be16 titles;
  Be16 reserved;
  Be32 lastByte;
};
static_assert(sizeof(TitleSearchHeader) == 8);
struct TitleSearchEntry {
  uint8_t playbackType;
  uint8_t angles;
  Be16 chapters;
  Be16 parentalMask;
  uint8_t titleSet;
  uint8_t titleInSet;
  Be32 titleSetStart;
};
static_assert(sizeof(TitleSearchEntry) == 12);

constexpr size_t kTitleSets = 99;

// An IFO is whole sectors: a sector that reads short belongs to a cut file, whose missing bytes
// must not be taken for zeros.
bool ReadSector(KFile& file, uint64_t sector, std::array<uint8_t, kSector>& out) {
  out.fill(0);
  if (!file.Seek(static_cast<int64_t>(sector * kSector), SeekOrigin::Begin)) return false;
  const auto got = file.Read(out);
  return got && *got == out.size();
}

}  // namespace

std::optional<IFOPlacement> ReadIFOPlacement(const FileSys::File& ifo) {
  if (ifo.HasNoSourcePath()) return std::nullopt;
  KFile file(ifo.GetSourcePath(), KFile::Mode::Read);
  std::array<uint8_t, kSector> sector;
  if (!file.IsOpen() || !ReadSector(file, 0, sector)) return std::nullopt;
  try {
    const core::ByteView view(sector);
    const auto table = view.read<InformationTable>(0);
    const std::string_view id(table.identifier.data(), table.identifier.size());
    if (id != kManagerId && id != kTitleSetId) return std::nullopt;
    IFOPlacement placement;
    placement.lastSector = table.lastSectorOfSet;
    placement.menuStart = table.menuVOBSStart;
    if (id == kTitleSetId) {
      placement.titlesStart = table.secondPointer;
      return placement;
    }
    // The video manager: each title set's start from the first title that names it.
    placement.titleSetStarts.assign(kTitleSets, 0);
    const uint32_t searchSector = table.secondPointer;
    if (searchSector == 0) return placement;
    if (!ReadSector(file, searchSector, sector)) return std::nullopt;
    const core::ByteView search(sector);
    const auto header = search.read<TitleSearchHeader>(0);
    for (size_t i = 0; i < header.titles; ++i) {
      const auto entry =
          search.read<TitleSearchEntry>(sizeof header + i * sizeof(TitleSearchEntry));
      if (entry.titleSet == 0 || entry.titleSet > kTitleSets) continue;
      uint32_t& start = placement.titleSetStarts[entry.titleSet - 1];
      if (start == 0) start = entry.titleSetStart;
    }
    return placement;
  } catch (const KException&) {
    // A table that runs past the sector: no placement from it.
    return std::nullopt;
  }
}

}  // namespace Projects
