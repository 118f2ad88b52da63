// tunora: burns audio CDs with CD-Text from audio files, playlists and cue sheets.
#include "command_line.h"
#include "tunora_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  const auto first = tunora::CommandLine::Parse(framework::HostArguments(argc, argv));
  framework::ChoosePlatform(first.exitAfterRun);
  return window::StartTool(argc, argv, "tunora", [&argc, argv](framework::ToolContext& context) {
    const auto line = tunora::CommandLine::Parse(framework::HostArguments(argc, argv));
    tunora::TunoraWindow window(context, line);
    window.show();
    const int code = QApplication::exec();
    if (window.CommandLineFailed()) return 1;
    if (!line.exitAfterRun) return code;
    // A run ended by a signal says so (128 plus its number), whatever it had burned by then.
    if (code != 0) return code;
    // A run that never burned (no recorder, nothing to burn) is no success either.
    return window.Road().GoodCopies() > 0 && window.ExitCode() == 0 ? code : 1;
  });
}
