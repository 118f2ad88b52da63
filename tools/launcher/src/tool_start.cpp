#include "launcher/tool_start.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <array>

#include "launcher/tool_table.h"

namespace launcher {
namespace {

struct KnownTerminal {
  const char* name;
  std::initializer_list<const char*> prefix;
};

// How each runs a command given as separate words. $TERMINAL and the desktop's choice follow
// the common "-e" convention.
const std::array<KnownTerminal, 12> kKnownTerminals{{
    {"gnome-terminal", {"--"}},
    {"konsole", {"-e"}},
    {"xfce4-terminal", {"-x"}},
    {"mate-terminal", {"-x"}},
    {"lxterminal", {"-e"}},
    {"tilix", {"-e"}},
    {"terminator", {"-x"}},
    {"kitty", {}},
    {"alacritty", {"-e"}},
    {"foot", {}},
    {"xterm", {"-e"}},
    {"urxvt", {"-e"}},
}};

// The console burner prints how it is used, then the terminal stays open with a shell in which
// the user's own commands find it on PATH. The script is fixed; the program's path reaches it
// as an argument, never as part of its text.
constexpr const char* kConsoleScript = "\"$0\"; exec \"${SHELL:-/bin/sh}\" -i";

}  // namespace

bool ProcessStarter::Start(const StartRequest& request) {
  QProcess process;
  process.setProgram(request.program);
  process.setArguments(request.arguments);
  if (!request.workingFolder.isEmpty()) process.setWorkingDirectory(request.workingFolder);
  if (!request.environment.isEmpty()) process.setProcessEnvironment(request.environment);
  process.setStandardInputFile(QProcess::nullDevice());
  return process.startDetached();
}

std::optional<Terminal> FindTerminal(const QProcessEnvironment& environment,
                                     const std::function<QString(const QString&)>& find) {
  const QString chosen = environment.value(QStringLiteral("TERMINAL")).trimmed();
  if (!chosen.isEmpty()) {
    const QString path = find(chosen);
    if (!path.isEmpty()) return Terminal{path, {QStringLiteral("-e")}};
  }
  if (const QString path = find(QStringLiteral("x-terminal-emulator")); !path.isEmpty()) {
    return Terminal{path, {QStringLiteral("-e")}};
  }
  for (const KnownTerminal& known : kKnownTerminals) {
    const QString path = find(QString::fromLatin1(known.name));
    if (path.isEmpty()) continue;
    Terminal terminal{path, {}};
    for (const char* word : known.prefix) terminal.prefix << QString::fromLatin1(word);
    return terminal;
  }
  return std::nullopt;
}

ToolStart::ToolStart(QString programFolder, Starter& starter, std::optional<Terminal> terminal,
                     QProcessEnvironment environment)
    : programFolder_(std::move(programFolder)),
      starter_(starter),
      terminal_(std::move(terminal)),
      environment_(std::move(environment)) {}

QString ToolStart::ProgramPath(const ToolEntry& entry) const {
  return QDir(programFolder_).filePath(QString::fromLatin1(entry.program));
}

StartOutcome ToolStart::Start(const ToolEntry& entry) {
  const QString program = ProgramPath(entry);
  const QFileInfo info(program);
  if (!info.isFile()) return StartOutcome::Missing;
  if (!entry.console) {
    StartRequest request{program, {}, {}, {}};
    if (entry.argument != nullptr) request.arguments << QString::fromLatin1(entry.argument);
    return starter_.Start(request) ? StartOutcome::Started : StartOutcome::Failed;
  }
  if (!terminal_) return StartOutcome::NoTerminal;
  QProcessEnvironment environment = environment_;
  const QString path = environment.value(QStringLiteral("PATH"));
  environment.insert(QStringLiteral("PATH"),
                     path.isEmpty() ? programFolder_ : programFolder_ + QLatin1Char(':') + path);
  StartRequest request{terminal_->program, terminal_->prefix, QDir::homePath(), environment};
  request.arguments << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                    << QString::fromLatin1(kConsoleScript) << program;
  return starter_.Start(request) ? StartOutcome::Started : StartOutcome::Failed;
}

}  // namespace launcher
