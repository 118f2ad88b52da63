/*
 * Converts volume texts, date-times and the disc color between their program types and the text
 * kept in one shared settings section. Loading tolerates missing or unreadable dates and colors by
 * falling back to a given or default value.
 */
#include "compilation/tool_settings.h"

#include <QLocale>

#include "framework/settings.h"

namespace compilation {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);
const QString kDiscColor = QStringLiteral("DiscColor");
constexpr auto kDateTimeForm = "yyyy-MM-dd HH:mm:ss";

}  // namespace

// The present text serves as the default, so a key that is not stored leaves its field unchanged.
void LoadVolumeTexts(const framework::Settings& settings, VolumeTexts& texts) {
  for (const VolumeText& v : kVolumeTexts) {
    texts.*v.text = settings.Text(kSection, QString::fromLatin1(v.key), texts.*v.text);
  }
}

void SaveVolumeTexts(framework::Settings& settings, const VolumeTexts& texts) {
  for (const VolumeText& v : kVolumeTexts) {
    settings.SetText(kSection, QString::fromLatin1(v.key), texts.*v.text);
  }
}

QString DateTimeText(const QDateTime& value) {
  return value.toString(QString::fromLatin1(kDateTimeForm));
}

// Tries the form DateTimeText writes first, then ISO, then the short forms of the default and the
// system locale. If none fits, the result is invalid and the caller must check it.
QDateTime ParseDateTime(const QString& text) {
  const QString trimmed = text.trimmed();
  QDateTime value = QDateTime::fromString(trimmed, QString::fromLatin1(kDateTimeForm));
  if (!value.isValid()) value = QDateTime::fromString(trimmed, Qt::ISODate);
  if (!value.isValid()) value = QLocale().toDateTime(trimmed, QLocale::ShortFormat);
  if (!value.isValid()) value = QLocale::system().toDateTime(trimmed, QLocale::ShortFormat);
  return value;
}

QDateTime LoadDateTime(const framework::Settings& settings, const QString& key,
                       const QDateTime& now) {
  const auto text = settings.Find(kSection, key);
  if (!text) return now;
  const QDateTime value = ParseDateTime(*text);
  return value.isValid() ? value : now;
}

// The lowest byte is red, then green, then blue: "$0000FF" and "255" both give pure red. Text that
// is no number gives the default color.
QColor ColorOfSetting(const QString& text) {
  bool ok = false;
  const uint32_t value =
      text.startsWith(QLatin1Char('$')) ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
  const uint32_t bgr = ok ? value : kDefaultDiscColor;
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The reverse of ColorOfSetting, without alpha: red 255, green 128, blue 0 becomes "$000080ff".
QString SettingOfColor(const QColor& color) {
  const uint32_t bgr =
      uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
  return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0'));
}

QColor LoadDiscColor(const framework::Settings& settings) {
  return ColorOfSetting(settings.Text(
      kSection, kDiscColor, QStringLiteral("$%1").arg(kDefaultDiscColor, 8, 16, QLatin1Char('0'))));
}

void SaveDiscColor(framework::Settings& settings, const QColor& color) {
  settings.SetText(kSection, kDiscColor, SettingOfColor(color));
}

}  // namespace compilation
