// Writes the English language-file template: the texts of every window of every program, as
// their tables give them, in the language-file format.
//
//   quillmere_language_template OUTPUT
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

#include "framework/desktop.h"
#include "framework/language.h"
#include "program_windows.h"

int main(int argc, char** argv) {
  // An empty program folder holds no language file, so every table keeps its English; the
  // settings, the tools' temporary folders below them and the runtime folder are scratch ones
  // that nobody else sees.
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    std::fprintf(stderr, "quillmere_language_template: no temporary folder\n");
    return 1;
  }
  qputenv("APPDATA", QFile::encodeName(scratch.path()));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.path()));
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: quillmere_language_template OUTPUT\n");
    return 1;
  }
  framework::TextCatalog catalog;
  for (const auto& program : languages::Programs()) {
    framework::ToolContext context(program.program, std::make_unique<framework::RecordingDesktop>(),
                                   scratch.path(),
                                   scratch.filePath(program.program + QStringLiteral(".ini")));
    const auto windows = program.make(context);
  }
  const QString output = arguments.at(1);
  QDir().mkpath(QFileInfo(output).absolutePath());
  QSaveFile file(output);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(framework::LanguageTemplate({&catalog.Texts()})) < 0 || !file.commit()) {
    std::fprintf(stderr, "quillmere_language_template: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
