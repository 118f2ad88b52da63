// extrava: shows the files of disc images, extracts and verifies them, and checks the image.
#include "command_line.h"
#include "discbrowser/browser_tool.h"
#include "extrava_window.h"
#include "window/tool_main.h"

int main(int argc, char** argv) {
  discbrowser::ReadTimeZoneOnce();
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  const auto first = extrava::CommandLine::Parse(framework::HostArguments(argc, argv));
  framework::ChoosePlatform(first.exitAfterRun);
  return window::StartTool(argc, argv, "extrava", [&argc, argv](framework::ToolContext& context) {
    const auto line = extrava::CommandLine::Parse(framework::HostArguments(argc, argv));
    extrava::ExtravaWindow window(context, line);
    window.show();
    const int code = QApplication::exec();
    if (!line.exitAfterRun) return code;
    // A run ended by a signal says so (128 plus its number), whatever it had extracted by then.
    if (code != 0) return code;
    return window.ExitCode();
  });
}
