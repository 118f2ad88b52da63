/*
 * Answers the burning window's questions from a path, a byte count and the medium's description,
 * keeping no state between calls. The extension picks the route, the route and the medium decide
 * whether capacity can be judged, and disc sizes are handled as indexes into kDiscSizes.
 * DiscSizeOf, ClassOfDiscSize and RoomOf must agree on those indexes: 0 is CD, 1 and 2 are DVD,
 * and 3 upwards is Blu-ray.
 */
#include "imprina_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "recorder/disc_space.h"
#include "recorder/medium_rules.h"

namespace imprina {
namespace {

using framework::sdk::TMediumInfo;
using framework::sdk::TMediumTypeCode;

constexpr double kMiB = 1048576.0;
constexpr int64_t kGiB = 1073741824;
constexpr int64_t kCdRequired = 838'860'800;  // 800 MiB
constexpr int64_t kDvdRequired = 4'706'074'624;
constexpr int64_t kDvdDlRequired = 8'547'991'552;
constexpr int kRawSectorBytes = 2352;

// Only the part after the last dot counts, in upper case, so "a.b.iso" gives "ISO" and a name
// without a dot gives an empty string.
QString Extension(const QString& path) { return QFileInfo(path).suffix().toUpper(); }

// The file beside `path` with `extension` instead of its own, its name compared ignoring case.
QString Sibling(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  // The complete base name keeps inner dots: "disc.v2.bin" looks for "disc.v2.cue". Listing the
  // folder, instead of testing that one name, also finds "Disc.V2.CUE" where file names are
  // case-sensitive.
  const QString wanted = info.completeBaseName() + QLatin1Char('.') + extension;
  const QDir folder = info.absoluteDir();
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return folder.filePath(name);
  }
  return {};
}

}  // namespace

ImageRoute RouteOf(const QString& path) {
  const QString extension = Extension(path);
  if (extension == QStringLiteral("ISO")) return ImageRoute::Iso;
  if (extension == QStringLiteral("CUE") || extension == QStringLiteral("BIN")) {
    return ImageRoute::CueSheet;
  }
  return ImageRoute::Raw;
}

QString CueSheetOf(const QString& path) {
  if (Extension(path) == QStringLiteral("CUE")) return path;
  const QString found = Sibling(path, QStringLiteral("cue"));
  if (!found.isEmpty()) return found;
  // Nothing was found, so the path returned here names a file that was not in the folder when it
  // was listed.
  const QFileInfo info(path);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".cue"));
}

QString SizeSourceOf(const QString& path) {
  if (Extension(path) != QStringLiteral("CUE")) return path;
  return Sibling(path, QStringLiteral("bin"));
}

int64_t ImageSizeOf(const QString& path) {
  // SizeSourceOf gives an empty path for a CUE image without its BIN, which ends here as size 0.
  // So do a missing file and a folder.
  if (path.isEmpty()) return 0;
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

QString RequiredKind(int64_t imageBytes) {
  // Each limit is inclusive: 838,860,800 bytes still ask for a CD, one byte more for a DVD. The
  // last kind has no upper limit.
  if (imageBytes <= kCdRequired) return QStringLiteral(" CD-R/RW");
  if (imageBytes <= kDvdRequired) return QStringLiteral(" DVD±R/RW");
  if (imageBytes <= kDvdDlRequired) return QStringLiteral(" DVD±R/RW DL");
  return QStringLiteral(" BD-R/RE DL");
}

std::optional<Shortfall> CheckCapacity(const TMediumInfo& medium, ImageRoute route,
                                       int64_t imageBytes) {
  const bool cd = recorder::ClassOf(medium.MediumTypeCode) == recorder::MediumClass::CD;
  if (medium.MediumTypeCode == TMediumTypeCode::mtcUnknown) return std::nullopt;
  int sectorBytes = recorder::DiscSpace::kDataSectorBytes;
  // An empty result means either that the image fits or that it cannot be judged. A cue sheet
  // image on a disc other than a CD takes the second branch and is not judged, like a raw one; an
  // ISO image keeps the data sector size on every disc.
  if (route == ImageRoute::CueSheet && cd) {
    sectorBytes = kRawSectorBytes;
  } else if (route != ImageRoute::Iso) {
    return std::nullopt;
  }
  recorder::DiscSpace space = recorder::SpaceOf(medium);
  // A disc that can be erased is offered to be erased before the burn: all of it is room then.
  if (recorder::IsErasable(medium.MediumTypeCode)) space.freeBytes = space.capacityBytes;
  if (space.Holds(imageBytes, sectorBytes)) return std::nullopt;
  return Shortfall{space.freeBytes / kMiB, static_cast<double>(imageBytes) / kMiB};
}

int64_t RoomOf(const TMediumInfo& medium, bool noDisc, int discSize) {
  if (!noDisc && medium.MediumTypeCode != TMediumTypeCode::mtcUnknown) {
    return static_cast<int64_t>(recorder::SpaceOf(medium).freeBytes);
  }
  // The index is clamped, so -1 picks the first size and one past the end picks the last.
  const int last = static_cast<int>(std::size(kDiscSizes)) - 1;
  return kDiscSizes[static_cast<size_t>(std::clamp(discSize, 0, last))].capacity;
}

int DiscSizeOf(const TMediumInfo& medium, int current) {
  using C = TMediumTypeCode;
  const C code = medium.MediumTypeCode;
  switch (code) {
    case C::mtcUnknown:
      return current;
    case C::mtcDVD_RDL_Plus:
    case C::mtcDVD_RWDL_Plus:
    case C::mtcDVD_MRDL:
      return 2;
    case C::mtcBluray_R:
    case C::mtcBluray_RE:
    case C::mtcBluray_ROM:
    case C::mtcBluray_R_RRM:
      // Searches from the last entry down, so the first capacity the medium reaches is the largest
      // one, provided the entries rise in size. A medium below all of them gets index 3.
      for (int i = static_cast<int>(std::size(kDiscSizes)) - 1; i > 3; --i) {
        if (medium.MediumSize >= static_cast<double>(kDiscSizes[static_cast<size_t>(i)].capacity)) {
          return i;
        }
      }
      return 3;
    default:
      break;
  }
  // These comparisons rely on the numeric order of the type codes. Unknown, dual-layer and Blu-ray
  // codes were dealt with above and must stay ahead of them; a code outside both ranges keeps the
  // current choice.
  const int n = static_cast<int>(code);
  if (n <= static_cast<int>(C::mtcCD_RW)) return 0;
  if (n >= static_cast<int>(C::mtcDVD_ROM) && n <= static_cast<int>(C::mtcDVD_PLUS_R)) return 1;
  return current;
}

recorder::MediumClass ClassOfDiscSize(int index) {
  if (index <= 0) return recorder::MediumClass::CD;
  return index <= 2 ? recorder::MediumClass::DVD : recorder::MediumClass::BluRay;
}

Space SpaceOf(int64_t capacity, int64_t imageBytes) {
  Space space;
  space.freeBytes = capacity - imageBytes;
  // Fits() reads freeBytes, so that is set first. The percentage is cut, not rounded: 999 of 1000
  // bytes shows 99. An image of 1001 bytes leaves -1 and shows 100, and a capacity of 0 also gives
  // 100 without dividing.
  space.percent = space.Fits() && capacity > 0
                      ? static_cast<int>(static_cast<double>(imageBytes) / capacity * 100.0)
                      : 100;
  return space;
}

QString TotalText(int64_t bytes, const QString& mb, const QString& gb) {
  // Exactly 1 GiB still counts as MB and shows 1024 with the locale's grouping; 1,610,612,736
  // bytes show as 1.50 in GB.
  if (bytes <= kGiB) {
    return QLocale().toString(static_cast<qlonglong>(std::llround(bytes / kMiB))) +
           QLatin1Char(' ') + mb;
  }
  return QLocale().toString(static_cast<double>(bytes) / kGiB, 'f', 2) + QLatin1Char(' ') + gb;
}

}  // namespace imprina
