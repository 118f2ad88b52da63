// extrava: shows the files of disc images, extracts and verifies them, and checks the image.
#include <QApplication>

#include "command_line.h"
#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  const auto first = extrava::CommandLine::Parse(framework::HostArguments(argc, argv));
  framework::ChoosePlatform(first.exitAfterRun);
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("extrava"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-extrava"));
  framework::ToolContext context(QStringLiteral("extrava"));
  window::ApplyTheme(context);
  return 0;
}
