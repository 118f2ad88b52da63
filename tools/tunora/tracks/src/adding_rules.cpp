/*
 * Decides which files may become tracks and turns a probed file into a Track; the probe asks
 * IsAudioFile() first, and the adding window then calls TrackOf() for an added file or
 * RefusalLine() for a refused one.
 */
#include "tunora/adding_rules.h"

#include <QFileInfo>
#include <algorithm>

namespace tunora {
namespace {

// The containers the engine's audio decoder takes, by extension.
constexpr const char* kAudioExtensions[] = {"ape",  "wav", "wave", "mp3", "m4a",
                                            "flac", "wma", "ogg",  "ac3", "aac"};

}  // namespace

bool IsAudioFile(const QString& path) {
  const QFileInfo info(path);
  // A folder named like a track, such as live.mp3, stops here; its suffix alone would let it
  // through.
  if (!info.isFile()) return false;
  const QString suffix = info.suffix();
  return std::any_of(std::begin(kAudioExtensions), std::end(kAudioExtensions),
                     [&](const char* extension) {
                       return suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
                     });
}

Track TrackOf(const QString& path, const TrackProbe& probe, const AddingOptions& options) {
  Track track;
  const QFileInfo info(path);
  track.name = info.fileName();
  track.sourcePath = path;
  track.burnPath = path;
  track.seconds = probe.seconds;
  track.performer = probe.tags.performer;
  track.title = probe.tags.title;
  // The file name steps in only when both tags are blank: with a performer but no title, the title
  // stays empty.
  if (options.fileNameAsTitle && track.title.trimmed().isEmpty() &&
      track.performer.trimmed().isEmpty()) {
    track.title = info.completeBaseName();
  }
  track.pause = std::max(options.pause, 0);
  return track;
}

QString RefusalLine(int error, const QString& cannotAdd, const QString& path) {
  return QStringLiteral("(Error %1) ").arg(error) + cannotAdd + QLatin1Char(' ') + path;
}

}  // namespace tunora
