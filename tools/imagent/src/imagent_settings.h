#pragma once
// What the image tool keeps in the shared section of the settings: how it makes images (file
// systems, boot entry, volume texts, file dates) and how it behaves around a job. Read when
// the window is first shown; the options dialog writes its part back on OK.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "compilation/tool_settings.h"
#include "framework/sdk/sdk_types.h"

namespace framework {
class Settings;
}

namespace imagent {

// Which file dates go into the image.
enum class FileDates { Original = 0, Compilation = 1, Custom = 2 };

struct ImagentSettings : compilation::VolumeTexts {
  bool keepAwake = true;
  bool saveLog = true;
  int dates = 0;  // FileDates; kept as stored
  bool confirmSave = true;
  QDateTime customCreated, customModified, customAccessed;
  // The compilation's date, which the compilation-date choice gives every file: when the
  // settings were read, that is when the tool started.
  QDateTime compilationDate;
  int64_t cacheMiB = 128;

  // The El Torito entry.
  QString bootImage;
  bool autoBoot = true;
  int emulation = 2;
  int bootPlatform = 0;
  QString sectors = QStringLiteral("1");
  QString segment = QStringLiteral("1984");
  QString bootMessage = QStringLiteral("Quillmere Boot Loader");

  // ISO 9660.
  bool autoISO = true;
  int isoFileSystem = 1;  // 0 ISO 9660 only, 1 with Joliet, 2 with Rock Ridge
  int fileLength = 2;     // ISO level 1 to 4 as 0 to 3
  bool depth = true;
  bool ext = true;

  // UDF.
  bool autoUDF = true;
  int udfVersion = 3;
  int udfPartition = 0;

  // The volume descriptor's texts are the base's.
  // The disc label's template (see DiscLabel).
  QString discLabel = QStringLiteral("%time%_%dd%%mm%%yyyy%");

  // The engine's cache in bytes; 64-bit, so that a cache of several GiB does not wrap.
  int64_t CacheBytes() const { return cacheMiB * 1024 * 1024; }

  // Reads every key of the tool; a missing key gives the default above, and a missing custom
  // date gives `now`, which is also the compilation's date.
  static ImagentSettings Load(const framework::Settings& settings,
                              const QDateTime& now = QDateTime::currentDateTime());
  // Writes what the options dialog edits, in its order; the custom dates only when they are
  // chosen, so that the other choices keep the stored ones.
  void SaveOptions(framework::Settings& settings) const;
};

}  // namespace imagent
