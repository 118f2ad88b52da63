#include "extrava_settings.h"

#include "framework/settings.h"

namespace extrava {
namespace {

const QString kSection = QStringLiteral("Extrava");

QString ColumnKey(int column) { return QStringLiteral("Column%1").arg(column + 1); }

// A stored width that reads as a number; a width below zero or beyond any screen is no width.
std::optional<int> Width(const framework::Settings& settings, const QString& key) {
  constexpr int kNoWidth = -1, kMaxWidth = 1 << 15;
  const int width = settings.Integer(kSection, key, kNoWidth);
  if (width < 0 || width > kMaxWidth) return std::nullopt;
  return width;
}

}  // namespace

ExtravaSettings ExtravaSettings::Load(const framework::Settings& settings) {
  ExtravaSettings loaded;
  loaded.treeWidth = Width(settings, QStringLiteral("Treeview"));
  for (int c = 0; c < kListColumns; ++c) loaded.columns[c] = Width(settings, ColumnKey(c));
  loaded.keepAwake = settings.Boolean(QString::fromLatin1(framework::kSharedSection),
                                      QStringLiteral("Sleep"), true);
  return loaded;
}

void ExtravaSettings::Save(framework::Settings& settings) const {
  if (treeWidth) settings.SetInteger(kSection, QStringLiteral("Treeview"), *treeWidth);
  for (int c = 0; c < kListColumns; ++c) {
    if (columns[c]) settings.SetInteger(kSection, ColumnKey(c), *columns[c]);
  }
}

}  // namespace extrava
