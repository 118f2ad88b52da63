#pragma once
// The audio CD tool's command line, one argument after another:
//
//   tunora [PLAYLIST [DRIVE [-B]]] [-X]
//
// PLAYLIST is loaded as the compilation (a playlist or cue sheet), DRIVE is the recorder's
// letter ("E" or "E:"), "-B" burns at once and "-X", the fourth argument, closes the tool after
// the run with its result as the exit code (0 when every copy was burned, else 1).
#include "recorder/burn_command_line.h"

namespace tunora {

using CommandLine = recorder::BurnCommandLine;

}  // namespace tunora
