#include "widgets/theme.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>

#include "platform/text.h"

// The marks a theme's check boxes and radio buttons draw (":/themes/..."), compiled into this
// library, which each program and the dialog module link statically.
static void LoadThemeMarks() { Q_INIT_RESOURCE(marks); }

namespace widgets {
namespace {

// A settings file is small; a larger one is not ours and is not read.
constexpr qint64 kMaxSettingsBytes = 16 << 20;

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// A theme's name is the base name of its file, as the tools' settings window lists the files.
QString ThemeFileIn(const QString& programFolder, const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
    return {};
  }
  const QFileInfo info(QDir(programFolder).filePath(QStringLiteral("themes/%1.qss").arg(name)));
  return info.isFile() && info.isReadable() ? info.absoluteFilePath() : QString();
}

// Read as the tools read the file: "[section]" and "key=value" lines, sections and keys in any
// case, values verbatim but for the whitespace around them, UTF-8 with Windows-1252 for bytes
// that are not.
QString ThemeNameIn(const QString& settingsFile) {
  QFile file(settingsFile);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsBytes) return {};
  const QByteArray bytes = file.readAll();
  const std::u16string decoded =
      platform::text::DecodeHostText(std::string_view(bytes.constData(), bytes.size()));
  const QString text = QString::fromUtf16(decoded.data(), static_cast<qsizetype>(decoded.size()));
  bool shared = false;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      shared = Same(trimmed.mid(1, trimmed.size() - 2).trimmed(), QStringLiteral("Quillmere"));
      continue;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (shared && equals > 0 && !trimmed.startsWith(QLatin1Char(';')) &&
        Same(trimmed.left(equals).trimmed(), QStringLiteral("Theme"))) {
      return trimmed.mid(equals + 1).trimmed();
    }
  }
  return {};
}

QString SharedSettingsFile() {
  QString base = qEnvironmentVariable("APPDATA");
  if (base.isEmpty())
    base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(base).filePath(QStringLiteral("Quillmere/Quillmere/quillmere.ini"));
}

// A theme is a style sheet; one that declares "palette: dark" in its first comment also gets
// the dark palette, which the widgets that a sheet does not reach (and the log's colours)
// follow.
void ApplyThemeFile(const QString& file) {
  LoadThemeMarks();
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  qApp->setStyleSheet(QString());
  QPalette plain = QApplication::style()->standardPalette();
  // The plain look's accent, darker than the style's own, so that the focus it draws stands out.
  plain.setColor(QPalette::Highlight, QColor(0x0B, 0x4A, 0x99));
  QApplication::setPalette(plain);
  if (file.isEmpty()) return;
  QFile sheet(file);
  if (!sheet.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromUtf8(sheet.readAll());
  if (text.left(200).contains(QStringLiteral("palette: dark"))) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2D, 0x31));
    dark.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    dark.setColor(QPalette::Base, QColor(0x1F, 0x21, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x27, 0x29, 0x2D));
    dark.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    dark.setColor(QPalette::Button, QColor(0x35, 0x38, 0x3D));
    dark.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0x7E, 0xD6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x38, 0x3D));
    dark.setColor(QPalette::ToolTipText, QColor(0xE6, 0xE6, 0xE6));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    // Disabled texts are dimmer than the others, yet still read clearly on both grounds.
    const QColor disabled(0x9A, 0x9D, 0xA3);
    dark.setColor(QPalette::Disabled, QPalette::Text, disabled);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    QApplication::setPalette(dark);
  }
  qApp->setStyleSheet(text);
}

}  // namespace widgets
