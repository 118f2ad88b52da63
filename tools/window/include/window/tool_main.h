#pragma once
// The start of a tool: the application, the quit on a termination signal, the program's names,
// its context in the theme the settings name, and its window until it closes.
#include <QApplication>
#include <QString>

#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace window {

// Starts the tool `name` (the program's name, and its desktop entry "quillmere-<name>") and
// hands its context to `run`, which makes the window and gives the exit code. `argc` is the
// application's, which takes its own options out of the arguments.
template <class Run>
int StartTool(int& argc, char** argv, const char* name, const Run& run) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  const QString tool = QString::fromLatin1(name);
  QApplication::setApplicationName(tool);
  QApplication::setDesktopFileName(QStringLiteral("quillmere-") + tool);
  framework::ToolContext context(tool);
  ApplyTheme(context);
  return run(context);
}

// A tool without a command line of its own: its window of class `Window` over the context.
template <class Window>
int RunTool(int argc, char** argv, const char* name) {
  return StartTool(argc, argv, name, [](framework::ToolContext& context) {
    Window window(context);
    window.show();
    return QApplication::exec();
  });
}

// A tool whose window takes its command line (`Line::Parse`), which may ask for a run without
// a person (`unattended`): the exit code is the window's when it has one, else the
// application's.
template <class Window, class Line>
int RunToolWithLine(int argc, char** argv, const char* name, bool Line::*unattended) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments.
  framework::ChoosePlatform(Line::Parse(framework::HostArguments(argc, argv)).*unattended);
  return StartTool(argc, argv, name, [&argc, argv](framework::ToolContext& context) {
    Window window(context, Line::Parse(framework::HostArguments(argc, argv)));
    window.show();
    const int code = QApplication::exec();
    return window.ExitCode() != 0 ? window.ExitCode() : code;
  });
}

}  // namespace window
