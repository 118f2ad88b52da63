/*
 * Sorts media by type code into classes and abilities, and words their type and status for
 * display. The three ability tests build on each other: the overwritable types are the erasable
 * ones without CD-RW, and those written in place add DVD-RAM. A code in none of the lists gets
 * false.
 */
#include "recorder/medium_rules.h"

#include <algorithm>
#include <initializer_list>

namespace recorder {
namespace {

using C = TMediumTypeCode;

bool OneOf(C code, std::initializer_list<C> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// Relies on the numeric order of the codes: CD types, then DVD from mtcDVD_ROM, then Blu-ray from
// mtcBluray_R. The highest range is tested first, and whatever lies below the DVD range counts as
// CD.
MediumClass ClassOf(TMediumTypeCode code) {
  const int n = static_cast<int>(code);
  if (n >= static_cast<int>(C::mtcBluray_R)) return MediumClass::BluRay;
  if (n >= static_cast<int>(C::mtcDVD_ROM)) return MediumClass::DVD;
  return MediumClass::CD;
}

bool IsErasable(TMediumTypeCode code) {
  return OneOf(code, {C::mtcCD_RW, C::mtcDVD_RW_RO, C::mtcDVD_RW, C::mtcDVD_RW_SR,
                      C::mtcDVD_PLUS_RW, C::mtcDVD_RWDL_Plus, C::mtcBluray_RE});
}

bool IsOverwritable(TMediumTypeCode code) {
  return OneOf(code, {C::mtcDVD_RW_RO, C::mtcDVD_RW, C::mtcDVD_RW_SR, C::mtcDVD_PLUS_RW,
                      C::mtcDVD_RWDL_Plus, C::mtcBluray_RE});
}

bool IsWrittenInPlace(TMediumTypeCode code) {
  return IsOverwritable(code) || code == C::mtcDVD_RAM;
}

QString DiscTypeText(const TMediumInfo& medium) {
  // The cut to 25 characters comes before the suffixes, so it never removes them.
  QString text = medium.MediumType.left(25);
  if (OneOf(medium.MediumTypeCode,
            {C::mtcBluray_R, C::mtcBluray_RE, C::mtcBluray_ROM, C::mtcBluray_R_RRM})) {
    // The two tests are independent: a size that reaches both limits gets " DL XL".
    if (medium.MediumSize >= kBluRayDualLayerBytes) text += QStringLiteral(" DL");
    if (medium.MediumSize >= kBluRayMultiLayerBytes) text += QStringLiteral(" XL");
  }
  if (OneOf(medium.MediumTypeCode, {C::mtcDVD_RW_RO, C::mtcDVD_RW_SR})) {
    // Replaces the engine's text, so both kinds of DVD-RW read the same.
    text = QStringLiteral("DVD-RW");
  }
  return text;
}

QString DiscStatusText(const TMediumInfo& medium, const DiscStatusWords& words) {
  using framework::sdk::TExtendedMediumType;
  using framework::sdk::TMediumStatus;
  // These four kinds of CD win over the medium status; the status words are used only for the
  // rest.
  switch (medium.ExtendedMediumType) {
    case TExtendedMediumType::emtCD_Audio:
      return QStringLiteral("Audio CD");
    case TExtendedMediumType::emtCD_MixedMode:
      return QStringLiteral("Mixed-mode disc");
    case TExtendedMediumType::emtCD_Enhanced:
      return QStringLiteral("Enhanced disc");
    case TExtendedMediumType::emtCD_Multisession:
      return QStringLiteral("Multisession disc");
    default:
      break;
  }
  return medium.MediumStatus == TMediumStatus::mtIncompleteDisk ? words.incomplete
         : medium.MediumStatus == TMediumStatus::mtCompleteDisk ? words.complete
                                                                : words.unknown;
}

}  // namespace recorder
