/*
 * Reads and writes the browser layout under the tool's own section, and reads the keep-awake
 * switch from the shared one.
 */
#include "extrava_settings.h"

#include "framework/settings.h"

namespace extrava {
namespace {

const QString kSection = QStringLiteral("Extrava");

}  // namespace

ExtravaSettings ExtravaSettings::Load(const framework::Settings& settings) {
  ExtravaSettings loaded;
  static_cast<discbrowser::BrowserLayout&>(loaded) = BrowserLayout::Load(settings, kSection);
  // Counts as on when nothing is stored; Save does not write it.
  loaded.keepAwake = settings.Boolean(QString::fromLatin1(framework::kSharedSection),
                                      QStringLiteral("Sleep"), true);
  return loaded;
}

void ExtravaSettings::Save(framework::Settings& settings) const {
  BrowserLayout::Save(settings, kSection);
}

}  // namespace extrava
