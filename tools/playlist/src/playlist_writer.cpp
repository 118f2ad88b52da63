// Writing playlists: PLS or extended M3U, one CR LF after every line.
#include "framework/host_paths.h"
#include "platform/files.h"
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
  const QByteArray text = pls ? FormatPls(tracks) : FormatM3u(tracks);
  const bool written = platform::files::WriteFileAtomically(
      framework::ToHostPath(path).toStdString(),
      std::span(reinterpret_cast<const uint8_t*>(text.constData()),
                static_cast<size_t>(text.size())));
  if (!written) return {WriteResult::Error::CannotWrite, path};
  return {};
}

}  // namespace playlist
