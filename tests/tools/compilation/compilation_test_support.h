#pragma once
// What the compilation tests share: a frame whose questions are answered from a script, and
// folders of host files.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

#include "compilation/compilation_frame.h"
#include "framework/tool_context.h"

#include <ostream>

// gtest prints texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace compilationtest {

using compilation::Prompts;

// Answers from queues; records every message. A question with no answer queued is a failure
// that the test sees as an empty answer.
class ScriptedPrompts : public Prompts {
 public:
  void Warn(QWidget*, const QString& text) override { warnings << text; }
  Answer Ask(QWidget*, const QString& text, bool) override {
    questions << text;
    if (answers.empty()) return Answer::Cancel;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<QString> AskName(QWidget*, const QString& caption, const QString& label,
                                 const QString& start) override {
    namePrompts << caption + QLatin1Char('|') + label + QLatin1Char('|') + start;
    if (names.empty()) return std::nullopt;
    const QString name = names.front();
    names.pop_front();
    return name;
  }
  QString OpenFile(QWidget*, const QString&, const QString& filter) override {
    openFilters << filter;
    return Next(openPaths);
  }
  QString SaveFile(QWidget*, const QString&, const QString&) override {
    ++saveDialogs;
    return Next(savePaths);
  }
  int Exec(QDialog& dialog) override { return exec ? exec(dialog) : dialog.exec(); }

  QStringList warnings, questions;
  // The filter of each open dialog.
  QStringList openFilters;
  // "caption|label|start text" of each name prompt.
  QStringList namePrompts;
  std::deque<Answer> answers;
  std::deque<QString> names, openPaths, savePaths;
  int saveDialogs = 0;
  std::function<int(QDialog&)> exec;

 private:
  static QString Next(std::deque<QString>& queue) {
    if (queue.empty()) return {};
    const QString next = queue.front();
    queue.pop_front();
    return next;
  }
};

// A frame on a context of its own (settings and program folder in temporary folders).
struct FrameFixture {
  FrameFixture()
      : context(QStringLiteral("imagent"), std::make_unique<framework::RecordingDesktop>(),
                program.path(), settings.filePath(QStringLiteral("quillmere.ini"))),
        frame(context, compilation::Kind::Data) {
    auto scripted = std::make_unique<ScriptedPrompts>();
    prompts = scripted.get();
    frame.SetPrompts(std::move(scripted));
    frame.resize(900, 600);
  }
  framework::RecordingDesktop& Desktop() {
    return static_cast<framework::RecordingDesktop&>(context.Session());
  }

  QTemporaryDir program, settings;
  framework::ToolContext context;
  compilation::CompilationFrame frame;
  ScriptedPrompts* prompts = nullptr;
};

// Runs the main thread's events until `done` holds (a test that never gets there ends at its
// time limit).
inline void WaitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

inline void WriteBytes(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  if (size > 0) file.write(QByteArray(size, 'x'));
}

}  // namespace compilationtest
