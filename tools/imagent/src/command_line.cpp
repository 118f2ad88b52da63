#include "command_line.h"

#include <dirent.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "framework/host_paths.h"
#include "framework/language.h"

namespace imagent {
namespace {

using framework::GetLangText;

constexpr int kMostArguments = 4;
const QString kExit = QStringLiteral("-X");
const QString kTempList = QStringLiteral("templist.tmp");
// A list longer than this is not a list of paths.
constexpr qint64 kMaxTempListBytes = 64 << 20;

// The absolute, clean form of a path, through links where the path exists.
QString Resolved(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  if (!canonical.isEmpty()) return canonical;
  // A target that does not exist yet: its folder may still be reached through a link.
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  if (!folder.isEmpty()) return QDir(folder).filePath(info.fileName());
  return QDir::cleanPath(info.absoluteFilePath());
}

// The entries of a folder in name order, "." and ".." left out. Names are read as bytes, since
// a name that is not UTF-8 must still reach the engine as it is.
QStringList FolderEntries(const QString& folder) {
  const QByteArray host = framework::ToHostPath(folder);
  std::vector<QByteArray> names;
  if (DIR* dir = ::opendir(host.constData())) {
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  QStringList paths;
  const QByteArray prefix = host.endsWith('/') ? host : host + '/';
  for (const QByteArray& name : names) paths << framework::FromHostPath(prefix + name);
  return paths;
}

}  // namespace

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  if (arguments.isEmpty() || arguments.first().isEmpty()) return line;
  line.compilationType = arguments.value(0).toUpper();
  line.path = arguments.value(1);
  line.target = arguments.value(2);
  const QString fourth = arguments.value(3);
  line.exitAfterJob = fourth.toUpper() == kExit;
  if (arguments.size() > kMostArguments || (!fourth.isEmpty() && !line.exitAfterJob)) {
    line.error = GetLangText(QStringLiteral("Imagent"), QStringLiteral("Surplus"),
                             QStringLiteral("Too many arguments: a folder's entries are given as "
                                            "one quoted argument, \"FOLDER/*\"."));
    // A refused line started by a script ends as a failure that the script learns of.
    line.exitAfterJob = arguments.contains(kExit, Qt::CaseInsensitive);
  }
  return line;
}

SourceKind KindOfSource(const QString& path) {
  if (path.endsWith(QLatin1Char('*'))) return SourceKind::FolderEntries;
  const QFileInfo info(path);
  if (info.fileName().compare(kTempList, Qt::CaseInsensitive) == 0) return SourceKind::TempList;
  if (info.isDir()) return SourceKind::Folder;
  if (info.suffix().compare(QStringLiteral("vxfl"), Qt::CaseInsensitive) == 0) {
    return SourceKind::CompilationFile;
  }
  return SourceKind::File;
}

QStringList SourcePaths(const QString& path, const QString& settingsFolder) {
  QStringList paths;
  switch (KindOfSource(path)) {
    case SourceKind::FolderEntries: {
      const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
      const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
      paths = FolderEntries(folder);
      break;
    }
    case SourceKind::TempList: {
      // Whatever path came with it, the list is read from its one place.
      QFile list(QDir(settingsFolder).filePath(kTempList));
      if (!list.open(QIODevice::ReadOnly) || list.size() > kMaxTempListBytes) break;
      // One host path a line, as bytes: a name need not be UTF-8.
      const QByteArray bytes = list.readAll();
      list.close();
      for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) paths << framework::FromHostPath(line);
      }
      list.remove();
      break;
    }
    case SourceKind::CompilationFile:
      break;
    case SourceKind::Folder:
    case SourceKind::File:
      paths << path;
      break;
  }
  return paths;
}

bool TargetWithin(const QString& target, const QString& source) {
  if (target.isEmpty() || source.isEmpty()) return false;
  const QString t = Resolved(target);
  const QString s = Resolved(source);
  if (t == s) return true;
  return t.startsWith(s.endsWith(QLatin1Char('/')) ? s : s + QLatin1Char('/'));
}

QString UsageText() {
  return QStringLiteral(
      "Usage: imagent [ISO|UDF|ISOUDF|BOOT [SOURCE [IMAGE [-X]]]]\n"
      "  SOURCE  a folder, \"FOLDER/*\" for its entries, a file, or a compilation (.vxfl)\n"
      "  IMAGE   the image file to make at once\n"
      "  -X      close when the image is made; the exit code is 0 on success, else 1");
}

}  // namespace imagent
