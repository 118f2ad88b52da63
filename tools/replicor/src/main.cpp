// replicor: copies a disc onto a blank one, directly or through an image.
#include <QApplication>

#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "replicor_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("replicor"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-replicor"));
  framework::ToolContext context(QStringLiteral("replicor"));
  window::ApplyTheme(context);
  replicor::ReplicorWindow window(context);
  window.show();
  return application.exec();
}
