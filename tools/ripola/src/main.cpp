// ripola: saves the tracks of an audio CD as audio files, or the whole disc as a BIN image.
#include <QApplication>

#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "ripola_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("ripola"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere-ripola"));
  framework::ToolContext context(QStringLiteral("ripola"));
  window::ApplyTheme(context);
  ripola::RipolaWindow window(context);
  window.show();
  return application.exec();
}
