#pragma once
// The image extraction tool's command line, one argument after another:
//
//   extrava [IMAGE [FOLDER [-X]]]
//
// IMAGE is opened; with FOLDER every entry of the image's root is extracted into it (the folder
// is made when missing); "-X", in the third place only and in any case, closes the tool after
// that extraction with its result as the exit code.
#include <QString>
#include <QStringList>

namespace extrava {

struct CommandLine {
  QString image;
  QString folder;
  bool exitAfterRun = false;

  // `arguments` without the program's own name.
  static CommandLine Parse(const QStringList& arguments);
};

}  // namespace extrava
