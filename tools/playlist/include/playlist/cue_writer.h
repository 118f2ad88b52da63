#pragma once
// Cue sheets written: the disc's CD-Text added to the sheet the engine writes beside a BIN
// image, and the sheet of track files saved one per track.
#include <QString>
#include <QStringList>
#include <vector>

namespace playlist {

struct CueTrackText {
  int number = 0;
  QString title, performer;
};

struct DiscCueTexts {
  QString title, performer;
  std::vector<CueTrackText> tracks;
  bool Empty() const;
};

// A value as a cue sheet holds it: between double quotes. Cue readers know no escape and end
// a value at the next double quote, so each one inside the value becomes two apostrophes, and
// a line break or other control character a blank.
QString QuotedValue(const QString& value);

// The lines with the texts added: the disc's TITLE and PERFORMER before the first FILE line,
// where a reader takes them for the disc, and each audio track's TITLE and PERFORMER inside its
// TRACK, before its INDEX lines. A track's lines are found by "TRACK nn AUDIO" with the number
// in two digits; a data track gets no texts. Nothing else changes but the indentation of the
// track lines matched.
QStringList CompleteCueSheet(QStringList lines, const DiscCueTexts& texts);

// Reads the sheet, completes it and writes it back over itself in the encoding and with the
// line ends it had. False, with the reason in `error`, when it cannot be read or written.
bool CompleteCueFile(const QString& path, const DiscCueTexts& texts, QString& error);

// Whether a FILE line can name `fileName` so that cue readers read that very name back: they
// know no escape, so a name that holds a double quote or a control character cannot be named.
bool CueCanNameFile(const QString& fileName);

// One saved track: its file's name beside the sheet (one CueCanNameFile accepts) and the sheet's
// file type ("WAVE", "MP3", "FLAC", ...).
struct CueTrackFile {
  int number = 0;
  QString fileName, fileType, title, performer;
};

// The sheet of tracks saved one to a file: the disc's texts, then for each file its FILE, a
// TRACK numbered as on the disc with its texts, and INDEX 01 at the file's start. The tracks
// stand in the disc's order, whichever order they were saved in. Each FILE names its file as
// it is; the texts are quoted as QuotedValue quotes them.
QStringList TrackFilesCueSheet(const QString& title, const QString& performer,
                               std::vector<CueTrackFile> tracks);

// Writes `lines` as a UTF-8 sheet with CRLF line ends, replacing the file whole or not at all.
bool WriteCueFile(const QString& path, const QStringList& lines, QString& error);

}  // namespace playlist
