#pragma once
// What the disc tools decide from a medium's type alone: its class (CD, DVD, Blu-ray), whether
// it can be erased, whether it is written in place, and the name a window shows for it.
#include <QString>

#include "framework/sdk/sdk_types.h"

namespace recorder {

using framework::sdk::TMediumInfo;
using framework::sdk::TMediumTypeCode;

enum class MediumClass { CD = 1, DVD = 2, BluRay = 3 };

// CD for every code below the DVD kinds, and for no medium.
MediumClass ClassOf(TMediumTypeCode code);

// The rewritable kinds that a blank or a format makes empty again. DVD-RAM, the double-density
// CDs and HD DVD-RW count as not erasable.
bool IsErasable(TMediumTypeCode code);

// The kinds written in place, where a disc counts as empty unless its first track holds a
// file system: DVD-RW in either mode, DVD+RW, DVD+RW DL and BD-RE.
bool IsOverwritable(TMediumTypeCode code);
// Those and DVD-RAM: one track over all that was formatted, which takes more as long as it has
// room, whatever its status says.
bool IsWrittenInPlace(TMediumTypeCode code);

// The engine's name of the medium, with " DL" and " XL" for the large Blu-ray discs, and
// "DVD-RW" for either recording mode of a DVD-RW.
QString DiscTypeText(const TMediumInfo& medium);

// The status line of a disc that holds data: the kind of CD where the disc tells it (left
// untranslated), else the window's own word for an incomplete, a complete or another disc.
struct DiscStatusWords {
  QString incomplete;
  QString complete;
  QString unknown;
};
QString DiscStatusText(const TMediumInfo& medium, const DiscStatusWords& words);

// The sizes from which a Blu-ray disc is told as dual- and as multi-layer.
inline constexpr double kBluRayDualLayerBytes = 50050629632.0;
inline constexpr double kBluRayMultiLayerBytes = 100103356416.0;

}  // namespace recorder
