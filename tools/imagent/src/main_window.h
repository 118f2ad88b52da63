#pragma once
// The image tool's main window: the compilation frame with the Make and Options commands on
// the compilation page, and the progress page of the image job with its log. It starts the
// engine itself with the image recorder as its device, and runs the command line: what to add,
// the image to make at once, and "-X" to close afterwards with the job's result as exit code.
#include <QPointer>
#include <memory>

#include "burn_settings.h"
#include "command_line.h"
#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "image_job.h"
#include "imagent_settings.h"
#include "window/tool_window.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace compilation {
class CompilationFrame;
class WindowTexts;
}  // namespace compilation

namespace imagent {

class ImagentWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  ImagentWindow(framework::ToolContext& context, CommandLine commandLine,
                QWidget* parent = nullptr);
  ~ImagentWindow() override;

  compilation::CompilationFrame& Frame() { return *frame_; }
  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  ImageJob& Job() { return *job_; }
  const ImagentSettings& CurrentSettings() const { return settings_; }
  ImageMode Mode() const { return mode_; }
  ImageFileSystem FileSystem() const;

  // The Make command: the checks, the image file, then the job.
  void Make();
  // Makes `target` from the compilation: the checks that need no dialog, then the job.
  bool MakeImage(const QString& target);
  // The Cancel button: asks, then stops the job.
  bool CancelJob();
  void ShowOptions();
  // Back from the progress page to the compilation.
  void ShowCompilationPage();
  bool ProgressPageShown() const;

  // Every text the tool shows, its windows' too, for the English language-file template; the
  // windows behind the tables live while the window does.
  std::vector<const framework::TextTable*> LanguageTables();

  // The result of a run with "-X": 0 when the image was made.
  int ExitCode() const { return exitCode_; }
  // Whether the progress page's shut-down box is checked.
  QCheckBox& ShutdownBox() { return *shutdown_; }
  QPushButton& CancelButton() { return *cancel_; }
  QPushButton& AdvanceButton() { return *advance_; }
  QLabel& ActionLine() { return *action_; }
  QProgressBar& ImageBar() { return *bar_; }
  QLabel& ElapsedTime() { return *elapsed_; }
  QLabel& RemainingTime() { return *remaining_; }

  // Runs a modal window of this one (the options, the preparation); tests replace it.
  using DialogRunner = std::function<int(QDialog&)>;
  void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }

 signals:
  // The start-up has run (the engine is up, the command line is done or the job started).
  void StartedUp();

 private:
  void BuildMenus();
  void BuildProgressPage();
  void BuildTexts();
  void LoadWindowSettings();
  void SaveWindowSettings();
  void RunStartUp();
  void RunCommandLine();
  void UpdateCaption();
  QString Caption() const;
  void ShowProgressPage();
  void ResetProgress();
  void Prepare();
  void JobEnded(bool succeeded);
  void RefreshProgress();
  bool AskToCancel();
  bool CloseQuestion();
  // A warning: a message box, or with "-X" a line on standard error and a failed run.
  void Fail(const QString& text);
  // A boot image needs its boot file; false, with the warning, when it is missing.
  bool BootImageReady();
  // A line of the log; with "-X" an error line goes to standard error too.
  void LogLine(const QString& line, framework::LogKind kind);

  CommandLine commandLine_;
  ImageMode mode_;
  ImagentSettings settings_;
  framework::sdk::TYarrowkinSDK sdk_;
  std::unique_ptr<framework::JobRunner> runner_;
  std::unique_ptr<ImageJob> job_;
  JobWords words_;
  DialogRunner runDialog_;

  QStackedWidget* pages_;
  compilation::CompilationFrame* frame_;
  QWidget* progressPage_;
  QPushButton* make_;
  QPushButton* options_;
  QAction* makeAction_;
  QAction* optionsAction_;
  QMenu* compilationMenu_;
  QMenu* editMenu_;
  QMenu* helpMenu_;
  QLabel* action_;
  QLabel* imageProgress_;
  QProgressBar* bar_;
  QLabel* elapsedLabel_;
  QLabel* elapsed_;
  QLabel* remainingLabel_;
  QLabel* remaining_;
  QLabel* written_;
  QCheckBox* shutdown_;
  QPushButton* cancel_;
  QPushButton* advance_;
  QString savedCaption_;
  // The windows made for their texts alone (LanguageTables).
  std::vector<std::unique_ptr<QObject>> textWindows_;
  std::unique_ptr<compilation::WindowTexts> frameWindowTexts_;
  int exitCode_ = 0;
};

}  // namespace imagent
