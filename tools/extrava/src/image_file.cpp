/*
 * Finds the file whose sectors stand behind an opened path, and leads from an image back to the
 * cue sheet that names its tracks. A cue sheet goes through the digest code first and is scanned
 * by hand only to name a file that is missing. Nothing is kept between calls, so each one looks at
 * the disk again.
 */
#include "image_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "discbrowser/file_digest.h"
#include "playlist/cue_sheet.h"

namespace extrava {
namespace {

bool IsCueSheet(const QString& path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("cue"), Qt::CaseInsensitive) == 0;
}

// `path` with its last extension replaced by `extension` (without the dot).
QString WithExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  // Only the last extension goes: "disc.v1.cue" with "bin" gives "disc.v1.bin".
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return info.dir().filePath(base + QLatin1Char('.') + extension);
}

}  // namespace

ImageBehind ImageFileOf(const QString& path) {
  // Any other path counts as found without a look at the disk.
  if (!IsCueSheet(path)) return {path, true};
  // The file whose sectors the sheet's first FILE line names, as the checksum takes it.
  const QString behind = discbrowser::DigestedFile(path);
  if (!behind.isEmpty() && QFileInfo(behind).isFile()) return {behind, true};
  // The reader leaves a missing file out: the message names the one the sheet names.
  QFile sheet(path);
  // A missing sheet has size 0 and passes the limit, but then fails to open and ends at the ".bin"
  // fallback, as an oversized one does.
  if (sheet.size() <= playlist::kMaxCueBytes && sheet.open(QIODevice::ReadOnly)) {
    for (const QByteArray& raw : sheet.readAll().split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (!line.startsWith(QStringLiteral("FILE "), Qt::CaseInsensitive)) continue;
      const QString rest = line.mid(5).trimmed();
      // `FILE "My Disc.bin" BINARY` gives My Disc.bin, spaces kept; without quotes the name ends
      // at the first space.
      const QString named = rest.startsWith(QLatin1Char('"'))
                                ? rest.mid(1).section(QLatin1Char('"'), 0, 0)
                                : rest.section(QLatin1Char(' '), 0, 0);
      // A relative name counts from the sheet's folder, an absolute one stays as it is. An empty
      // name moves on to the next FILE line.
      if (!named.isEmpty()) return {QFileInfo(path).dir().filePath(named), false};
    }
  }
  return {WithExtension(path, QStringLiteral("bin")), false};
}

QString CueSheetBeside(const QString& imagePath) {
  const QFileInfo info(imagePath);
  const QString wanted = info.completeBaseName() + QStringLiteral(".cue");
  const QString exact = info.dir().filePath(wanted);
  if (QFileInfo(exact).isFile()) return exact;
  // Reached where the file system tells case apart, as with "Disc.CUE" beside "Disc.bin"; the
  // first match in the listing wins.
  const auto names = info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    if (name.compare(wanted, Qt::CaseInsensitive) == 0) return info.dir().filePath(name);
  }
  return {};
}

std::map<int, QString> TrackTitles(const QString& imagePath) {
  std::map<int, QString> titles;
  const QString cue = CueSheetBeside(imagePath);
  if (cue.isEmpty()) return titles;
  const auto read = playlist::ReadCueSheet(cue);
  for (const auto& file : read.sheet.files) {
    for (const auto& track : file.tracks) {
      // emplace keeps the first title if a track number repeats. Untitled tracks get no entry.
      if (!track.texts.title.isEmpty()) titles.emplace(track.number, track.texts.title);
    }
  }
  return titles;
}

QString TrackFileName(int number, const QString& title) {
  if (!title.isEmpty()) return title + QStringLiteral(".wav");
  return QStringLiteral("Track %1.wav").arg(number, 2, 10, QLatin1Char('0'));
}

}  // namespace extrava
