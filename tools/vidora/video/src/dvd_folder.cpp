#include <QDir>
#include <QFileInfo>

#include "framework/tool_context.h"
#include "vidora/dvd_conversion.h"

namespace vidora {
namespace {

// Removes the files of `folder` that match `filter` ("*" every file); sub-folders stay.
bool RemoveFiles(const QString& folder, const QString& filter) {
  bool removed = true;
  const QDir dir(folder);
  for (const QFileInfo& file :
       dir.entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::System)) {
    removed = QFile::remove(file.filePath()) && removed;
  }
  return removed;
}

}  // namespace

QString DvdFolder(const framework::ToolContext& context) {
  return context.TempFolder() + QStringLiteral("DVDVIDEO/");
}

bool EmptyDvdFolder(const QString& folder) {
  bool emptied = true;
  // dvdauthor writes VIDEO_TS and an empty AUDIO_TS beside it.
  for (const QString& name : {QStringLiteral("VIDEO_TS"), QStringLiteral("AUDIO_TS")}) {
    const QString sub = QDir(folder).filePath(name);
    if (!QFileInfo(sub).isDir()) continue;
    emptied = RemoveFiles(sub, QStringLiteral("*")) && emptied;
    emptied = QDir(folder).rmdir(name) && emptied;
  }
  return RemoveFiles(folder, QStringLiteral("*")) && emptied;
}

void RemoveConvertedFiles(const QString& folder) { RemoveFiles(folder, QStringLiteral("*.mpg")); }

}  // namespace vidora
