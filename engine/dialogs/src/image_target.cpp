/*
 * Chooses the files a disc image is written to, from the chosen path and the kind of project.
 */
#include "dialogs/image_target.h"

#include "vxdata.h"

namespace dialogs {

bool WritesBinCue(int32_t projectType) {
  switch (projectType) {
    case VX_PROJECT_AUDIO:
    case VX_PROJECT_VCD:
    case VX_PROJECT_SVCD:
    case VX_PROJECT_MIXED_MODE:
      return true;
    default:
      return false;
  }
}

ImageTarget ImageTargetFor(const QString& chosen, bool binCue) {
  const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
  // Only a dot past the name's first character starts a suffix: "/a/disc.old" gives "/a/disc",
  // while "/a.b/disc" and "/a/.disc" stay whole.
  const QString base = dot > slash + 1 ? chosen.left(dot) : chosen;
  if (!binCue) return {base + QStringLiteral(".iso"), {base + QStringLiteral(".iso")}};
  const QString image = base + QStringLiteral(".bin");
  return {image, {image, base + QStringLiteral(".cue")}};
}

}  // namespace dialogs
