// Reading playlists: the two entry layouts, PLS keys and M3U lines.
#include <map>
#include <string>
#include <vector>

#include "framework/host_paths.h"
#include "playlist/playlist_files.h"
#include "playlist_text.h"

namespace playlist {
namespace {

struct RawEntry {
  QString text;
  QString title;
  QString performer;
};

struct Collected {
  std::vector<RawEntry> entries;
  bool truncated = false;
};

// "File" + i of section "[playlist]" for i = 1 .. "NumberOfEntries", keys case ignored, the
// first of a repeated key counting. Indices are read only up to kMaxEntries, so a huge
// "NumberOfEntries" costs nothing.
Collected CollectPls(const QStringList& lines) {
  std::map<int, QString> files;
  std::map<int, QString> titles;
  int64_t declared = 0;
  bool declaredSeen = false;
  bool beyond = false;
  bool inPlaylist = false;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      inPlaylist = line.compare(u"[playlist]", Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inPlaylist || equals <= 0) continue;
    const QString key = line.left(equals).trimmed().toLower();
    const QString value = line.mid(equals + 1).trimmed();
    if (key == u"numberofentries") {
      if (!declaredSeen) declared = value.toLongLong();
      declaredSeen = true;
      continue;
    }
    const bool isFile = key.startsWith(u"file");
    if (!isFile && !key.startsWith(u"title")) continue;
    const QString digits = key.mid(isFile ? 4 : 5);
    bool number = false;
    const int64_t index = digits.toLongLong(&number);
    if (!number || index < 1 || QString::number(index) != digits) continue;
    if (index > kMaxEntries) {
      beyond = beyond || isFile;
      continue;
    }
    (isFile ? files : titles).try_emplace(static_cast<int>(index), value);
  }
  Collected collected;
  collected.truncated = beyond && declared > kMaxEntries;
  for (const auto& [index, file] : files) {
    if (index > declared) break;
    const auto title = titles.find(index);
    collected.entries.push_back({file, title == titles.end() ? QString() : title->second, {}});
  }
  return collected;
}

// "performer - title", as the writer puts it. Without " - " a single "-" still separates,
// each side losing one blank at the separator; without any "-" all is the title.
void SplitInformation(const QString& text, RawEntry& entry) {
  qsizetype dash = text.indexOf(u" - ");
  qsizetype after = dash + 3;
  if (dash < 0) {
    dash = text.indexOf(u'-');
    if (dash < 0) {
      entry.title = text;
      return;
    }
    after = dash + 1 + (text.mid(dash + 1).startsWith(u' ') ? 1 : 0);
    if (dash > 0 && text[dash - 1] == u' ') --dash;
  }
  entry.performer = text.left(dash);
  entry.title = text.mid(after);
}

// Every line that is not a comment ("#...") is an entry; an "#EXTINF:" line gives its texts to
// the entry that follows it.
Collected CollectM3u(const QStringList& lines) {
  Collected collected;
  std::optional<QString> information;
  for (const QString& line : lines) {
    if (line.startsWith(u'#')) {
      if (line.startsWith(u"#EXTINF:", Qt::CaseInsensitive)) {
        const qsizetype comma = line.indexOf(u',');
        information = comma < 0 ? QString() : line.mid(comma + 1);
      }
      continue;
    }
    if (line.trimmed().isEmpty()) continue;
    if (static_cast<int>(collected.entries.size()) == kMaxEntries) {
      collected.truncated = true;
      break;
    }
    RawEntry entry{line, {}, {}};
    if (information) SplitInformation(*information, entry);
    information.reset();
    collected.entries.push_back(std::move(entry));
  }
  return collected;
}

}  // namespace

std::optional<Format> FormatOf(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (name.endsWith(u".pls", Qt::CaseInsensitive)) return Format::Pls;
  if (name.endsWith(u".m3u", Qt::CaseInsensitive)) return Format::M3u;
  if (name.endsWith(u".m3u8", Qt::CaseInsensitive)) return Format::M3u8;
  return std::nullopt;
}

ReadResult ReadPlaylist(const QString& path) {
  ReadResult result;
  const std::string hostPath = framework::ToHostPath(path).toStdString();
  const auto bytes = ReadBounded(hostPath, kMaxFileBytes, result.error);
  if (!bytes) return result;
  const Format format = FormatOf(path).value_or(Format::M3u);
  const QStringList lines = Lines(Decode(*bytes, format));
  const Collected collected = format == Format::Pls ? CollectPls(lines) : CollectM3u(lines);
  result.truncated = collected.truncated;
  const std::string folder = AbsoluteFolderOf(hostPath);
  for (const RawEntry& raw : collected.entries) {
    const auto file = Resolve(folder, raw.text);
    if (!file) continue;
    result.entries.push_back({HostPathText(*file), raw.title, raw.performer});
  }
  return result;
}

}  // namespace playlist
