#pragma once
// The files a BIN/CUE image is written as. The engine writes the cue sheet beside the BIN,
// named as the BIN with its extension replaced, so a tool that asks before replacing files
// asks about both of these names, and never lets the two be one file.
#include <QString>
#include <QStringList>

namespace recorder {

// The cue sheet the engine writes beside an image: the image's name up to its last dot (a dot
// of a folder does not count) followed by ".cue".
QString CueSheetBeside(const QString& imagePath);

// The BIN a chosen save name stands for: the name as it is when it ends in ".bin" (any case),
// otherwise the name with ".bin" added, so that the cue sheet can never be the BIN itself.
QString BinImagePath(const QString& chosen);

// Those of the files that exist already, in the order given.
QStringList ExistingFiles(const QStringList& paths);

}  // namespace recorder
