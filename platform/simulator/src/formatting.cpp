#include "formatting.h"

namespace platform::simulator {
namespace {

// A BD formatted with the default spare areas keeps 393216 blocks for replacements.
constexpr int64_t kBdDefaultSpare = 393'216;

// MMC-5 6.5.4.2: a Number of Blocks of FFFFFFFFh asks a DVD+RW format for all it can hold.
constexpr int64_t kAllBlocks = 0xFFFFFFFF;

// Sub-types of a BD-R format (00h and 32h): sequential recording with or without
// pseudo-overwrite; random recording (10b) is not offered.
constexpr uint8_t kSrmWithPow = 0, kSrmWithoutPow = 1;

}  // namespace

std::vector<FormatOption> FormatOptions(const Disc& disc) {
  const int64_t full = disc.Medium().capacity;
  switch (disc.type) {
    case MediumType::DvdPlusRw:
      return {{format_type::kDvdPlusRw, full, 0}};
    case MediumType::DvdRw:
      // MMC-5 6.5.4.2, format type 13h: a disc in restricted overwrite can also have its last
      // session grown (quickly, without touching what it holds).
      if (disc.formatted) {
        return {{format_type::kDvdRwFull, full, 16},
                {format_type::kDvdRwQuickGrow, full, 16},
                {format_type::kDvdRwQuick, full, 16}};
      }
      return {{format_type::kDvdRwFull, full, 16}, {format_type::kDvdRwQuick, full, 16}};
    case MediumType::DvdRam:
      return {{format_type::kFull, full, 0}};
    case MediumType::BdRe:
      return {{format_type::kFull, full - kBdDefaultSpare, 0},
              {format_type::kBdReSpare, full - kBdDefaultSpare, 0},
              {format_type::kBdReNoSpare, full, 0}};
    case MediumType::BdR:
      if (!disc.Empty()) return {};
      // A full format (00h) of a BD-R gives it the default spare areas, as 32h does.
      return {{format_type::kFull, full - kBdDefaultSpare, kSrmWithPow},
              {format_type::kFull, full - kBdDefaultSpare, kSrmWithoutPow},
              {format_type::kBdRSpare, full - kBdDefaultSpare, kSrmWithPow},
              {format_type::kBdRSpare, full - kBdDefaultSpare, kSrmWithoutPow}};
    default:
      return {};
  }
}

Outcome CheckFormat(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks) {
  const auto options = FormatOptions(disc);
  if (options.empty()) return sense::kCannotFormatIncompatible;
  const bool bdr = disc.type == MediumType::BdR;
  for (const auto& o : options) {
    if (o.type != type || (bdr && o.parameter != subtype)) continue;
    // Spare areas of a chosen size leave at least half of the disc for data.
    if (type == format_type::kBdReSpare)
      return blocks >= disc.Medium().capacity / 2 && blocks <= disc.Medium().capacity
                 ? std::nullopt
                 : Outcome(sense::kInvalidFieldInParameters);
    if (type == format_type::kDvdPlusRw && blocks == kAllBlocks) return std::nullopt;
    if (blocks > o.blocks) return sense::kInvalidFieldInParameters;
    return std::nullopt;
  }
  return sense::kInvalidFieldInParameters;
}

Disc Formatted(const Disc& disc, uint8_t type, uint8_t subtype, int64_t blocks) {
  const int64_t full = disc.Medium().capacity;
  if (disc.type == MediumType::BdR &&
      (type == format_type::kFull || type == format_type::kBdRSpare)) {
    // Sequential recording with spare areas; sub-type 0 adds pseudo-overwrite.
    Disc d = NewDisc(disc.type);
    d.formatted = true;
    d.capacity = full - kBdDefaultSpare;
    d.pow = subtype == kSrmWithPow;
    d.spare = kBdDefaultSpare;
    return d;
  }
  switch (type) {
    case format_type::kBdReSpare:
      return FormattedDisc(disc.type, blocks);
    case format_type::kDvdRwQuickGrow:
      // The session of a quick format already spans the disc here: nothing is left to grow.
      return disc;
    default: {
      for (const auto& o : FormatOptions(disc))
        if (o.type == type) return FormattedDisc(disc.type, o.blocks);
      return disc;
    }
  }
}

bool KeepsRecordedData(uint8_t type) { return type == format_type::kDvdRwQuickGrow; }

Outcome CheckBlank(const Disc& disc, int type) {
  if (!disc.Medium().blankable) return sense::kIncompatibleMedium;
  if (type != blank_type::kFull && type != blank_type::kMinimal) return sense::kInvalidFieldInCdb;
  return std::nullopt;
}

// A minimal blank erases the PMA, TOC and first track's pre-gap: the disc reads as new, as it
// does after a full blank.
Disc Blanked(const Disc& disc) {
  Disc blank = NewDisc(disc.type);
  // A CD keeps the size of its blank.
  if (blank.Medium().family == Family::Cd) blank.capacity = disc.capacity;
  return blank;
}

}  // namespace platform::simulator
