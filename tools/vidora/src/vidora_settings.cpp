/*
 * Moves the tool's options between the shared settings and a VidoraSettings value, and from that
 * value into the recorder's burn settings. Load begins with a default-built object and passes a
 * member's own value as the fallback, so an absent key leaves the default from the header.
 * SaveOptions and SaveWindowValues write separate groups but share the key PAL, so the later call
 * decides what the next Load finds there.
 */
#include "vidora_settings.h"

#include <algorithm>

#include "framework/settings.h"

namespace vidora {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);
}  // namespace

VidoraSettings VidoraSettings::Load(const framework::Settings& s, Mode mode, const QDateTime& now) {
  VidoraSettings o;
  const auto boolean = [&](const char* key, bool fallback) {
    return s.Boolean(kSection, QString::fromLatin1(key), fallback);
  };
  const auto integer = [&](const char* key, int fallback) {
    return s.Integer(kSection, QString::fromLatin1(key), fallback);
  };
  o.optimalSpeed = boolean("Optimal", o.optimalSpeed);
  o.keepAwake = boolean("Sleep", o.keepAwake);
  o.saveLog = boolean("SaveLog", o.saveLog);
  o.confirmSave = boolean("Confirm", o.confirmSave);
  // Taken as stored, without a range check; VidoraWindow::HandOver clamps it to 0 to 2 before it
  // becomes an enum value.
  o.dates = integer("Dates", o.dates);
  o.compilationDate = now;
  o.created = compilation::LoadDateTime(s, QStringLiteral("Created"), now);
  o.modified = compilation::LoadDateTime(s, QStringLiteral("Modified"), now);
  o.accessed = compilation::LoadDateTime(s, QStringLiteral("Accessed"), now);
  o.burnProof = boolean("BurnProof", o.burnProof);
  o.eject = boolean("Eject", o.eject);
  o.verify = boolean("Verify", o.verify);
  o.opc = boolean("OPC", o.opc);
  // One key, two readings: the options' switch and the DVD-Video dialog's standard.
  o.pal = boolean("PAL", o.pal);
  // Keeps the index within the four standards of the conversion: a stored 7 gives 3, a stored -1
  // gives 0.
  o.palIndex = std::clamp(integer("PAL", o.palIndex), 0, 3);
  o.resizeVideo = boolean("ResizeVideo", o.resizeVideo);
  compilation::LoadVolumeTexts(s, o);
  o.discLabel = s.Text(kSection, LabelKey(mode), o.discLabel);
  o.cacheMiB = s.Integer64(kSection, QStringLiteral("Cache"), o.cacheMiB);
  o.lowSpeed = boolean("LowSpeed", o.lowSpeed);
  o.device = integer("Device", o.device);
  o.discColor = compilation::LoadDiscColor(s);
  return o;
}

void VidoraSettings::SaveOptions(framework::Settings& s, Mode mode) const {
  const auto boolean = [&](const char* key, bool value) {
    s.SetBoolean(kSection, QString::fromLatin1(key), value);
  };
  boolean("Verify", verify);
  boolean("OPC", opc);
  boolean("BurnProof", burnProof);
  boolean("Eject", eject);
  compilation::SaveVolumeTexts(s, *this);
  // Load has to be given the same mode to read this label back.
  s.SetText(kSection, LabelKey(mode), discLabel);
  boolean("LowSpeed", lowSpeed);
  s.SetInteger(kSection, QStringLiteral("Cache"), cacheMiB);
  boolean("PAL", pal);
  boolean("ResizeVideo", resizeVideo);
}

void VidoraSettings::SaveWindowValues(framework::Settings& s) const {
  s.SetInteger(kSection, QStringLiteral("Device"), device);
  s.SetInteger(kSection, QStringLiteral("PAL"), palIndex);
  compilation::SaveDiscColor(s, discColor);
}

recorder::BurnSettings BurnSettingsOf(const VidoraSettings& s) {
  recorder::BurnSettings b;
  // The clamp runs in 64 bits before the narrowing, so a huge stored size ends at 1048576 instead
  // of losing its upper bits, and -5 becomes 0.
  b.cacheMB = int(std::clamp<int64_t>(s.cacheMiB, 0, 1 << 20));
  b.burnProof = s.burnProof;
  b.opc = s.opc;
  b.finalize = s.finalize;
  b.keepAwake = s.keepAwake;
  b.eject = s.eject;
  b.verify = s.verify;
  b.lowSpeed = s.lowSpeed;
  b.optimalSpeed = s.optimalSpeed;
  b.copies = s.copies;
  b.abstractFile = s.abstract;
  b.application = s.application;
  b.biblio = s.bibliography;
  b.copyright = s.copyright;
  b.dataPreparer = s.dataPreparer;
  b.publisher = s.publisher;
  b.volumeSet = s.volumeSet;
  b.system = s.systemId;
  return b;
}

}  // namespace vidora
