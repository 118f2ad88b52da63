// probera: tells what the disc in a drive holds and what the drive can do.
#include <QApplication>

#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "probera_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("probera"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-probera"));
  framework::ToolContext context(QStringLiteral("probera"));
  window::ApplyTheme(context);
  probera::ProberaWindow window(context);
  window.show();
  return application.exec();
}
