// snapora: reads a disc into an ISO image, or into a BIN image with a cue sheet.
#include <QApplication>

#include "command_line.h"
#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "snapora_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  framework::ChoosePlatform(
      snapora::CommandLine::Parse(framework::HostArguments(argc, argv)).exitAfterJob);
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("snapora"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-snapora"));
  framework::ToolContext context(QStringLiteral("snapora"));
  window::ApplyTheme(context);
  snapora::SnaporaWindow window(context,
                                snapora::CommandLine::Parse(framework::HostArguments(argc, argv)));
  window.show();
  const int code = application.exec();
  return window.ExitCode() != 0 ? window.ExitCode() : code;
}
