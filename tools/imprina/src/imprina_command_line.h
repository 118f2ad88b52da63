#pragma once
// The image burning tool's command line, one argument after another:
//
//   imprina [IMAGE [DRIVE [-B [-X]]]]
//
// IMAGE is taken as the image to burn, DRIVE is the recorder's letter ("E" or "E:"), "-B"
// burns at once and "-X" closes the tool after the last copy with the run's result as its
// exit code (0 when every copy was burned, else 1).
#include <QString>
#include <QStringList>

namespace imprina {

struct CommandLine {
  QString image;
  QString drive;  // the letter, upper case; empty: the saved recorder
  bool burn = false;
  bool exitAfterRun = false;

  static CommandLine Parse(const QStringList& arguments);
};

}  // namespace imprina
