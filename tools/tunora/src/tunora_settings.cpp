/*
 * Loads the tool's settings from the shared section, writes them back in two separate parts, and
 * turns them into what the recorder and the engine take. Load lays the stored values over the
 * struct's own defaults and ends in Clamp. SaveOptions and SaveWindowValues write different keys,
 * so saving the one part leaves the other as stored. ApplyBurnSettings hands over the burn
 * settings first and sets the write method last, on top of the options the engine then holds.
 */
#include "tunora_settings.h"

#include <algorithm>

#include "compilation/tool_settings.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"

namespace tunora {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);
const QString kDiscColor = QStringLiteral("DiscColor");

}  // namespace

TunoraSettings TunoraSettings::Load(const framework::Settings& s) {
  TunoraSettings o;
  // The field's present value goes along as the fallback, so the defaults stand in one place, the
  // struct.
  const auto boolean = [&](const char* key, bool& value) {
    value = s.Boolean(kSection, QString::fromLatin1(key), value);
  };
  const auto integer = [&](const char* key, int& value) {
    value = s.Integer(kSection, QString::fromLatin1(key), value);
  };
  boolean("Optimal", o.optimalSpeed);
  boolean("Sleep", o.keepAwake);
  boolean("SaveLog", o.saveLog);
  boolean("Confirm", o.confirmSave);
  boolean("BurnProof", o.burnProof);
  boolean("Eject", o.eject);
  boolean("OPC", o.opc);
  boolean("CDText", o.cdText);
  boolean("Unicode", o.unicode);
  integer("Pause", o.pause);
  integer("Method", o.method);
  // Read wide: a number beyond an int is as much too large as any other.
  o.cacheMB = int(std::clamp<int64_t>(s.Integer64(kSection, QStringLiteral("Cache"), o.cacheMB), 0,
                                      kMaxCacheMB));
  boolean("AudioLowSpeed", o.lowSpeed);
  boolean("Filename", o.fileName);
  boolean("TempTracks", o.tempTracks);
  boolean("Normalize", o.normalize);
  integer("Volume", o.volume);
  integer("Device", o.device);
  // An empty text is no number either, and gives the default colour.
  o.discColor = GaugeColorOf(s.Text(kSection, kDiscColor));
  o.Clamp();
  return o;
}

// Method and device are not touched here. WriteMethodOf checks the method, and the window compares
// the device with its recorder list when it starts.
void TunoraSettings::Clamp() {
  cacheMB = std::clamp(cacheMB, 0, kMaxCacheMB);
  copies = std::clamp(copies, 1, kMaxCopies);
  pause = std::clamp(pause, 0, kMaxPause);
  volume = std::clamp(volume, 0, kMaxVolume);
}

void TunoraSettings::SaveOptions(framework::Settings& s) const {
  const auto boolean = [&](const char* key, bool value) {
    s.SetBoolean(kSection, QString::fromLatin1(key), value);
  };
  const auto integer = [&](const char* key, int value) {
    s.SetInteger(kSection, QString::fromLatin1(key), value);
  };
  boolean("Eject", eject);
  boolean("CDText", cdText);
  boolean("BurnProof", burnProof);
  boolean("OPC", opc);
  boolean("Unicode", unicode);
  integer("Pause", pause);
  integer("Method", method);
  integer("Cache", cacheMB);
  boolean("AudioLowSpeed", lowSpeed);
  boolean("Filename", fileName);
  boolean("TempTracks", tempTracks);
  integer("Volume", volume);
  boolean("Normalize", normalize);
}

void TunoraSettings::SaveWindowValues(framework::Settings& s) const {
  s.SetInteger(kSection, QStringLiteral("Device"), device);
  compilation::SaveDiscColor(s, discColor);
}

// The lowest byte is red: "$00BAA601" gives red 0x01, green 0xA6 and blue 0xBA. Without the "$"
// the text is read as decimal, so "255" is pure red.
QColor GaugeColorOf(const QString& text) {
  bool ok = false;
  const uint32_t value =
      text.startsWith(QLatin1Char('$')) ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
  const uint32_t bgr = ok ? value : kDefaultGaugeColor;
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

recorder::BurnSettings BurnSettingsOf(const TunoraSettings& s) {
  recorder::BurnSettings b;
  b.cacheMB = s.cacheMB;
  b.burnProof = s.burnProof;
  b.opc = s.opc;
  b.keepAwake = s.keepAwake;
  b.eject = s.eject;
  // An audio CD has no files to read back.
  b.verify = false;
  b.lowSpeed = s.lowSpeed;
  b.optimalSpeed = s.optimalSpeed;
  b.copies = s.copies;
  return b;
}

std::optional<framework::sdk::TWriteMethod> WriteMethodOf(int method) {
  using M = framework::sdk::TWriteMethod;
  static constexpr M kMethods[kWriteMethods] = {M::wmTAO, M::wmDAO, M::wmDAO96};
  if (method < 0 || method >= kWriteMethods) return std::nullopt;
  return kMethods[method];
}

void ApplyBurnSettings(framework::sdk::TYarrowkinSDK& sdk, const TunoraSettings& settings) {
  recorder::ApplyBurnSettings(sdk, BurnSettingsOf(settings));
  if (const auto method = WriteMethodOf(settings.method)) {
    // The options are read, changed in one field and set again, so the others keep what the call
    // above left in them.
    auto options = sdk.Options();
    options.WriteMethod = *method;
    sdk.SetOptions(options);
  }
}

}  // namespace tunora
