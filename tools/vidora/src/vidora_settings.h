#pragma once
// What the media tool keeps in the shared settings: how it burns (cache, switches, speeds),
// the volume texts and the label template of its mode, the preferences of the DVD-Video
// conversion, and the window's own values (recorder, video standard, disc colour). Read when
// the window is first shown; the options dialog writes its part back on OK, the window the rest
// when it closes.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "compilation/tool_settings.h"
#include "framework/sdk/sdk_types.h"
#include "media_mode.h"
#include "recorder/burner_window.h"

namespace framework {
class Settings;
}

namespace vidora {

inline const QString kDefaultLabel = QStringLiteral("%time%_%dd%%mm%%yyyy%");

struct VidoraSettings : compilation::VolumeTexts {
  bool optimalSpeed = false;
  bool keepAwake = true;
  bool saveLog = true;
  bool confirmSave = true;
  int dates = 0;  // 2: the custom dates
  QDateTime created, modified, accessed;
  // The compilation's date, which the preparation may give every file: when the settings were
  // read.
  QDateTime compilationDate;
  bool burnProof = true;
  bool eject = true;
  bool verify = false;
  bool opc = true;
  // "PAL" as the options show it: the conversion's standard switch.
  bool pal = false;
  bool resizeVideo = true;
  QString discLabel = kDefaultLabel;  // the template, under the mode's key
  int64_t cacheMiB = 128;
  bool lowSpeed = false;
  // Kept by the window: the recorder's position in the drive list, the DVD-Video dialog's
  // video standard ("PAL" as a number 0 to 3) and the gauge's colour.
  int device = 0;
  int palIndex = 0;
  QColor discColor = QColor(0x01, 0xA6, 0xAB);
  // Not kept: set at every start.
  int copies = 1;
  bool finalize = true;

  int64_t CacheBytes() const { return cacheMiB * 1024 * 1024; }

  static VidoraSettings Load(const framework::Settings& settings, Mode mode,
                             const QDateTime& now = QDateTime::currentDateTime());
  // What the options dialog edits, in its order.
  void SaveOptions(framework::Settings& settings, Mode mode) const;
  // What the window keeps when it closes: recorder, video standard and disc colour.
  void SaveWindowValues(framework::Settings& settings) const;
};

// What the burn road pushes to the engine before each copy, and how it behaves around a job.
recorder::BurnSettings BurnSettingsOf(const VidoraSettings& settings);

}  // namespace vidora
