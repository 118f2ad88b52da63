#include "devices/raw_sector_layout.h"

#include <algorithm>

#include "core/exception.h"
#include "vxdata.h"

namespace {

const std::array<uint64_t, kRawSectorPartCount>& PartSizes(TRawwriteTrackFormat trackFormat) {
  if (trackFormat < rtfAudio || trackFormat > rtfMode2Form2) {
    throw KException(VX_BAD_PARAMETER, u"unknown raw track format");
  }
  return SectorPartSizes[static_cast<size_t>(trackFormat)];
}

bool Has(uint32_t mask, int part) { return (mask >> part) & 1; }

// The subheader of a Form 1 sector whose source has none: file 0, channel 0, submode 0x80,
// coding 0, twice.
constexpr std::array<uint8_t, 8> kForm1Subheader = {0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00};

}  // namespace

uint64_t RawSectorLayout::GetSize(TRawwriteTrackFormat trackFormat, uint32_t parts) {
  const auto& sizes = PartSizes(trackFormat);
  uint64_t total = 0;
  for (int part = 0; part < kRawSectorPartCount; ++part) {
    if (Has(parts, part)) total += sizes[static_cast<size_t>(part)];
  }
  return total;
}

void RawSectorLayout::ConvertSector(uint32_t sourceParts, uint32_t ignoreParts,
                                    std::span<const uint8_t> source,
                                    std::span<uint8_t> target) const {
  if (source.size() < GetSize(trackFormat, sourceParts) ||
      target.size() < GetSize(trackFormat, parts)) {
    throw KException(VX_BAD_PARAMETER, u"sector buffer smaller than its layout");
  }
  const auto& sizes = PartSizes(trackFormat);
  size_t from = 0;
  size_t to = 0;
  for (int part = 0; part < kRawSectorPartCount; ++part) {
    const auto size = static_cast<size_t>(sizes[static_cast<size_t>(part)]);
    const bool inSource = Has(sourceParts, part);
    if (Has(parts, part)) {
      const auto out = target.subspan(to, size);
      if (inSource && !Has(ignoreParts, part)) {
        std::copy_n(source.begin() + static_cast<ptrdiff_t>(from), size, out.begin());
      } else if (part == rdtSubheaders && trackFormat == rtfMode2Form1) {
        std::ranges::copy(kForm1Subheader, out.begin());
      } else {
        std::ranges::fill(out, uint8_t{0});
      }
      to += size;
    }
    if (inSource) from += size;
  }
}
