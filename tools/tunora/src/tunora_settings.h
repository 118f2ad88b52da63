#pragma once
// What the audio CD tool keeps in the shared settings: how it burns (write method, cache,
// switches, speeds), how it writes CD-Text, the default pause of new tracks, and the window's
// own values (recorder and gauge colour). Read when the window is built; the options dialog
// writes its part back on OK, the window the rest when it closes. Every number is held to the
// range the options allow, whatever the file says.
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

#include "framework/sdk/sdk_types.h"
#include "recorder/burner_window.h"

namespace framework {
class Settings;
}

namespace tunora {

// The ranges of the options' numbers.
inline constexpr int kMaxCacheMB = 1024;
inline constexpr int kMaxCopies = 99;
inline constexpr int kMaxPause = 99;
inline constexpr int kMaxVolume = 100;
// The write methods the options offer, by their item: track-at-once, disc-at-once, and
// disc-at-once with 96-byte subchannel.
inline constexpr int kWriteMethods = 3;
// "$00BAA601" in the settings.
inline constexpr uint32_t kDefaultGaugeColor = 0x00BAA601;

struct TunoraSettings {
  // Read only here: the other tools' options.
  bool optimalSpeed = false;
  bool keepAwake = false;
  bool saveLog = true;
  bool confirmSave = true;
  // The options dialog's.
  bool burnProof = true;
  bool eject = true;
  bool opc = true;
  bool cdText = true;
  bool unicode = false;
  int pause = 0;
  int method = 1;  // any other value leaves the engine's write method as it is
  int cacheMB = 128;
  bool lowSpeed = true;
  bool fileName = false;  // a file without tags takes its file name as its title
  // Kept for the other tools: stored through the dialog, not used by this one.
  bool tempTracks = false;
  bool normalize = false;
  int volume = 100;
  // Kept by the window.
  int device = 0;
  QColor discColor = QColor(0x01, 0xA6, 0xBA);
  // Not kept: one copy at every start.
  int copies = 1;

  static TunoraSettings Load(const framework::Settings& settings);
  // Holds every number to its range.
  void Clamp();
  // What the options dialog edits, in its order.
  void SaveOptions(framework::Settings& settings) const;
  // What the window keeps when it closes: the recorder and the gauge colour.
  void SaveWindowValues(framework::Settings& settings) const;
};

// The gauge colour of "DiscColor" ("$" and eight hexadecimal digits of 0x00BBGGRR); a text
// that is no number gives the tool's default.
QColor GaugeColorOf(const QString& text);

// What the burn road pushes to the engine before each copy.
recorder::BurnSettings BurnSettingsOf(const TunoraSettings& settings);
// The engine's write method of the setting; none for a value the options do not offer.
std::optional<framework::sdk::TWriteMethod> WriteMethodOf(int method);
// The road's settings and the write method, handed to the component.
void ApplyBurnSettings(framework::sdk::TYarrowkinSDK& sdk, const TunoraSettings& settings);

}  // namespace tunora
