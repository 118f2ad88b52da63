/*
 * Moves the grabbing options between GrabSettings and the shared section of the settings. Load
 * starts from the defaults and replaces them key by key, and Save writes the same eight keys
 * before it has the settings stored, so a key added to one must be added to the other.
 */
#include "grab_settings.h"

#include "framework/settings.h"

namespace ripola {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);

// An item of a list of `count`: the stored one when it is one of them, else `fallback`.
int Item(const framework::Settings& s, const char* key, int count, int fallback) {
  const int64_t value = s.Integer64(kSection, QString::fromLatin1(key), fallback);
  // The range is checked in 64 bits before the value is narrowed: 4294967296 falls back to the
  // default instead of being cut down to item 0.
  return value >= 0 && value < count ? static_cast<int>(value) : fallback;
}

}  // namespace

GrabSettings GrabSettings::Load(const framework::Settings& s) {
  GrabSettings o;
  const auto boolean = [&](const char* key, bool& value) {
    // The member still holds its default here, which serves as the fallback for a missing key.
    value = s.Boolean(kSection, QString::fromLatin1(key), value);
  };
  boolean("LowRead", o.lowestSpeed);
  o.format = Item(s, "GrabFormat", kFormatCount, o.format);
  o.bitrate = Item(s, "GrabBitrate", kBitrateCount, o.bitrate);
  o.quality = Item(s, "Quality", kQualityCount, o.quality);
  boolean("CueCDText", o.cueCdText);
  boolean("Tags", o.tags);
  boolean("GrabName", o.tagsAsName);
  boolean("CueTracks", o.cueTracks);
  return o;
}

void GrabSettings::Save(framework::Settings& s) const {
  const auto boolean = [&](const char* key, bool value) {
    s.SetBoolean(kSection, QString::fromLatin1(key), value);
  };
  const auto integer = [&](const char* key, int value) {
    s.SetInteger(kSection, QString::fromLatin1(key), value);
  };
  boolean("LowRead", lowestSpeed);
  integer("GrabFormat", format);
  integer("GrabBitrate", bitrate);
  boolean("CueCDText", cueCdText);
  boolean("Tags", tags);
  boolean("GrabName", tagsAsName);
  integer("Quality", quality);
  boolean("CueTracks", cueTracks);
  s.Save();
}

}  // namespace ripola
