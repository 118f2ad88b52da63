// vidora: makes MP3 discs, DVD-Video discs and BDMV/AVCHD discs from a compilation.
#include <QApplication>

#include "command_line.h"
#include "framework/desktop.h"
#include "framework/host_paths.h"
#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "vidora_window.h"
#include "window/tool_window.h"

int main(int argc, char** argv) {
  // Read once before the application object, which needs to know whether to open a screen,
  // and once after it has taken its own options out of the arguments. A refused line needs
  // none.
  const auto first = vidora::CommandLine::Parse(framework::HostArguments(argc, argv));
  framework::ChoosePlatform(first.exitAfterJob || !first.error.isEmpty());
  QApplication application(argc, argv);
  const auto line = vidora::CommandLine::Parse(framework::HostArguments(argc, argv));
  if (!line.error.isEmpty()) {
    // Refused as the other tools refuse a line: its reason and the usage, and a failed run.
    framework::PrintToolError(line.error + QLatin1Char('\n') + vidora::UsageText());
    return 1;
  }
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("vidora"));
  // Each mode has its desktop entry: the default mode the tool's own, the others beside it.
  const QString entry = line.mode == vidora::Mode::Dvd ? QStringLiteral("quillmere-vidora")
                                                       : QStringLiteral("quillmere-vidora-") +
                                                             vidora::ModeWord(line.mode).toLower();
  QApplication::setDesktopFileName(entry);
  framework::ToolContext context(QStringLiteral("vidora"), framework::MakeSessionDesktop(entry));
  window::ApplyTheme(context);
  vidora::VidoraWindow window(context, line);
  window.show();
  const int code = application.exec();
  if (!line.exitAfterJob) return code;
  // A run ended by a signal says so (128 plus its number), whatever it had burned by then.
  if (code != 0) return code;
  // A run that never burned (no recorder, nothing added) is no success either.
  return window.Road().GoodCopies() > 0 && window.ExitCode() == 0 ? code : 1;
}
