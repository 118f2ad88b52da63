/*
 * Collects a tool's log lines with their kinds, picks a colour for each kind and writes the texts
 * to a file.
 */
#include "framework/tool_log.h"

#include <QLocale>
#include <QSaveFile>
#include <algorithm>

namespace framework {

const LogLine& ToolLog::Add(const QString& line, LogKind kind) {
  lines_.push_back({line, kind});
  return lines_.back();
}

QString ToolLog::Stamp(const QString& text, QTime time) {
  return QLatin1Char('[') + time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ") + text;
}

uint32_t ToolLog::Colour(LogKind kind, bool dark, uint32_t text) {
  struct Pair {
    uint32_t light, dark;
  };
  constexpr Pair kRed{0xFF0000, 0xE46161}, kGreen{0x008000, 0x37DD82}, kBlue{0x0000FF, 0x62A2E4};
  switch (kind) {
    case LogKind::Information:
      // Ordinary lines take the caller's own text colour, dark or not.
      return text;
    case LogKind::Summary:
      return dark ? kBlue.dark : kBlue.light;
    case LogKind::Success:
      return dark ? kGreen.dark : kGreen.light;
    case LogKind::Error:
      return dark ? kRed.dark : kRed.light;
  }
  return text;
}

bool ToolLog::Save(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const LogLine& line : lines_) {
    const QByteArray bytes = line.text.toUtf8() + '\n';
    // Leaving before the commit discards the new content, and a file already at the path stays as
    // it was.
    if (file.write(bytes) != bytes.size()) return false;
  }
  return file.commit();
}

QString ClockText(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  // 3725 seconds give 01:02:05. Hours do not wrap at a day and may take more than two digits:
  // 360000 gives 100:00:00.
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace framework
