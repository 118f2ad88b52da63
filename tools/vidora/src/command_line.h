#pragma once
// The media tool's command line: the mode, what to put into the compilation, and whether to
// burn at once and close afterwards:
//
//   vidora [DVD|AVCHD|MP3] [PATH...] [-B [-X]]
//
// The first argument, unless it is an option, is the mode (any letter case); without one the
// mode is DVD. A first word that is no mode is refused with the usage and exit code 1, as are
// an unknown option and "-X" without "-B".
#include <QString>
#include <QStringList>

#include "media_mode.h"

namespace vidora {

struct CommandLine {
  Mode mode = Mode::Dvd;
  QStringList paths;          // added to the compilation's root, in order
  bool burnAtOnce = false;    // "-B"
  bool exitAfterJob = false;  // "-X": close after the run, 0 only when every copy was burned
  QString error;              // not empty: refused

  static CommandLine Parse(const QStringList& arguments);
};

// The usage text printed with a refusal.
QString UsageText();

}  // namespace vidora
