#pragma once
// The image tool's command line: a type, what to put into the compilation, the image to make at
// once and "-X" to close after it:
//
//   imagent [ISO|UDF|BOOT|... [SOURCE [IMAGE [-X]]]]
//
// SOURCE is a folder (added as one entry), "FOLDER/*" (its entries), a compilation file
// (".vxfl"), "templist.tmp" (the paths listed in that file of the settings folder) or a file.
// A shell that expands an unquoted "FOLDER/*" hands over the folder's entries as separate
// arguments, so that one of them would become the image and be overwritten: more than four
// arguments, or a fourth that is not "-X", are refused.
#include <QString>
#include <QStringList>

namespace imagent {

struct CommandLine {
  QString compilationType = QStringLiteral("DATA");  // upper case
  QString path;                                      // SOURCE
  QString target;                                    // IMAGE
  bool exitAfterJob = false;                         // "-X"
  QString error;                                     // not empty: refused

  static CommandLine Parse(const QStringList& arguments);

  bool BootMode() const { return compilationType == QStringLiteral("BOOT"); }
};

// What SOURCE names.
enum class SourceKind { FolderEntries, TempList, Folder, CompilationFile, File };
SourceKind KindOfSource(const QString& path);

// The paths that SOURCE hands to the adding: the entries of "FOLDER/*" in name order, the
// lines of the temporary list (which is deleted afterwards), the folder itself or the file.
// Empty for a compilation file.
QStringList SourcePaths(const QString& path, const QString& settingsFolder);

// True when `target` is `source` or lies inside it: making the image would destroy a file that
// goes into it.
bool TargetWithin(const QString& target, const QString& source);

// The usage text printed with a refusal.
QString UsageText();

}  // namespace imagent
