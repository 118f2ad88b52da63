/*
 * Moves the disc copy's settings between memory and the shared section. Load starts from a default
 * object and passes each member's own value as the fallback, so the defaults stand only in the
 * struct. Save sets the values one by one and then has the store write them.
 */
#include "replicor_settings.h"

#include <QDir>

#include "framework/settings.h"

namespace replicor {
namespace {

const QString kShared = QString::fromLatin1(framework::kSharedSection);

// A number out of range is replaced, not clamped: a stored "Read" of 5 gives the fallback 1, not
// 2.
int InRange(const framework::Settings& s, const char* key, int fallback, int first, int last) {
  const int value = s.Integer(kShared, QString::fromLatin1(key), fallback);
  return value >= first && value <= last ? value : fallback;
}

}  // namespace

ReplicorSettings ReplicorSettings::Load(const framework::Settings& s) {
  ReplicorSettings r;
  const auto flag = [&](const char* key, bool fallback) {
    return s.Boolean(kShared, QString::fromLatin1(key), fallback);
  };
  // "Sleep" is read here but not set by Save, which leaves its entry alone.
  r.keepAwake = flag("Sleep", r.keepAwake);
  r.burnProof = flag("BurnProof", r.burnProof);
  r.eject = flag("Eject", r.eject);
  r.opc = flag("OPC", r.opc);
  r.direct = flag("Direct", r.direct);
  r.tempFolder = s.Text(kShared, QStringLiteral("TempPath"));
  r.readMode = InRange(s, "Read", r.readMode, 0, 2);
  r.read = recorder::LoadReadOptions(s, kReadParts);
  return r;
}

bool ReplicorSettings::Save(framework::Settings& s) const {
  const auto flag = [&](const char* key, bool value) {
    s.SetBoolean(kShared, QString::fromLatin1(key), value);
  };
  const auto number = [&](const char* key, int value) {
    s.SetInteger(kShared, QString::fromLatin1(key), value);
  };
  flag("Eject", eject);
  flag("BurnProof", burnProof);
  flag("OPC", opc);
  flag("Direct", direct);
  number("Read", readMode);
  // The suite's own folder is the key's absence; a folder that does not exist is kept in
  // memory only, and made when a copy needs it.
  if (tempFolder.trimmed().isEmpty()) {
    // An emptied field has to remove the old entry, or the next Load would bring the former folder
    // back.
    s.Remove(kShared, QStringLiteral("TempPath"));
  } else if (QDir(tempFolder).exists()) {
    s.SetText(kShared, QStringLiteral("TempPath"), tempFolder);
  }
  recorder::StoreReadOptions(s, read, kReadParts);
  return s.Save();
}

}  // namespace replicor
