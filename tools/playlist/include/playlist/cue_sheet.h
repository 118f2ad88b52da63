#pragma once
// Cue sheets, read for the audio files they name and their CD-Text: the album's texts and
// catalogue number, and for each FILE its tracks with their indexes, texts and ISRCs.
//
// A line is a keyword and its values. Keywords are whole words in any case ("title" is TITLE,
// "SUBTITLE" is no TITLE); a value is a word, or a text in double quotes that may hold blanks
// (a quoted value runs to its closing quote, else to the end of the line). An unquoted TITLE,
// PERFORMER or SONGWRITER runs to the end of the line, and an unquoted FILE name up to its type,
// the last word. Unknown keywords are passed over, and so are REM lines except the album's
// "REM key value". Texts before the first FILE belong to
// the album; texts after a FILE and before its first TRACK to that file; texts after a TRACK to
// that track. Each file also carries the last TITLE and PERFORMER of its block, at any level:
// the audio CD tool makes one track of each FILE, played whole.
//
// A FILE names a path relative to the cue sheet's folder (or an absolute one); a file that is
// not an existing regular file is left out with its whole block. The sheet is outside input:
// its size, its files and its tracks are bounded. Its text is decoded as the playlists' is.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "playlist/playlist_files.h"

namespace playlist {

// Far above any cue sheet; a larger file is not read.
inline constexpr int64_t kMaxCueBytes = int64_t{4} << 20;
// A disc holds at most 99 tracks; files and tracks beyond these many are not read.
inline constexpr int kMaxCueFiles = 999;
inline constexpr int kMaxCueTracks = 999;

struct CueTexts {
  QString title;
  QString performer;
  QString songWriter;
};

struct CueIndex {
  int number = 0;
  int64_t frames = 0;  // MM:SS:FF from the file's start, at 75 frames a second
};

struct CueTrack {
  int number = 0;
  QString type;  // "AUDIO", "MODE1/2352", ... as written
  CueTexts texts;
  QString isrc;  // as written
  std::vector<CueIndex> indexes;
};

struct CueFile {
  QString path;       // host path of an existing regular file
  QString type;       // "WAVE", "MP3", "BINARY", ... as written; may be empty
  CueTexts texts;     // the file's own, before its first TRACK
  QString lastTitle;  // the block's last TITLE, at any level; empty when it has none
  QString lastPerformer;
  std::vector<CueTrack> tracks;
};

struct CueSheet {
  CueTexts album;
  QString catalog;  // as written
  std::vector<std::pair<QString, QString>>
      remarks;  // "REM key value" of the album, key upper-cased
  std::vector<CueFile> files;
};

// Parses the text of a cue sheet whose FILE paths are relative to `folder` (a host path).
CueSheet ParseCueSheet(const QString& text, const QString& folder);

struct CueReadResult {
  ReadResult::Error error = ReadResult::Error::None;
  CueSheet sheet;
};

// Reads the cue sheet at `path` (a host path).
CueReadResult ReadCueSheet(const QString& path);

}  // namespace playlist
