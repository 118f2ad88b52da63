#pragma once
// The cue sheet of a BIN image completed with the disc's CD-Text: the disc's TITLE and
// PERFORMER before the first FILE line, where a reader takes them for the disc, and each audio
// track's TITLE and PERFORMER inside its TRACK, before its INDEX lines. The engine writes the
// sheet without texts; the completion changes nothing else but the indentation of the track
// lines it matched.
#include <QString>
#include <QStringList>
#include <vector>

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace snapora {

struct TrackText {
  int number = 0;
  QString title, performer;
};

struct CueTexts {
  QString title, performer;
  std::vector<TrackText> tracks;
  bool Empty() const;
};

// A value as a cue sheet holds it: between double quotes. Cue readers know no escape and end
// a value at the next double quote, so each one inside the value becomes two apostrophes, and
// a line break or other control character a blank.
QString QuotedValue(const QString& value);

// The lines with the texts added. A track's lines are found by "TRACK nn AUDIO" with the
// number in two digits; a data track gets no texts.
QStringList CompleteCueSheet(QStringList lines, const CueTexts& texts);

// The disc's CD-Text for the tracks of its first session, through the component (device
// selector 0: the burn device). A disc without CD-Text gives empty texts.
CueTexts ReadCueTexts(framework::sdk::TYarrowkinSDK& sdk);

// Reads the sheet, completes it and writes it back over itself in the encoding and with the
// line ends it had. False, with the reason in `error`, when it cannot be read or written.
bool CompleteCueFile(const QString& path, const CueTexts& texts, QString& error);

}  // namespace snapora
