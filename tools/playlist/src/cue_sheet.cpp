// Reading cue sheets: a line is split into its keyword and values, and each keyword acts on the
// album, the current file or the current track.
#include "playlist/cue_sheet.h"

#include <QRegularExpression>
#include <vector>

#include "framework/host_paths.h"
#include "playlist_text.h"

namespace playlist {
namespace {

constexpr int kFramesPerSecond = 75;
constexpr int kMaxIndexNumber = 99;

// A line's words: the first is the keyword. A value in double quotes is one word with its
// blanks and any quotes inside it, up to the line's last quote (a title such as "12" Mix"),
// or to the end of the line when no quote closes it.
class Words {
 public:
  explicit Words(const QString& line) : line_(line) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
      while (i < n && line[i].isSpace()) ++i;
      if (i == n) break;
      if (line[i] == u'"') {
        const qsizetype close = line.lastIndexOf(u'"');
        const qsizetype end = close > i ? close : n;
        words_.push_back({line.mid(i + 1, end - i - 1), i, true});
        i = end + 1;
        continue;
      }
      const qsizetype start = i;
      while (i < n && !line[i].isSpace()) ++i;
      words_.push_back({line.mid(start, i - start), start, false});
    }
  }

  qsizetype size() const { return static_cast<qsizetype>(words_.size()); }
  const QString& operator[](qsizetype k) const { return words_[static_cast<size_t>(k)].text; }
  const QString& back() const { return words_.back().text; }
  bool Quoted(qsizetype k) const { return words_[static_cast<size_t>(k)].quoted; }
  // The line from word k up to (not including) word `end`, trimmed.
  QString From(qsizetype k, qsizetype end = -1) const {
    const qsizetype start = words_[static_cast<size_t>(k)].start;
    const qsizetype stop = end < 0 ? line_.size() : words_[static_cast<size_t>(end)].start;
    return line_.mid(start, stop - start).trimmed();
  }
  // A text item from word k: a quoted value as it stands, an unquoted one to the end of the
  // line, since sheets written by hand often leave the quotes out of "TITLE Some Song".
  QString Text(qsizetype k) const {
    if (size() <= k) return {};
    return Quoted(k) ? (*this)[k] : From(k);
  }

 private:
  struct Word {
    QString text;
    qsizetype start;
    bool quoted;
  };
  const QString& line_;
  std::vector<Word> words_;
};

// MM:SS:FF; -1 when it is no time.
int64_t Frames(const QString& text) {
  static const QRegularExpression time(QStringLiteral("^(\\d{1,4}):(\\d{1,2}):(\\d{1,2})$"));
  const auto match = time.match(text);
  if (!match.hasMatch()) return -1;
  const int64_t minutes = match.captured(1).toLongLong();
  const int64_t seconds = match.captured(2).toLongLong();
  const int64_t frames = match.captured(3).toLongLong();
  if (seconds >= 60 || frames >= kFramesPerSecond) return -1;
  return (minutes * 60 + seconds) * kFramesPerSecond + frames;
}

class Parser {
 public:
  Parser(CueSheet& sheet, std::string folder) : sheet_(sheet), folder_(std::move(folder)) {}

  void Line(const QString& line) {
    const Words split(line);
    if (split.size() == 0) return;
    const QString keyword = split[0].toUpper();
    if (keyword == u"FILE") return File(split);
    if (keyword == u"CATALOG") {
      if (split.size() >= 2) sheet_.catalog = split[1];
      return;
    }
    if (level_ == Level::Skipped) return;
    if (keyword == u"TRACK") return Track(split);
    if (keyword == u"INDEX") return Index(split);
    if (keyword == u"ISRC") {
      if (track_ && split.size() >= 2) track_->isrc = split[1];
      return;
    }
    if (keyword == u"REM") {
      if (level_ == Level::Album && split.size() >= 3) {
        sheet_.remarks.emplace_back(split[1].toUpper(), split.Text(2));
      }
      return;
    }
    const bool title = keyword == u"TITLE";
    const bool performer = keyword == u"PERFORMER";
    if (!title && !performer && keyword != u"SONGWRITER") return;
    const QString value = split.Text(1);
    CueTexts& texts = Texts();
    (title ? texts.title : performer ? texts.performer : texts.songWriter) = value;
    if (level_ == Level::Album || value.isEmpty()) return;
    if (title) sheet_.files.back().lastTitle = value;
    if (performer) sheet_.files.back().lastPerformer = value;
  }

 private:
  enum class Level { Album, File, Skipped };

  CueTexts& Texts() {
    if (track_) return track_->texts;
    if (level_ == Level::File) return sheet_.files.back().texts;
    return sheet_.album;
  }

  void File(const Words& split) {
    track_ = nullptr;
    level_ = Level::Skipped;
    if (split.size() < 2 || static_cast<int>(sheet_.files.size()) >= kMaxCueFiles) return;
    // "FILE name TYPE": unquoted, a name with blanks runs up to the last word, the type.
    const QString type = split.size() >= 3 ? split.back() : QString();
    const QString name =
        split.Quoted(1) || split.size() < 3 ? split[1] : split.From(1, split.size() - 1);
    const auto path = Resolve(folder_, name);
    if (!path) return;
    CueFile file;
    file.path = HostPathText(*path);
    file.type = type;
    sheet_.files.push_back(std::move(file));
    level_ = Level::File;
  }

  void Track(const Words& split) {
    track_ = nullptr;
    if (level_ != Level::File || tracks_ >= kMaxCueTracks || split.size() < 2) return;
    bool number = false;
    const int value = split[1].toInt(&number);
    if (!number) return;
    ++tracks_;
    CueFile& file = sheet_.files.back();
    file.tracks.push_back({value, split.size() >= 3 ? split[2] : QString(), {}, {}, {}});
    track_ = &file.tracks.back();
  }

  void Index(const Words& split) {
    if (!track_ || split.size() < 3 || track_->indexes.size() > kMaxIndexNumber) return;
    bool number = false;
    const int value = split[1].toInt(&number);
    const int64_t frames = Frames(split[2]);
    if (!number || value < 0 || value > kMaxIndexNumber || frames < 0) return;
    track_->indexes.push_back({value, frames});
  }

  CueSheet& sheet_;
  std::string folder_;
  Level level_ = Level::Album;
  CueTrack* track_ = nullptr;  // the current file's last track; null before its first
  int tracks_ = 0;
};

}  // namespace

CueSheet ParseCueSheet(const QString& text, const QString& folder) {
  CueSheet sheet;
  Parser parser(sheet, framework::ToHostPath(folder).toStdString());
  for (const QString& line : Lines(text)) parser.Line(line);
  return sheet;
}

CueReadResult ReadCueSheet(const QString& path) {
  CueReadResult result;
  const std::string hostPath = framework::ToHostPath(path).toStdString();
  const auto bytes = ReadBounded(hostPath, kMaxCueBytes, result.error);
  if (!bytes) return result;
  result.sheet =
      ParseCueSheet(Decode(*bytes, Format::M3u), HostPathText(AbsoluteFolderOf(hostPath)));
  return result;
}

}  // namespace playlist
