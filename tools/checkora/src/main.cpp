// checkora: reads every file of a disc to its end and lists those that cannot be read.
#include <QApplication>

#include "checkora_window.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("checkora"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-checkora"));
  framework::ToolContext context(QStringLiteral("checkora"));
  window::ApplyTheme(context);
  checkora::CheckoraWindow window(context);
  window.show();
  return application.exec();
}
