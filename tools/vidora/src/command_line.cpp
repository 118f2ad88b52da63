/*
 * Turns the argument list into one CommandLine in a single pass: an optional mode word, then
 * paths, then options. The first refusal fills error and ends the pass, so the other fields then
 * hold only what was read before it and error has to be looked at first.
 */
#include "command_line.h"

namespace vidora {
namespace {

bool IsOption(const QString& argument) { return argument.startsWith(QLatin1Char('-')); }

}  // namespace

CommandLine CommandLine::Parse(const QStringList& arguments) {
  CommandLine line;
  qsizetype next = 0;
  // A first word without a dash has to be a mode, so paths can only follow a mode word: "clip.avi"
  // alone is refused, "DVD clip.avi" gives one path.
  if (!arguments.isEmpty() && !IsOption(arguments.first())) {
    const auto mode = ParseMode(arguments.first());
    if (!mode) {
      line.error = QStringLiteral("Unknown mode: %1").arg(arguments.first());
      return line;
    }
    line.mode = *mode;
    next = 1;
  }
  for (; next < arguments.size(); ++next) {
    const QString& argument = arguments[next];
    if (argument.compare(QStringLiteral("-B"), Qt::CaseInsensitive) == 0) {
      line.burnAtOnce = true;
    } else if (argument.compare(QStringLiteral("-X"), Qt::CaseInsensitive) == 0) {
      line.exitAfterJob = true;
    } else if (IsOption(argument)) {
      line.error = QStringLiteral("Unknown option: %1").arg(argument);
      return line;
    } else if (line.burnAtOnce || line.exitAfterJob) {
      // Paths come before the options: a path after them is a mistyped line.
      line.error = QStringLiteral("A path after the options: %1").arg(argument);
      return line;
    } else {
      line.paths << argument;
    }
  }
  // Checked after the loop because the two options may come in either order: "-X -B" is accepted.
  if (line.exitAfterJob && !line.burnAtOnce) line.error = QStringLiteral("-X needs -B");
  return line;
}

QString UsageText() {
  return QStringLiteral(
      "Usage: vidora [DVD|AVCHD|MP3] [PATH...] [-B [-X]]\n"
      "  DVD     a DVD-Video disc (the default), AVCHD a BDMV/AVCHD disc, MP3 an MP3 disc\n"
      "  PATH    files and folders added to the compilation's root\n"
      "  -B      burn at once; in DVD mode the videos are converted with the saved standard\n"
      "  -X      close after the burn; the exit code is 0 when every copy was burned, else 1");
}

}  // namespace vidora
