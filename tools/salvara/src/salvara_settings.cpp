#include "salvara_settings.h"

#include "framework/settings.h"

namespace salvara {
namespace {

// Wider than any screen is no width a user set: the file was edited or damaged.
constexpr int kMaxWidth = 100000;

const QString kSection = QString::fromLatin1(kSettingsSection);
const QString kTree = QStringLiteral("Treeview");

QString ColumnKey(size_t column) { return QStringLiteral("Column%1").arg(column + 1); }

std::optional<int> Width(const framework::Settings& settings, const QString& key) {
  if (!settings.Find(kSection, key)) return std::nullopt;
  const int width = settings.Integer(kSection, key, 0);
  if (width <= 0 || width > kMaxWidth) return std::nullopt;
  return width;
}

}  // namespace

RecoveryLayout RecoveryLayout::Load(const framework::Settings& settings) {
  RecoveryLayout layout;
  layout.treeWidth = Width(settings, kTree);
  for (size_t i = 0; i < layout.columnWidths.size(); ++i) {
    layout.columnWidths[i] = Width(settings, ColumnKey(i));
  }
  return layout;
}

void RecoveryLayout::Save(framework::Settings& settings) const {
  if (treeWidth) settings.SetInteger(kSection, kTree, *treeWidth);
  for (size_t i = 0; i < columnWidths.size(); ++i) {
    if (columnWidths[i]) settings.SetInteger(kSection, ColumnKey(i), *columnWidths[i]);
  }
}

}  // namespace salvara
