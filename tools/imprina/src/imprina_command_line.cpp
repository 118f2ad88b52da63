/*
 * Parses through the recorder's own burn command line and hands on its source as image.
 */
#include "imprina_command_line.h"

#include "recorder/burn_command_line.h"

namespace imprina {

CommandLine CommandLine::Parse(const QStringList& arguments) {
  const auto line = recorder::BurnCommandLine::Parse(arguments);
  return {line.source, line.drive, line.burn, line.exitAfterRun};
}

}  // namespace imprina
