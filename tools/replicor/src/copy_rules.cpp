/*
 * Settles the choices of a disc copy from the arguments alone, with no state kept and no drive
 * touched. The route comes first; the image road then needs a plan and a disc size, while the
 * direct road needs a blank target and a pair of modes. The write method follows from the read
 * mode, so the stored number passes through ReadModeOf before WriteMethodFor.
 */
#include "copy_rules.h"

#include "recorder/medium_rules.h"

namespace replicor {

using framework::sdk::TMediumStatus;
using framework::sdk::TMediumTypeCode;

CopyRoute ChooseRoute(bool direct, int sourceSlot, int targetSlot) {
  if (!direct) return CopyRoute::ThroughImage;
  return sourceSlot == targetSlot ? CopyRoute::AskTwoStages : CopyRoute::Direct;
}

ImagePlan PlanImage(const TMediumInfo& source, int formats, bool mixedTracks) {
  ImagePlan plan;
  // Sessions are tested before tracks, so a disc with both troubles reports LaterSessions. A
  // refused plan keeps an empty fileName and the default ISO format, so refusal must be read
  // first.
  if (source.LastSession > 1) {
    plan.refusal = ImagePlan::Refusal::LaterSessions;
  } else if (mixedTracks) {
    plan.refusal = ImagePlan::Refusal::MixedTracks;
  } else if (formats & framework::sdk::kImageFormatIso) {
    plan.format = framework::sdk::kImageFormatIso;
    plan.fileName = QStringLiteral("quillmere.iso");
  } else if (formats & framework::sdk::kImageFormatCueBin) {
    plan.format = framework::sdk::kImageFormatCueBin;
    plan.fileName = QStringLiteral("quillmere.bin");
  } else {
    plan.refusal = ImagePlan::Refusal::NoFormat;
  }
  return plan;
}

RequiredDisc RequiredDiscFor(int64_t imageBytes) {
  // The limit itself still fits a CD: 838860800 bytes gives CD, 838860801 gives DVD.
  return imageBytes <= kLargestCdImage ? RequiredDisc::CD : RequiredDisc::DVD;
}

double NominalCapacity(const TMediumInfo& medium) {
  using C = TMediumTypeCode;
  switch (medium.MediumTypeCode) {
    case C::mtcUnknown:
      return 0;
    case C::mtcDVD_R:
    case C::mtcDVD_RW_RO:
    case C::mtcDVD_RW:
    case C::mtcDVD_RW_SR:
      return 4706074624.0;
    case C::mtcDVD_RAM:
      return 4700307456.0;
    case C::mtcDVD_PLUS_RW:
    case C::mtcDVD_PLUS_R:
      return 4700372992.0;
    case C::mtcDVD_RDL_Plus:
    case C::mtcDVD_RWDL_Plus:
      return 8547991552.0;
    case C::mtcDVD_MRDL:
      return 8543666176.0;
    case C::mtcBluray_R:
    case C::mtcBluray_RE:
    case C::mtcBluray_ROM:
      return 25025314816.0;
    default:
      return medium.MediumSize;
  }
}

bool DirectTargetBlank(const TMediumInfo& target) {
  const bool empty =
      target.MediumStatus == TMediumStatus::mtEmptyDisk || target.MediumUsedSize == 0;
  if (recorder::IsOverwritable(target.MediumTypeCode)) {
    // The match is exact: a DVD+RW with 4700372992 bytes free passes even if its used size is not
    // zero, but one 2048-byte sector less fails.
    return empty || NominalCapacity(target) == target.MediumFreeSize;
  }
  return empty;
}

TReadMode ReadModeOf(int stored) {
  switch (stored) {
    case 0:
      return TReadMode::rmUserData;
    case 2:
      return TReadMode::rmRawSubchannel;
    default:
      // Stored 1 lands here, and so does any number outside 0 to 2.
      return TReadMode::rmRaw;
  }
}

TWriteMethod WriteMethodFor(TReadMode mode) {
  return mode == TReadMode::rmRawSubchannel ? TWriteMethod::wmDAO96 : TWriteMethod::wmDAO;
}

}  // namespace replicor
