#pragma once
// A tool's log: lines, each of a kind that gives its colour, saved as the tools' log file when
// the setting SaveLog is on. Callers stamp their lines ("[", the time, "] " and the text); an
// empty line separates.
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

namespace framework {

enum class LogKind { Information, Summary, Success, Error };

struct LogLine {
  QString text;  // with its time stamp
  LogKind kind;
};

class ToolLog {
 public:
  const LogLine& Add(const QString& line, LogKind kind);
  const std::vector<LogLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Writes every line to `path` (UTF-8, one line each), replacing the file.
  bool Save(const QString& path) const;

  // "[", the time, "] " and the text.
  static QString Stamp(const QString& text, QTime time = QTime::currentTime());
  // The colour of a kind as 0xRRGGBB; `dark` gives the lighter colours that stay readable
  // on a dark background. Information takes the theme's own text colour: `text`.
  static uint32_t Colour(LogKind kind, bool dark, uint32_t text);

 private:
  std::vector<LogLine> lines_;
};

// "hh:mm:ss" of a number of seconds (none below 0), as the progress pages show times.
QString ClockText(int64_t seconds);

}  // namespace framework
