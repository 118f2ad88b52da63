// quillmere: the suite's launcher. One runs per user; starting another shows the running one.
#include <QApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "framework/process_start.h"
#include "framework/tool_context.h"
#include "framework/welcome_link.h"
#include "launcher/launcher_window.h"
#include "launcher/tool_start.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  framework::QuitOnSignals quit;
  QApplication::setApplicationName(QStringLiteral("quillmere"));
  QApplication::setDesktopFileName(QStringLiteral("quillmere"));
  QApplication::setWindowIcon(QIcon(launcher::LauncherWindow::ApplicationIconFile()));

  framework::WelcomeServer welcome;
  if (!welcome.Listen()) return 0;

  framework::ToolContext context(QStringLiteral("quillmere"));
  launcher::ProcessStarter starter;
  launcher::ToolStart start(
      context.ProgramFolder(), starter,
      launcher::FindTerminal(QProcessEnvironment::systemEnvironment(), [](const QString& name) {
        return QStandardPaths::findExecutable(name);
      }));
  launcher::LauncherWindow window(context, start, QStringLiteral(QUILLMERE_UPDATE_HOST));
  QObject::connect(&welcome, &framework::WelcomeServer::ShowRequested, &window,
                   &launcher::LauncherWindow::Reveal);
  window.show();
  return QApplication::exec();
}
