/*
 * Moves the tool's settings between an ImagentSettings and the shared section. Load passes the
 * fields' own initial values as fallbacks, so those defaults are kept in the struct alone.
 * SaveOptions writes only a part: keepAwake, saveLog, confirmSave and cacheMiB are read here but
 * not written. A key must be spelled alike in both methods, or a saved choice is not read back.
 */
#include "imagent_settings.h"

#include "framework/settings.h"

namespace imagent {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);

}  // namespace

// Numbers are taken as stored, without a range check; ApplyBurnSettings deals with those out of
// range.
ImagentSettings ImagentSettings::Load(const framework::Settings& s, const QDateTime& now) {
  ImagentSettings o;
  const auto text = [&](const char* key, const QString& fallback) {
    return s.Text(kSection, QString::fromLatin1(key), fallback);
  };
  const auto boolean = [&](const char* key, bool fallback) {
    return s.Boolean(kSection, QString::fromLatin1(key), fallback);
  };
  const auto integer = [&](const char* key, int fallback) {
    return s.Integer(kSection, QString::fromLatin1(key), fallback);
  };
  o.keepAwake = boolean("Sleep", o.keepAwake);
  o.saveLog = boolean("SaveLog", o.saveLog);
  o.dates = integer("Dates", o.dates);
  o.confirmSave = boolean("Confirm", o.confirmSave);
  // The custom dates are read whatever `dates` says, so they are at hand when the user switches to
  // them.
  o.customCreated = compilation::LoadDateTime(s, QStringLiteral("Created"), now);
  o.customModified = compilation::LoadDateTime(s, QStringLiteral("Modified"), now);
  o.customAccessed = compilation::LoadDateTime(s, QStringLiteral("Accessed"), now);
  // Has no key of its own: each Load sets it anew.
  o.compilationDate = now;
  o.cacheMiB = s.Integer64(kSection, QStringLiteral("Cache"), o.cacheMiB);
  o.bootImage = text("BootImage", o.bootImage);
  o.autoBoot = boolean("AutoBoot", o.autoBoot);
  o.emulation = integer("Emulation", o.emulation);
  o.bootPlatform = integer("Bootplatform", o.bootPlatform);
  // Sectors and segment stay text; one that is not a number surfaces only later, as
  // BurnSettings::error.
  o.sectors = text("Sectors", o.sectors);
  o.segment = text("Segment", o.segment);
  o.bootMessage = text("Bootmessage", o.bootMessage);
  o.autoISO = boolean("AutoISO", o.autoISO);
  o.isoFileSystem = integer("ISOFileSystem", o.isoFileSystem);
  o.fileLength = integer("FileLength", o.fileLength);
  o.depth = boolean("Depth", o.depth);
  o.ext = boolean("Ext", o.ext);
  o.autoUDF = boolean("AutoUDF", o.autoUDF);
  o.udfVersion = integer("UDFVersion", o.udfVersion);
  o.udfPartition = integer("UDFPartition", o.udfPartition);
  compilation::LoadVolumeTexts(s, o);
  o.discLabel = text("ISODiscLabel", o.discLabel);
  return o;
}

// Call it on an object that came from Load: the fields are written whether changed or not, so a
// fresh one would replace the stored choices with defaults.
void ImagentSettings::SaveOptions(framework::Settings& s) const {
  const auto text = [&](const char* key, const QString& value) {
    s.SetText(kSection, QString::fromLatin1(key), value);
  };
  const auto boolean = [&](const char* key, bool value) {
    s.SetBoolean(kSection, QString::fromLatin1(key), value);
  };
  const auto integer = [&](const char* key, int64_t value) {
    s.SetInteger(kSection, QString::fromLatin1(key), value);
  };
  integer("Dates", dates);
  // With `dates` at 0, 1 or an unknown number the three stored dates stay untouched.
  if (dates == static_cast<int>(FileDates::Custom)) {
    text("Created", compilation::DateTimeText(customCreated));
    text("Modified", compilation::DateTimeText(customModified));
    text("Accessed", compilation::DateTimeText(customAccessed));
  }
  text("BootImage", bootImage);
  boolean("AutoBoot", autoBoot);
  integer("Emulation", emulation);
  integer("Bootplatform", bootPlatform);
  text("Sectors", sectors);
  text("Segment", segment);
  text("Bootmessage", bootMessage);
  boolean("AutoISO", autoISO);
  integer("ISOFileSystem", isoFileSystem);
  integer("FileLength", fileLength);
  boolean("Depth", depth);
  boolean("Ext", ext);
  boolean("AutoUDF", autoUDF);
  integer("UDFVersion", udfVersion);
  integer("UDFPartition", udfPartition);
  // Passes the object as its VolumeTexts base, the counterpart of LoadVolumeTexts in Load.
  compilation::SaveVolumeTexts(s, *this);
  text("ISODiscLabel", discLabel);
}

}  // namespace imagent
