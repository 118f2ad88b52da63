#pragma once
// The main window that every tool builds on: settings and window state, the texts of one
// table applied when the window is first shown, the theme, help, about, the return to the
// launcher, the coloured log, and a close that a running job turns into its cancel.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "framework/language.h"
#include "framework/tool_context.h"
#include "framework/tool_log.h"
#include "widgets/mnemonics.h"

class QLineEdit;
class QTextEdit;

namespace framework {
class JobRunner;
}

namespace window {

class ToolWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `stateSection` is the settings section of the window's place and size; empty for a window
  // of one size that keeps no state (it writes nothing to the settings).
  ToolWindow(framework::ToolContext& context, QString stateSection, QWidget* parent = nullptr);
  ~ToolWindow() override;

  // The size a window opens at before it has a stored one: room for a compilation's columns.
  static constexpr QSize kFirstSize{880, 680};

  framework::ToolContext& Context() { return context_; }
  // The window's texts; applied once, when it is first shown.
  framework::TextTable& Texts() { return texts_; }

  // Appends a line to the log view and the log (callers stamp it, ToolLog::Stamp).
  void AddToLog(const QString& line, framework::LogKind kind);
  const framework::ToolLog& Log() const { return log_; }
  // Empties the log view and the log, for the next job.
  void ClearLog();
  // Saves the log as the tools' log file when the setting SaveLog is on.
  void SaveLogFile();
  // The log view, for the tool to place in its layout.
  QTextEdit* LogView() const { return logView_; }

  // While a job runs, closing cancels it and the window stays until the job has ended.
  void SetJobRunner(framework::JobRunner* runner);
  // Asked when a close would cancel the running job; false keeps the job running and the
  // window open. The tool logs its cancel here.
  void SetCancelQuestion(std::function<bool()> ask) { cancelQuestion_ = std::move(ask); }
  // Asked when the window would close with no job running (a tool's "save?"); false keeps it.
  void SetCloseQuestion(std::function<bool()> ask) { closeQuestion_ = std::move(ask); }

  // Asks, as a warning with Yes and No, whether to stop the running job; true for Yes. A job
  // that ends while the question is up takes the question away and its answer is No, so that
  // the answer never stops a job that has ended, nor a later one.
  bool AskToStopJob(const QString& text);
  // What shows the stop question and answers it: a message box unless a test replaces it.
  using StopQuestion = std::function<bool(const QString& text)>;
  void SetStopQuestion(StopQuestion ask) { stopQuestion_ = std::move(ask); }

  // The commands of the tool's first and help menus.
  void ShowHelp();
  void ShowAbout();
  void ReturnToWelcome();

  // A warning box with the suite's caption. Tests replace it.
  using MessageSink = std::function<void(const QString& text)>;
  // Takes the warnings and the errors alike.
  void SetMessageSink(MessageSink sink) { messageSink_ = errorSink_ = std::move(sink); }
  void Warn(const QString& text);
  // An error box with the suite's caption, for a failure that ends the tool.
  void ShowError(const QString& text);

  // Adds the common entries: "Return to Welcome Screen" and "Exit" to `first`, "Help" and
  // "About" to `help`.
  void AddWindowCommands(QMenu* first, QMenu* help);

  // The page of a job that has ended: whatever the tool disabled for the job, the menus offer
  // the common entries again (Exit and Ctrl+Q close the window) and nothing else. False gives
  // every menu and entry back the state it had before.
  void OfferResultCommands(bool on);

  // Runs once just after the window is first shown: each tool's start-up.
  void SetStartUp(std::function<void()> startUp) { startUp_ = std::move(startUp); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RestoreState();
  void SaveState();
  bool DarkBackground() const;

  framework::ToolContext& context_;
  QString stateSection_;
  framework::TextTable texts_;
  framework::ToolLog log_;
  QTextEdit* logView_;
  framework::JobRunner* runner_ = nullptr;
  MessageSink messageSink_, errorSink_;
  StopQuestion stopQuestion_;
  std::function<void()> startUp_;
  std::function<bool()> cancelQuestion_, closeQuestion_;
  bool shown_ = false;
  bool closePending_ = false;  // a close waits for the cancelled job's end
  std::vector<QAction*> windowCommands_;
  // What OfferResultCommands changed, with the state to give back.
  std::vector<std::pair<QPointer<QAction>, bool>> beforeResult_;
  std::vector<std::pair<QPointer<QMenu>, bool>> menusBeforeResult_;
};

// The progress page's two buttons in one place, centred: Cancel while a job runs, and the
// button that leads back to the compilation once it has ended. The tool shows one of them at
// a time.
QWidget* SharedButtonPlace(QWidget* first, QWidget* second, QWidget* parent = nullptr);

// Where a text of a window's table goes: a label's or a button's text, else the window title.
std::function<void(const QString&)> TextInto(QWidget* control);
// A menu's title: opened with Alt and its first letter, unless the text marks one.
std::function<void(const QString&)> MenuTitleInto(QMenu* menu);

// A file dragged from a file manager onto `field` gives the field its path: for the fields
// that name one file, such as a boot image.
void TakeDroppedFile(QLineEdit* field);

// One Alt letter per control, as the engine's dialogs give them.
using widgets::AssignMnemonics;
using widgets::AssignPartMnemonics;
using widgets::MnemonicLetter;

// `wanted` bounded to nine tenths of a screen's usable area, so that a first window fits on a
// small or highly scaled screen with room for its frame.
QSize FirstSizeOn(QSize wanted, const QRect& usable);

// Applies the theme the settings name to the whole application; with none, the plain look
// comes back.
void ApplyTheme(const framework::ToolContext& context);

// Opens the user guide, or passes to `warn` the text that says why it cannot: the guide is
// missing, or no program here opens HTML files (the text then gives the guide's path).
void OpenUserGuide(framework::ToolContext& context,
                   const std::function<void(const QString&)>& warn);

// Opens `path`, a file that is there, with the session's program for it. When nothing opens
// it, the text to tell: `noProgram` (that no program here opens such files) and the file's
// path, so that it can be opened another way. Empty once the file is opened.
QString OpenShownFile(framework::Desktop& session, const QString& path, const QString& noProgram);

}  // namespace window
