/*
 * Moves the tool's settings between an ImprinaSettings and one shared section of the settings
 * file. Load starts from the struct's own defaults and passes each one as the fallback for its
 * key, so a missing or unusable value leaves the default in place. StoreOptions writes and saves
 * at once, while StoreWindow only sets its keys and leaves the saving to its caller.
 */
#include "imprina_settings.h"

#include <QString>

#include "framework/settings.h"

namespace imprina {
namespace {

const QString kShared = QString::fromLatin1(framework::kSharedSection);

// A Boolean is 0 or 1 (any other number counts as true, as the tools have always read it); a
// text that is no number keeps the default.
bool Flag(const framework::Settings& s, const char* key, bool fallback) {
  return s.Boolean(kShared, QString::fromLatin1(key), fallback);
}

// An out-of-range number is replaced by the fallback, not clamped: a Cache of 10000 gives 128, not
// 9999. The value is read as 64 bits and narrowed only after the range check, so a huge number
// cannot wrap into the range.
int Bounded(const framework::Settings& s, const char* key, int fallback, int low, int high) {
  const int64_t value = s.Integer64(kShared, QString::fromLatin1(key), fallback);
  return value < low || value > high ? fallback : static_cast<int>(value);
}

// Takes hexadecimal text after a dollar sign and drops the top byte: "$FFABA601" gives 0x00ABA601.
// Without the sign, or with bad digits, ok stays false and the fallback is returned.
uint32_t Colour(const framework::Settings& s, uint32_t fallback) {
  const QString text = s.Text(kShared, QStringLiteral("DiscColor"));
  bool ok = false;
  const uint32_t value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toUInt(&ok, 16) : 0;
  return ok ? value & 0x00FFFFFF : fallback;
}

}  // namespace

ImprinaSettings ImprinaSettings::Load(const framework::Settings& s) {
  ImprinaSettings r;
  r.burnProof = Flag(s, "BurnProof", r.burnProof);
  r.eject = Flag(s, "Eject", r.eject);
  r.finalize = Flag(s, "FinalizeISO", r.finalize);
  r.opc = Flag(s, "OPC", r.opc);
  r.verify = Flag(s, "Verify", r.verify);
  r.lowSpeed = Flag(s, "LowSpeed", r.lowSpeed);
  r.cacheMB = Bounded(s, "Cache", r.cacheMB, 0, kMaxCacheMB);
  r.optimalSpeed = Flag(s, "Optimal", r.optimalSpeed);
  r.keepAwake = Flag(s, "Sleep", r.keepAwake);
  r.saveLog = Flag(s, "SaveLog", r.saveLog);
  r.device = Bounded(s, "Device", 0, 0, 25);
  r.discColor = Colour(s, r.discColor);
  return r;
}

void ImprinaSettings::StoreOptions(framework::Settings& s) const {
  s.SetBoolean(kShared, QStringLiteral("Eject"), eject);
  s.SetBoolean(kShared, QStringLiteral("FinalizeISO"), finalize);
  s.SetBoolean(kShared, QStringLiteral("BurnProof"), burnProof);
  s.SetBoolean(kShared, QStringLiteral("OPC"), opc);
  s.SetInteger(kShared, QStringLiteral("Cache"), cacheMB);
  s.SetBoolean(kShared, QStringLiteral("Verify"), verify);
  s.SetBoolean(kShared, QStringLiteral("LowSpeed"), lowSpeed);
  s.Save();
}

void ImprinaSettings::StoreWindow(framework::Settings& s) const {
  s.SetBoolean(kShared, QStringLiteral("RememberSpeed"), false);
  s.SetInteger(kShared, QStringLiteral("Device"), device);
  // Eight zero-padded hex digits behind the dollar sign that Colour requires: 0x00ABA601 is
  // written as "$00aba601".
  s.SetText(kShared, QStringLiteral("DiscColor"),
            QStringLiteral("$%1").arg(discColor, 8, 16, QLatin1Char('0')));
}

}  // namespace imprina
