// salvara: copies every readable file off the sessions of a disc and names those with holes.
#include <QApplication>

#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "salvara_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("salvara"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-salvara"));
  framework::ToolContext context(QStringLiteral("salvara"));
  window::ApplyTheme(context);
  salvara::SalvaraWindow window(context);
  window.show();
  return application.exec();
}
