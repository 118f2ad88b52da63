/*
 * Turns positional arguments into a CommandLine and matches a drive letter against the drive
 * list's entries.
 */
#include "command_line.h"

namespace snapora {

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  if (!arguments.isEmpty()) line.drive = arguments.value(0);
  // QStringList::value gives an empty string past the end, so missing arguments need no check.
  line.image = arguments.value(1);
  line.exitAfterJob = arguments.value(2).toUpper() == QStringLiteral("-X");
  return line;
}

int DriveSlotOf(const QStringList& entries, const QString& letter) {
  QString name = letter;
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  if (name.isEmpty()) return 0;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (entries[i].startsWith(name + QLatin1Char(':'))) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace snapora
