/*
 * Derives the names of cue sheets and bin images from a chosen path, and picks out the paths that
 * already exist on disk.
 */
#include "recorder/image_files.h"

#include <QFileInfo>

namespace recorder {

QString CueSheetBeside(const QString& imagePath) {
  const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = imagePath.lastIndexOf(QLatin1Char('/'));
  // A dot before the last slash belongs to a folder: "/a.b/disc" gives "/a.b/disc.cue", while
  // "/a/disc.iso" gives "/a/disc.cue".
  if (dot < 0 || dot < slash) return imagePath + QStringLiteral(".cue");
  return imagePath.left(dot) + QStringLiteral(".cue");
}

QString BinImagePath(const QString& chosen) {
  // "disc.BIN" is kept; "disc.img" becomes "disc.img.bin".
  if (QFileInfo(chosen).suffix().compare(QStringLiteral("bin"), Qt::CaseInsensitive) == 0)
    return chosen;
  return chosen + QStringLiteral(".bin");
}

QStringList ExistingFiles(const QStringList& paths) {
  QStringList existing;
  for (const QString& path : paths) {
    if (!path.isEmpty() && QFileInfo::exists(path)) existing << path;
  }
  return existing;
}

}  // namespace recorder
