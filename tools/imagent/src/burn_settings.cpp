/*
 * Turns the user's choices into the records the burning engine takes, and describes those records
 * as text. ApplyBurnSettings copies the current records, gets the choices from MadeWith, which
 * puts preset values wherever an automatic option is on, and writes them into the copy. The name
 * limit comes last, because it is read from the switches and the level just set.
 */
#include "burn_settings.h"

#include <array>

#include "framework/language.h"

namespace imagent {
namespace {

using framework::GetLangText;
using namespace framework::sdk;

// The boot entry's load segment and sector count are 16-bit fields of the boot catalogue.
constexpr int kMaxBootField = 0xFFFF;

// Name limits of the ISO 9660 tree: Joliet's 64 characters, else the level's.
constexpr int kJolietNameLength = 64;
// Indexed by the ISO level counted from 0, so the count of 4 that ApplyBurnSettings passes has to
// match.
constexpr std::array<int, 4> kLevelNameLength = {12, 31, 127, 127};
// A UDF tree keeps names of up to 127 characters.
constexpr int kUdfNameLength = 127;

// Indexed by the UDF version; the count of 6 in ApplyBurnSettings has to match here too.
constexpr std::array<const char*, 6> kUdfVersionText = {"1.02", "1.50", "2.0",
                                                        "2.01", "2.50", "2.60"};

// A choice out of range leaves the field as it was: with a count of 3, the values 0 to 2 are
// stored, while -1 and 3 change nothing.
template <typename E>
void SetIndexed(E& field, int value, int count) {
  if (value >= 0 && value < count) field = static_cast<E>(value);
}

// " 12 " gives 12; an empty text, "0x10" or "65536" gives no value.
std::optional<int> BootNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 0 || value > kMaxBootField) return std::nullopt;
  return value;
}

// `s` holds the choices made with (MadeWith).
QString ApplyBoot(const ImagentSettings& s, EngineRecords& r) {
  TBootInfo& boot = r.bootInfo;
  boot.BootIndicator = true;
  const auto segment = BootNumber(s.segment);
  const auto sectors = BootNumber(s.sectors);
  // Both numbers are checked before either is stored, so on an error the segment, the sector count
  // and the bootable switch stay as they came in.
  if (!segment || !sectors) {
    return GetLangText(QStringLiteral("Imagent"), QStringLiteral("BootNumbers"),
                       QStringLiteral("The load segment and the number of sectors of the boot "
                                      "settings must be whole numbers from 0 to 65535."));
  }
  boot.DeveloperID = s.bootMessage;
  boot.LoadSegment = *segment;
  SetIndexed(boot.PlatformID, s.bootPlatform, 3);
  boot.SectorCount = *sectors;
  SetIndexed(boot.Emulation, s.emulation, 5);
  r.options.BootImage = s.bootImage;
  r.options.Switches.Include(TBurningOptionSwitch::osBootable);
  return {};
}

int IsoNameLength(const EngineRecords& r) {
  if (r.options.Switches.Contains(TBurningOptionSwitch::osJolietFileSystem)) {
    return kJolietNameLength;
  }
  return kLevelNameLength[static_cast<size_t>(r.isoInfo.Level)];
}

QString IsoText(const EngineRecords& r) {
  // The last two levels share a number: the indexes 0 to 3 read as 1, 2, 3 and 3.
  const int level = std::min(static_cast<int>(r.isoInfo.Level) + 1, 3);
  QString text = QStringLiteral("ISO Level %1").arg(level);
  if (r.options.Switches.Contains(TBurningOptionSwitch::osJolietFileSystem)) {
    text += QStringLiteral(" + Joliet");
  }
  return text;
}

QString UdfText(const EngineRecords& r) {
  return QStringLiteral("UDF ") +
         QString::fromLatin1(kUdfVersionText[static_cast<size_t>(r.udfOptions.Version)]);
}

}  // namespace

TProjectType ProjectTypeFor(ImageMode mode, ImageFileSystem fileSystem) {
  if (mode == ImageMode::Boot) return TProjectType::ptData;
  switch (fileSystem) {
    case ImageFileSystem::UDF:
      return TProjectType::ptUDFDVD;
    case ImageFileSystem::ISO:
      return TProjectType::ptData;
    case ImageFileSystem::ISOUDF:
      break;
  }
  // Reached for ISOUDF, and also by a value outside the enumeration.
  return TProjectType::ptISOUDF;
}

// Works on a copy, so the caller's own choices are still there when an automatic option is
// switched off again.
ImagentSettings MadeWith(const ImagentSettings& settings) {
  ImagentSettings s = settings;
  const ImagentSettings defaults;
  if (s.autoISO) {
    // ApplyBurnSettings turns on Joliet for 1 and Rock Ridge for 2, so 0 means neither.
    s.isoFileSystem = 0;
    s.fileLength = static_cast<int>(TISOLevel::ilLevel2);
    s.depth = true;
    s.ext = false;
  }
  if (s.autoUDF) {
    s.udfVersion = static_cast<int>(TUDFVersion::uv201);
    s.udfPartition = static_cast<int>(TUDFPartition::upPhysical);
  }
  if (s.autoBoot) {
    s.bootMessage = defaults.bootMessage;
    s.segment = defaults.segment;
    s.sectors = defaults.sectors;
    s.bootPlatform = static_cast<int>(TBootPlatformID::bp80x86);
    s.emulation = static_cast<int>(TBootEmulation::be144MB);
  }
  return s;
}

BurnSettings ApplyBurnSettings(const ImagentSettings& settings, ImageMode mode,
                               ImageFileSystem fileSystem, const EngineRecords& current) {
  BurnSettings out{current, 0, {}};
  EngineRecords& r = out.records;
  const ImagentSettings s = MadeWith(settings);

  SetIndexed(r.udfOptions.Version, s.udfVersion, 6);
  SetIndexed(r.udfOptions.PartitionType, s.udfPartition, 3);

  r.options.Switches.Set(TBurningOptionSwitch::osJolietFileSystem, s.isoFileSystem == 1);
  r.options.Switches.Set(TBurningOptionSwitch::osRockRidgeFileSystem, s.isoFileSystem == 2);
  SetIndexed(r.isoInfo.Level, s.fileLength, 4);
  r.isoInfo.AllowManyDirectories = s.depth;
  r.isoInfo.AddSuffix = s.ext;
  // Each row of the table pairs a text of the settings with its field in the records through
  // member pointers, so the loop needs no change when a row is added.
  for (const auto& v : compilation::kVolumeTexts) r.isoInfo.*v.identifier = s.*v.text;
  r.options.CacheSize = s.CacheBytes();

  if (mode == ImageMode::Boot) {
    out.error = ApplyBoot(s, r);
  } else {
    // The records began as a copy of the current ones, so a switch left from an earlier boot image
    // has to be cleared.
    r.options.Switches.Exclude(TBurningOptionSwitch::osBootable);
  }

  // A boot image is always ISO 9660, whatever the hidden file-system list holds.
  const bool isoOnly = mode == ImageMode::Boot || fileSystem == ImageFileSystem::ISO;
  // A tree with both file systems takes the UDF limit of 127; a boot image without Joliet at level
  // index 1 gets 31.
  out.maxNameLength = isoOnly ? IsoNameLength(r) : kUdfNameLength;
  return out;
}

QString FileSystemText(ImageMode mode, ImageFileSystem fileSystem, const EngineRecords& r) {
  if (mode == ImageMode::Boot) return IsoText(r);
  switch (fileSystem) {
    case ImageFileSystem::UDF:
      return UdfText(r);
    case ImageFileSystem::ISO:
      return IsoText(r);
    case ImageFileSystem::ISOUDF:
      break;
  }
  // Level index 1 with Joliet and UDF version index 3 gives "ISO Level 2 + Joliet + UDF 2.01".
  return IsoText(r) + QStringLiteral(" + ") + UdfText(r);
}

}  // namespace imagent
