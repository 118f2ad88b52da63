// imagent: makes ISO 9660, UDF, bridge and bootable image files from a compilation.
#include <QApplication>

#include "command_line.h"
#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "main_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  framework::ChoosePlatform(
      imagent::CommandLine::Parse(framework::HostArguments(argc, argv)).exitAfterJob);
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("imagent"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-imagent"));
  framework::ToolContext context(QStringLiteral("imagent"));
  window::ApplyTheme(context);
  imagent::ImagentWindow window(context,
                                imagent::CommandLine::Parse(framework::HostArguments(argc, argv)));
  window.show();
  const int code = application.exec();
  return window.ExitCode() != 0 ? window.ExitCode() : code;
}
