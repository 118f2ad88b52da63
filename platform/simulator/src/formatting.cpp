#include "formatting.h"

namespace platform::simulator {
namespace {

// A BD formatted with the default spare areas keeps 393216 blocks for replacements.
constexpr int64_t kBdDefaultSpare = 393'216;

}  // namespace

std::vector<FormatOption> FormatOptions(const Disc& disc) {
  const int64_t full = disc.Medium().capacity;
  switch (disc.type) {
    case MediumType::DvdPlusRw:
      return {{format_type::kDvdPlusRw, full, 0}};
    case MediumType::DvdRw:
      return {{format_type::kDvdRwFull, full, 16}, {format_type::kDvdRwQuick, full, 16}};
    case MediumType::DvdRam:
      return {{format_type::kFull, full, 0}};
    case MediumType::BdRe:
      return {{format_type::kFull, full - kBdDefaultSpare, 0},
              {format_type::kBdReSpare, full - kBdDefaultSpare, 0},
              {format_type::kBdReNoSpare, full, 0}};
    case MediumType::BdR:
      if (!disc.Empty()) return {};
      return {{format_type::kBdRSpare, full - kBdDefaultSpare, 0},
              {format_type::kBdRSpare, full - kBdDefaultSpare, 1}};
    default:
      return {};
  }
}

Outcome CheckFormat(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks) {
  const auto options = FormatOptions(disc);
  if (options.empty()) return sense::kCannotFormatIncompatible;
  for (const auto& o : options) {
    if (o.type != type || (type == format_type::kBdRSpare && o.parameter != subtype)) continue;
    // Spare areas of a chosen size leave at least half of the disc for data.
    if (type == format_type::kBdReSpare)
      return blocks >= disc.Medium().capacity / 2 && blocks <= disc.Medium().capacity
                 ? std::nullopt
                 : Outcome(sense::kInvalidFieldInParameters);
    if (blocks > o.blocks) return sense::kInvalidFieldInParameters;
    return std::nullopt;
  }
  return sense::kInvalidFieldInParameters;
}

Disc Formatted(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks) {
  const int64_t full = disc.Medium().capacity;
  switch (type) {
    case format_type::kBdReSpare:
      return FormattedDisc(disc.type, blocks);
    case format_type::kBdRSpare: {
      // Sequential recording with spare areas; sub-type 0 adds pseudo-overwrite.
      Disc d = NewDisc(disc.type);
      d.formatted = true;
      d.capacity = full - kBdDefaultSpare;
      d.pow = subtype == 0;
      d.spare = kBdDefaultSpare;
      return d;
    }
    default: {
      for (const auto& o : FormatOptions(disc))
        if (o.type == type) return FormattedDisc(disc.type, o.blocks);
      return disc;
    }
  }
}

Outcome CheckBlank(const Disc& disc, int type) {
  if (!disc.Medium().blankable) return sense::kIncompatibleMedium;
  if (type != blank_type::kFull && type != blank_type::kMinimal) return sense::kInvalidFieldInCdb;
  return std::nullopt;
}

// A minimal blank erases the PMA, TOC and first track's pre-gap: the disc reads as new, as it
// does after a full blank.
Disc Blanked(const Disc& disc) { return NewDisc(disc.type); }

}  // namespace platform::simulator
