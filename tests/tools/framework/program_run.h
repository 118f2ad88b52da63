#pragma once
// What the tests of the programs share: a built program of the suite run as a script runs it,
// and the output of another program (a reader of the discs and images, a maker of fixtures).
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace toolstest {

// A command line from UTF-8 words.
inline QStringList Args(std::initializer_list<const char*> words) {
  QStringList arguments;
  for (const char* word : words) arguments << QString::fromUtf8(word);
  return arguments;
}

// How a program's run ended: its exit code (-1 when it crashed or did not end in time) and
// what it wrote on each stream.
struct ProgramRun {
  int code = -1;
  QString out, err;
};

// The suite's program `name`: beside the tests, in bin/.
inline QString ProgramPath(const QString& name) {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name;
}

// The environment of such a run: no screen, the settings in `folder`/appdata and the simulated
// drives of `folder`/drives.
inline QProcessEnvironment ProgramEnvironment(const QString& folder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("APPDATA"), folder + QStringLiteral("/appdata"));
  environment.insert(QStringLiteral("QUILLMERE_DRIVES"), folder + QStringLiteral("/drives"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/appdata"));
  return environment;
}

// Waits for a started program's end (killed after `timeoutMs`) and collects it.
inline ProgramRun FinishProgram(QProcess& process, int timeoutMs) {
  ProgramRun run;
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished(-1);
  } else if (process.exitStatus() == QProcess::NormalExit) {
    run.code = process.exitCode();
  }
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Runs the suite's program `name` with `arguments` in the environment above.
inline ProgramRun RunProgram(const QString& name, const QStringList& arguments,
                             const QString& folder, int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(ProgramEnvironment(folder));
  process.start(ProgramPath(name), arguments);
  return FinishProgram(process, timeoutMs);
}

// What `program` prints, both streams.
inline QString Output(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

}  // namespace toolstest
