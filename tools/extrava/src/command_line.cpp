/*
 * Reads the arguments by place; value() gives an empty string for one that is missing.
 */
#include "command_line.h"

namespace extrava {

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  line.image = arguments.value(0);
  line.folder = arguments.value(1);
  line.exitAfterRun = arguments.value(2).toUpper() == QStringLiteral("-X");
  return line;
}

}  // namespace extrava
