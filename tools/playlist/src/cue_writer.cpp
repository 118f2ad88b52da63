/*
 * Adds CD-Text to an existing cue sheet and builds new sheets for saved tracks, working on lists
 * of lines that carry no line ends. CompleteCueFile decodes a sheet, passes its lines through
 * CompleteCueSheet and saves the result; TrackFilesCueSheet only builds lines, in a form
 * WriteCueFile can save. Both kinds of sheet take their track and text lines from the same
 * helpers, so the form searched for in one is the form written in the other. No state is kept
 * between calls.
 */
#include "playlist/cue_writer.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

namespace playlist {
namespace {

const QString kTrackIndent = QStringLiteral("  ");
const QString kTextIndent = QStringLiteral("   ");

// The number is padded to at least two digits: 3 gives "TRACK 03 AUDIO", 12 gives "TRACK 12
// AUDIO".
QString TrackLine(int number) {
  return QStringLiteral("TRACK %1 AUDIO").arg(number, 2, 10, QLatin1Char('0'));
}

QString TextLine(const QString& indent, const char* keyword, const QString& value) {
  return indent + QString::fromLatin1(keyword) + QLatin1Char(' ') + QuotedValue(value);
}

bool IsFileLine(const QString& line) {
  return line.trimmed().startsWith(QStringLiteral("FILE "), Qt::CaseInsensitive);
}

}  // namespace

// Track numbers alone do not count: a list of tracks without titles and performers is still empty.
bool DiscCueTexts::Empty() const {
  if (!title.isEmpty() || !performer.isEmpty()) return false;
  for (const CueTrackText& t : tracks) {
    if (!t.title.isEmpty() || !t.performer.isEmpty()) return false;
  }
  return true;
}

// For example, 12" Mix becomes "12'' Mix" with its outer quotes. A CR LF pair gives two blanks,
// one for each character.
QString QuotedValue(const QString& value) {
  QString text;
  text.reserve(value.size() + 2);
  text += QLatin1Char('"');
  for (const QChar c : value) {
    if (c == QLatin1Char('"')) {
      text += QStringLiteral("''");
    } else if (c.category() == QChar::Other_Control) {
      text += QLatin1Char(' ');
    } else {
      text += c;
    }
  }
  text += QLatin1Char('"');
  return text;
}

QStringList CompleteCueSheet(QStringList lines, const DiscCueTexts& texts) {
  // The disc's texts go before the first FILE line (the start, when there is none).
  qsizetype at = 0;
  while (at < lines.size() && !IsFileLine(lines[at])) ++at;
  if (at == lines.size()) at = 0;
  // Moving `at` past the title puts the performer after it: with FILE at index 1, the title takes
  // 1, the performer 2, and FILE moves to 3.
  if (!texts.title.isEmpty()) lines.insert(at++, TextLine({}, "TITLE", texts.title));
  if (!texts.performer.isEmpty()) lines.insert(at, TextLine({}, "PERFORMER", texts.performer));

  for (const CueTrackText& track : texts.tracks) {
    const QString wanted = TrackLine(track.number);
    for (qsizetype j = 0; j < lines.size(); ++j) {
      if (lines[j].trimmed() != wanted) continue;
      lines[j] = kTrackIndent + wanted;
      qsizetype next = j + 1;
      if (!track.title.isEmpty()) lines.insert(next++, TextLine(kTextIndent, "TITLE", track.title));
      if (!track.performer.isEmpty()) {
        lines.insert(next++, TextLine(kTextIndent, "PERFORMER", track.performer));
      }
      // Resumes after the inserted lines: a match at 4 with both texts leaves `next` at 7, so j
      // becomes 6 and the loop goes on at 7. Without texts j stays as it was.
      j = next - 1;
    }
  }
  return lines;
}

bool CompleteCueFile(const QString& path, const DiscCueTexts& texts, QString& error) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    error = in.errorString();
    return false;
  }
  const QByteArray bytes = in.readAll();
  in.close();

  // The sheet is UTF-8 as the engine writes it, or the single-byte text of older writers.
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Storing into a QString makes the lazy decoder run here, before hasError is asked.
  QString text = utf8.decode(bytes);
  const bool latin = utf8.hasError();
  // Latin-1 maps each byte to one character and back, so lines left alone keep their bytes when
  // saved.
  if (latin) text = QString::fromLatin1(bytes);
  const bool crlf = text.contains(QStringLiteral("\r\n"));
  const QString end = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QStringList lines = text.split(end);
  const bool finalEnd = !lines.isEmpty() && lines.last().isEmpty();
  if (finalEnd) lines.removeLast();

  lines = CompleteCueSheet(std::move(lines), texts);
  QString out = lines.join(end);
  if (finalEnd) out += end;

  // The new text goes to a temporary file that replaces the sheet only on commit; a return before
  // that leaves the old sheet in place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  const QByteArray encoded = latin ? out.toLatin1() : out.toUtf8();
  if (file.write(encoded) != encoded.size() || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

bool CueCanNameFile(const QString& fileName) {
  if (fileName.isEmpty()) return false;
  return std::none_of(fileName.begin(), fileName.end(), [](QChar c) {
    return c == QLatin1Char('"') || c.category() == QChar::Other_Control;
  });
}

QStringList TrackFilesCueSheet(const QString& title, const QString& performer,
                               std::vector<CueTrackFile> tracks) {
  // Stable, so entries with the same number keep the order they were given in.
  std::stable_sort(tracks.begin(), tracks.end(), [](const CueTrackFile& a, const CueTrackFile& b) {
    return a.number < b.number;
  });
  QStringList lines;
  if (!title.isEmpty()) lines << TextLine({}, "TITLE", title);
  if (!performer.isEmpty()) lines << TextLine({}, "PERFORMER", performer);
  for (const CueTrackFile& track : tracks) {
    // The name bypasses QuotedValue, since a replaced character would name a different file.
    lines << QStringLiteral("FILE \"") + track.fileName + QStringLiteral("\" ") + track.fileType;
    lines << kTrackIndent + TrackLine(track.number);
    if (!track.title.isEmpty()) lines << TextLine(kTextIndent, "TITLE", track.title);
    if (!track.performer.isEmpty()) lines << TextLine(kTextIndent, "PERFORMER", track.performer);
    lines << kTextIndent + QStringLiteral("INDEX 01 00:00:00");
  }
  return lines;
}

bool WriteCueFile(const QString& path, const QStringList& lines, QString& error) {
  QSaveFile file(path);
  // join puts line ends only between lines; the added one closes the last.
  const QByteArray bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace playlist
