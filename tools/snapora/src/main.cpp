// snapora: reads a disc into an ISO image, or into a BIN image with a cue sheet.
#include <QApplication>

#include "command_line.h"
#include "framework/host_paths.h"
#include "framework/tool_context.h"
#include "snapora_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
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
