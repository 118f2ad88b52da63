// Writing playlists: PLS or extended M3U, one CR LF after every line.
#include <string_view>

#include "framework/host_paths.h"
#include "platform/files.h"
#include "platform/text.h"
#include "playlist/playlist_files.h"

namespace playlist {
namespace {

// A title or performer on one line: a line break in a tag would end the entry early.
QByteArray OneLine(QString text) {
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text.toUtf8();
}

bool HoldsLineBreak(const QString& path) { return path.contains(u'\r') || path.contains(u'\n'); }

QByteArray FormatPls(const std::vector<Track>& tracks) {
  QByteArray out = "[playlist]\r\nNumberOfEntries=" + QByteArray::number(tracks.size()) + "\r\n";
  for (size_t i = 0; i < tracks.size(); ++i) {
    const QByteArray n = QByteArray::number(i + 1);
    out += "File" + n + "=" + framework::ToHostPath(tracks[i].path) + "\r\n";
    out += "Title" + n + "=" + OneLine(tracks[i].title) + "\r\n";
    out += "Length" + n + "=" + QByteArray::number(tracks[i].seconds) + "\r\n";
  }
  return out;
}

QByteArray FormatM3u(const std::vector<Track>& tracks) {
  QByteArray out = "#EXTM3U\r\n";
  for (const Track& track : tracks) {
    out += "#EXTINF:" + QByteArray::number(track.seconds) + "," + OneLine(track.performer) + " - " +
           OneLine(track.title) + "\r\n";
    out += framework::ToHostPath(track.path) + "\r\n";
  }
  return out;
}

}  // namespace

WriteResult WritePlaylist(const QString& path, const std::vector<Track>& tracks) {
  for (const Track& track : tracks) {
    if (HoldsLineBreak(track.path)) return {WriteResult::Error::LineBreakInPath, track.path};
  }
  const bool pls = path.endsWith(u".pls", Qt::CaseInsensitive);
  QByteArray text = pls ? FormatPls(tracks) : FormatM3u(tracks);
  // A path that is not UTF-8 is written as its bytes; without the mark the whole file would
  // then read as Windows-1252, that path and every other name beyond ASCII no longer found.
  if (!platform::text::IsValidUtf8(std::string_view(text.constData(), text.size()))) {
    text.prepend("\xEF\xBB\xBF");
  }
  const bool written = platform::files::WriteFileAtomically(
      framework::ToHostPath(path).toStdString(),
      std::span(reinterpret_cast<const uint8_t*>(text.constData()),
                static_cast<size_t>(text.size())));
  if (!written) return {WriteResult::Error::CannotWrite, path};
  return {};
}

}  // namespace playlist
