// blankora: erases a rewritable disc, quickly or whole.
#include <QApplication>

#include "blankora_window.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("blankora"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-blankora"));
  framework::ToolContext context(QStringLiteral("blankora"));
  window::ApplyTheme(context);
  blankora::BlankoraWindow window(context);
  window.show();
  return application.exec();
}
