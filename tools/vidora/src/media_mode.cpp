/*
 * Holds the rules that differ between the three modes as free functions without state of their
 * own. Two numberings run through them: an item is a row of the mode's own size list, a position
 * is an index into compilation::kDiscSizes. DiscSizes() links the two, DiscSizeOf() goes from item
 * to position and DiscItemForMedium() from a medium back to an item. The two Apply functions write
 * a mode's or a choice's project set-up into the engine.
 */
#include "media_mode.h"

#include <algorithm>
#include <array>

#include "framework/sdk/yarrowkin_sdk.h"

namespace vidora {
namespace {

using framework::sdk::TMediumTypeCode;
using framework::sdk::TProjectType;

const QString kBrand = QStringLiteral(" - Quillmere Stratelle");

// Positions in compilation::kDiscSizes.
constexpr int kCd = 0, kDvd = 1, kDvdDl = 2, kBd = 3;

// The names of the discs that each size needs, by position in compilation::kDiscSizes.
constexpr std::array<const char*, 7> kRequiredDiscs{
    "CD-R/RW",    "DVD\u00B1R/RW", "DVD\u00B1R/RW DL", "BD-R/RE",
    "BD-R/RE DL", "BD-R/RE XL",    "BD-R/RE XL"};

// Gives the position in compilation::kDiscSizes for a medium, or -1 for a type in none of the
// ranges. The tests compare enum values, so they rely on the order in which the medium types are
// declared.
int SizeOfMedium(TMediumTypeCode code, double bytes) {
  const int c = static_cast<int>(code);
  const auto in = [c](TMediumTypeCode first, TMediumTypeCode last) {
    return c >= static_cast<int>(first) && c <= static_cast<int>(last);
  };
  if (in(TMediumTypeCode::mtcCD_ROM, TMediumTypeCode::mtcCD_RW)) return kCd;
  // Tested before the general DVD range, so a type that lay in both would count as dual layer.
  if (in(TMediumTypeCode::mtcDVD_RDL_Plus, TMediumTypeCode::mtcDVD_MRDL)) return kDvdDl;
  if (in(TMediumTypeCode::mtcDVD_ROM, TMediumTypeCode::mtcDVD_PLUS_R)) return kDvd;
  if (in(TMediumTypeCode::mtcBluray_R, TMediumTypeCode::mtcBluray_R_RRM)) {
    int size = kBd;
    // The loop does not stop at the first match: the last size reached wins, which is the largest
    // as long as the table ascends. A disc that reaches positions 4 and 5 but not 6 gives 5, and
    // one that reaches none stays at kBd.
    for (int larger = kBd + 1; larger < int(std::size(compilation::kDiscSizes)); ++larger) {
      if (bytes >= double(compilation::kDiscSizes[larger].capacity)) size = larger;
    }
    return size;
  }
  return -1;
}

}  // namespace

std::optional<Mode> ParseMode(const QString& word) {
  // Only ASCII letters change case: a word with other letters is no mode in any case.
  QString upper = word;
  for (QChar& c : upper) {
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  }
  if (upper.isEmpty() || upper == QStringLiteral("DVD")) return Mode::Dvd;
  if (upper == QStringLiteral("AVCHD")) return Mode::Avchd;
  if (upper == QStringLiteral("MP3")) return Mode::Mp3;
  return std::nullopt;
}

QString ModeWord(Mode mode) {
  switch (mode) {
    case Mode::Dvd:
      return QStringLiteral("DVD");
    case Mode::Avchd:
      return QStringLiteral("AVCHD");
    case Mode::Mp3:
      break;
  }
  return QStringLiteral("MP3");
}

QString Caption(Mode mode, const QString& localName) {
  if (mode == Mode::Avchd) return QStringLiteral("BDMV/AVCHD") + kBrand;
  return localName + kBrand;
}

const std::vector<int>& DiscSizes(Mode mode) {
  // The place in a list is the item number, so an item means different sizes in different modes:
  // item 0 is position 1 for AVCHD but position 0 for MP3. The lists are static because callers
  // get references to them.
  static const std::vector<int> dvd{kDvd, kDvdDl};
  static const std::vector<int> avchd{kDvd, kDvdDl, 3, 4, 5, 6};
  static const std::vector<int> mp3{kCd, kDvd, kDvdDl, 3, 4, 5, 6};
  switch (mode) {
    case Mode::Dvd:
      return dvd;
    case Mode::Avchd:
      return avchd;
    case Mode::Mp3:
      break;
  }
  return mp3;
}

QStringList DiscSizeItems(Mode mode, const QString& mb, const QString& gb) {
  QStringList items;
  for (int size : DiscSizes(mode)) {
    const compilation::DiscSize& disc = compilation::kDiscSizes[size];
    items << QString::fromLatin1(disc.text) + (disc.gigabytes ? gb : mb);
  }
  return items;
}

int DiscSizeOf(Mode mode, int item) {
  const std::vector<int>& sizes = DiscSizes(mode);
  // Clamping also covers the -1 of a list without a selection: in AVCHD mode -1 gives position 1
  // and 9 gives position 6.
  return sizes[std::clamp<int>(item, 0, int(sizes.size()) - 1)];
}

int DiscItemForMedium(Mode mode, TMediumTypeCode code, double bytes, int current) {
  const std::vector<int>& sizes = DiscSizes(mode);
  // The -1 of an unknown medium is in no list, so it keeps the current item, as a CD does in AVCHD
  // mode. A dual-layer DVD there is position 2 and so item 1.
  const auto found = std::find(sizes.begin(), sizes.end(), SizeOfMedium(code, bytes));
  return found == sizes.end() ? current : int(found - sizes.begin());
}

int64_t EntryBytes(Mode mode) { return mode == Mode::Avchd ? 3'247 : 4'330; }

compilation::Fill ComputeFill(Mode mode, const compilation::Totals& totals, int item,
                              const compilation::Words& words) {
  return compilation::ComputeFillOfEntries(totals, DiscSizeOf(mode, item), EntryBytes(mode), words);
}

int MaxNameLength(Mode mode) { return mode == Mode::Mp3 ? 64 : 127; }

QString LabelKey(Mode mode) {
  // DVD and AVCHD share one key, so a label template saved in one of these modes is also the
  // other's.
  return mode == Mode::Mp3 ? QStringLiteral("MP3DiscLabel") : QStringLiteral("DVDDiscLabel");
}

compilation::Kind CompilationKind(Mode mode) {
  switch (mode) {
    case Mode::Dvd:
      return compilation::Kind::DvdVideo;
    case Mode::Avchd:
      return compilation::Kind::Bdmv;
    case Mode::Mp3:
      break;
  }
  return compilation::Kind::Mp3;
}

recorder::SpeedList FixedSpeeds(Mode mode, int item) {
  using recorder::MediumClass;
  if (mode == Mode::Dvd) return recorder::SpeedList::Fixed(MediumClass::DVD);
  // These limits are items, not positions. They fit because the MP3 list starts at position 0
  // without gaps: item 0 is the CD, 1 and 2 are the DVDs. A change to that list has to be matched
  // here.
  if (mode == Mode::Mp3 && item <= 0) return recorder::SpeedList::Fixed(MediumClass::CD);
  if (mode == Mode::Mp3 && item <= 2) return recorder::SpeedList::Fixed(MediumClass::DVD);
  return recorder::SpeedList::Fixed(MediumClass::BluRay);
}

QString RequiredDiscName(Mode mode, int item) {
  return QString::fromUtf8(kRequiredDiscs[DiscSizeOf(mode, item)]);
}

void ApplyDiscSetup(Mode mode, framework::sdk::TYarrowkinSDK& sdk) {
  if (mode == Mode::Avchd) {
    sdk.SetProjectType(TProjectType::ptUDFDVD);
    // The options are fetched as a local copy, so nothing takes effect until the copy is handed
    // back with the setter. The same holds for the other option blocks below.
    auto udf = sdk.UDFOptions();
    udf.Version = framework::sdk::TUDFVersion::uv250;
    udf.IsAvchdDisc = true;
    sdk.SetUDFOptions(udf);
  } else if (mode == Mode::Mp3) {
    sdk.SetProjectType(TProjectType::ptData);
    auto iso = sdk.ISOInfo();
    iso.AllowManyDirectories = true;
    iso.AllowLongISO9660Names = false;
    // ISO level 1 allows only short 8.3 names. The long names come from the Joliet tree switched
    // on below, whose usual limit of 64 characters is also what MaxNameLength() gives for MP3.
    iso.Level = framework::sdk::TISOLevel::ilLevel1;
    sdk.SetISOInfo(iso);
    auto options = sdk.Options();
    options.Switches.Include(framework::sdk::TBurningOptionSwitch::osJolietFileSystem);
    sdk.SetOptions(options);
  }
}

void ApplyDvdChoice(DvdChoice choice, framework::sdk::TYarrowkinSDK& sdk) {
  // Converted videos and a finished VIDEO_TS folder make the same kind of project; only files
  // burned as they are need the ISO settings below.
  if (choice != DvdChoice::AsIs) {
    sdk.SetProjectType(TProjectType::ptVideoDVD);
    return;
  }
  sdk.SetProjectType(TProjectType::ptISOUDF);
  auto iso = sdk.ISOInfo();
  // Level 3 lets a file span several extents, which ISO 9660 needs for files of 4 GiB and more.
  iso.Level = framework::sdk::TISOLevel::ilLevel3;
  iso.AllowLowercaseNames = true;
  iso.AllowLongISO9660Names = true;
  sdk.SetISOInfo(iso);
}

bool IsVideoName(const QString& name) {
  static const QStringList kVideo{
      QStringLiteral("VOB"), QStringLiteral("MPG"), QStringLiteral("AVI"), QStringLiteral("MOV"),
      QStringLiteral("MP4"), QStringLiteral("WMV"), QStringLiteral("MKV")};
  // Only the part after the last dot counts: "trip.2.mkv" is a video, "mkv" without a dot is not.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && kVideo.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

QStringList VideoSources(const compilation::Entry& folder) {
  QStringList sources;
  for (const auto& child : folder.children) {
    // Folders are tested first, so one named "clips.avi" is searched and not taken for a video.
    // Files are judged by their name in the compilation, while the path returned is their source.
    if (child->folder) {
      sources << VideoSources(*child);
    } else if (IsVideoName(child->name)) {
      sources << child->source;
    }
  }
  return sources;
}

QString ExpandLabel(const QString& labelTemplate, int copy, const QDateTime& now) {
  return compilation::ExpandDiscLabel(labelTemplate, now, QString::number(copy + 1));
}

}  // namespace vidora
