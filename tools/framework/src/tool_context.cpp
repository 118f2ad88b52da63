/*
 * Gathers what a tool needs at run time: its settings, its desktop, the language and the files
 * that lie with the program. The constructor settles the program folder, where the language search
 * and the later lookups start; those lookups return an empty string when the file isn't there or
 * can't be used.
 */
#include "framework/tool_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "framework/language.h"

namespace framework {
namespace {

QString ExistingFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isReadable() ? info.absoluteFilePath() : QString();
}

}  // namespace

ToolContext::ToolContext(QString application, std::unique_ptr<Desktop> desktop,
                         QString programFolder, QString settingsFile)
    : application_(std::move(application)),
      programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                             : std::move(programFolder)),
      settings_(settingsFile.isEmpty() ? SettingsPaths::File() : std::move(settingsFile)),
      desktop_(desktop ? std::move(desktop)
                       : MakeSessionDesktop(QStringLiteral("quillmere-") + application_)) {
  // This sets the language of the whole process, so texts fetched earlier would miss it. Without a
  // language file the English fallbacks are used.
  Language::SetCurrent(Language::FromFile(Language::FindFile(programFolder_)));
}

QString ToolContext::HelpFile() const {
  return ExistingFile(QDir(programFolder_).filePath(QStringLiteral("help/index.html")));
}

// A theme's name is the base name of its file, as the settings window lists the files.
QString ToolContext::ThemeFile() const {
  const QString name = settings_.Text(QString::fromLatin1(kSharedSection), QStringLiteral("Theme"));
  // Only a plain name passes: "../x" is refused for its dot and "a/b" for its slash, while "Dark"
  // leads to themes/Dark.qss.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
    return {};
  }
  return ExistingFile(QDir(programFolder_).filePath(QStringLiteral("themes/%1.qss").arg(name)));
}

QString ToolContext::SiblingProgram(const QString& name) const {
  const QFileInfo info(QDir(programFolder_).filePath(name));
  return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

}  // namespace framework
