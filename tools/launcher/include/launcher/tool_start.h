#pragma once
// Starting an entry: the program beside the launcher, with the entry's argument, as a process
// of its own; the console burner in a terminal of the desktop. The decisions are here, the
// process is the starter's, so that tests record what would run.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace launcher {

struct ToolEntry;

// One process to start, detached from the launcher.
struct StartRequest {
  QString program;  // full path
  QStringList arguments;
  QString workingFolder;            // empty: the launcher's own
  QProcessEnvironment environment;  // empty: the launcher's own
};

class Starter {
 public:
  virtual ~Starter() = default;
  // False when the process could not be started.
  virtual bool Start(const StartRequest& request) = 0;
};

// Starts real processes.
class ProcessStarter final : public Starter {
 public:
  bool Start(const StartRequest& request) override;
};

// A terminal program and how it is told to run a command: the command and its arguments follow
// `prefix`.
struct Terminal {
  QString program;  // full path
  QStringList prefix;
};

// The terminal to open: $TERMINAL when it names a program, then the desktop's chosen one
// (x-terminal-emulator), then the common ones. `find` turns a name into a full path, empty
// when there is no such program.
std::optional<Terminal> FindTerminal(const QProcessEnvironment& environment,
                                     const std::function<QString(const QString&)>& find);

enum class StartOutcome {
  Started,
  Missing,     // the program is not beside the launcher
  Failed,      // it is there, but did not start
  NoTerminal,  // a console program, and no terminal was found
};

class ToolStart {
 public:
  ToolStart(QString programFolder, Starter& starter, std::optional<Terminal> terminal,
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

  StartOutcome Start(const ToolEntry& entry);
  // The path of an entry's program.
  QString ProgramPath(const ToolEntry& entry) const;

 private:
  QString programFolder_;
  Starter& starter_;
  std::optional<Terminal> terminal_;
  QProcessEnvironment environment_;
};

}  // namespace launcher
