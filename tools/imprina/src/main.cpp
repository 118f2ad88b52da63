// imprina: burns an ISO, CUE/BIN, NRG, IMG or DMG image onto a disc.
#include <QApplication>

#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "imprina_command_line.h"
#include "imprina_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  framework::ChoosePlatform(
      imprina::CommandLine::Parse(framework::HostArguments(argc, argv)).exitAfterRun);
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("imprina"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-imprina"));
  framework::ToolContext context(QStringLiteral("imprina"));
  window::ApplyTheme(context);
  imprina::ImprinaWindow window(context,
                                imprina::CommandLine::Parse(framework::HostArguments(argc, argv)));
  window.show();
  const int code = application.exec();
  return window.ExitCode() != 0 ? window.ExitCode() : code;
}
