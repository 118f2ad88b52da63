#include "imprina_command_line.h"

namespace imprina {

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine c;
  if (arguments.isEmpty() || arguments.front().isEmpty()) return c;
  c.image = arguments.value(0);
  QString drive = arguments.value(1).toUpper();
  if (drive.endsWith(QLatin1Char(':'))) drive.chop(1);
  c.drive = drive;
  c.burn = arguments.value(2).toUpper() == QStringLiteral("-B");
  c.exitAfterRun = arguments.value(3).toUpper() == QStringLiteral("-X");
  return c;
}

}  // namespace imprina
