#pragma once
// The command line of the tools that burn what they are given at once, one argument after
// another:
//
//   TOOL [SOURCE [DRIVE [-B [-X]]]]
//
// SOURCE is what the tool burns (an image, a playlist), DRIVE the recorder's letter ("E" or
// "E:"), "-B" burns at once and "-X" closes the tool after the run with its result as the exit
// code. An empty first argument leaves the whole line unread.
#include <QString>
#include <QStringList>

namespace recorder {

struct BurnCommandLine {
  QString source;
  QString drive;  // the letter, upper case; empty: the saved recorder
  bool burn = false;
  bool exitAfterRun = false;

  static BurnCommandLine Parse(const QStringList& arguments) {
    BurnCommandLine c;
    if (arguments.isEmpty() || arguments.front().isEmpty()) return c;
    c.source = arguments.value(0);
    QString drive = arguments.value(1).toUpper();
    if (drive.endsWith(QLatin1Char(':'))) drive.chop(1);
    c.drive = drive;
    c.burn = arguments.value(2).toUpper() == QStringLiteral("-B");
    c.exitAfterRun = arguments.value(3).toUpper() == QStringLiteral("-X");
    return c;
  }
};

}  // namespace recorder
