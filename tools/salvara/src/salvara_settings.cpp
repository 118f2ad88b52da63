/*
 * Stores the recovery window's tree and column widths through the browser's layout code, loading
 * and saving under one section so that saved widths are found again.
 */
#include "salvara_settings.h"

#include "discbrowser/browser_tool.h"

namespace salvara {
namespace {

const QString kSection = QString::fromLatin1(kSettingsSection);

}  // namespace

RecoveryLayout RecoveryLayout::Load(const framework::Settings& settings) {
  const auto stored = discbrowser::BrowserLayout::Load(settings, kSection);
  return {stored.treeWidth, stored.columns};
}

void RecoveryLayout::Save(framework::Settings& settings) const {
  discbrowser::BrowserLayout{treeWidth, columnWidths}.Save(settings, kSection);
}

}  // namespace salvara
