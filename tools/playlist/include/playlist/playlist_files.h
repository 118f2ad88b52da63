#pragma once
// Playlist files, as the media disc tool and the audio CD tool read them and the audio CD tool
// writes them: PLS, M3U and extended M3U, and M3U8.
//
// Reading turns a playlist into the regular files it names, in playlist order. Every entry is
// a path, absolute or relative to the playlist's own folder (never to the current folder), or
// a local "file:" URL; other URLs, folders, missing files and anything but a regular file are
// skipped. A playlist is outside input: its size and the number of entries taken are bounded,
// and "NumberOfEntries" of a PLS only limits what is read, it never sizes anything.
//
// Text is decoded by its byte-order mark (UTF-8, UTF-16 LE or BE); without one an M3U8 is
// UTF-8 and any other playlist is UTF-8 when it is valid UTF-8, else Windows-1252. Bytes of a
// UTF-8 playlist that are no valid UTF-8 reach the path as they are, as host paths keep them.
//
// Writing gives PLS for a name ending in ".pls" (case ignored) and extended M3U for any other,
// in UTF-8 without a byte-order mark (but for a file that names a path which is not UTF-8: it
// starts with the mark, which keeps it UTF-8 for the reader) and with CR LF line ends, through
// a temporary file and a rename, so that a failed save leaves the old file whole.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace playlist {

enum class Format { Pls, M3u, M3u8 };

// The playlist format of a file by its extension, case ignored; nothing for any other file.
std::optional<Format> FormatOf(const QString& path);

// Far above any playlist of music or video; a larger file is not read.
inline constexpr int64_t kMaxFileBytes = int64_t{64} << 20;
// Entries beyond this many are not read, whatever the file claims.
inline constexpr int kMaxEntries = 100'000;

struct Entry {
  QString path;  // host path (framework::FromHostPath) of an existing regular file
  // From "Title" + i of a PLS, or from the "#EXTINF:" line before the entry in an M3U
  // ("performer - title", split at the first " - "); empty where the playlist gives none, and
  // then no text of the entry's: a track keeps what its tags say.
  QString title;
  QString performer;
};

struct ReadResult {
  enum class Error { None, Missing, CannotRead, TooLarge };
  Error error = Error::None;
  std::vector<Entry> entries;
  bool truncated = false;  // the playlist holds more than kMaxEntries entries
};

// Reads the playlist at `path` (a host path). A file without a playlist extension is read
// as an M3U.
ReadResult ReadPlaylist(const QString& path);

struct Track {
  QString path;  // written as it is given
  QString title;
  QString performer;
  int64_t seconds = 0;
};

struct WriteResult {
  enum class Error {
    None,
    LineBreakInPath,  // a path that holds a line break cannot be written (detail: the path)
    CannotWrite,
  };
  Error error = Error::None;
  QString detail;
  bool Ok() const { return error == Error::None; }
};

// Writes `tracks` to `path`, replacing the file. Line breaks in titles and performers become
// blanks; a path with one refuses the whole save, since it would read back as other entries.
WriteResult WritePlaylist(const QString& path, const std::vector<Track>& tracks);

}  // namespace playlist
