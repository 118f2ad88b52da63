#pragma once
// The files the image recorder writes for a name chosen in the burn dialog's save dialog.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace dialogs {

// Audio, video CD, super video CD and mixed-mode projects make a BIN image with its cue sheet;
// every other kind an ISO image.
bool WritesBinCue(int32_t projectType);

struct ImageTarget {
  QString image;      // the file handed to the image recorder
  QStringList files;  // every file it writes: the image, and the cue sheet beside a BIN
};

// The chosen name without its extension (a dot of a folder or a leading dot is none), followed
// by ".bin" and ".cue", or ".iso".
ImageTarget ImageTargetFor(const QString& chosen, bool binCue);

}  // namespace dialogs
