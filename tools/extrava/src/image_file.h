#pragma once
// Which file of an image the engine reads, and what its audio tracks are called. A cue sheet is
// read for the BIN file its FILE line names, whatever the case of either name; a BIN image has
// its cue sheet beside it under the same name, found ignoring case, for the tracks' titles.
#include <QString>
#include <map>

namespace extrava {

struct ImageBehind {
  // The file to read: the image itself, or the BIN file of a cue sheet.
  QString path;
  // False when a cue sheet names no BIN file that exists; `path` is then the one it names (or
  // the sheet's own name with ".bin" when it names none), for the message.
  bool found = true;
};

// The file whose sectors `path` (an ISO or BIN image, or a cue sheet) holds.
ImageBehind ImageFileOf(const QString& path);

// The cue sheet beside a BIN image: the same name with ".cue" in any case; empty when none.
QString CueSheetBeside(const QString& imagePath);

// The tracks' titles of the cue sheet beside `imagePath` by track number; empty without one.
std::map<int, QString> TrackTitles(const QString& imagePath);

// The name a track is saved under: its title, else "Track " and its number in two digits, with
// ".wav" appended. Made safe where it becomes a path.
QString TrackFileName(int number, const QString& title);

}  // namespace extrava
