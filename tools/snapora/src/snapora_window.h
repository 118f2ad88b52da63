#pragma once
// The copy-to-image tool's window: what is in the chosen drive, the image path, and the copy
// of the disc into an ISO image, or into a BIN image with a cue sheet that carries the disc's
// CD-Text, with the engine's read error correction. It also erases a rewritable disc, ejects,
// shows the disc information and opens the reading options.
#include <QString>
#include <functional>
#include <memory>

#include "command_line.h"
#include "framework/job_runner.h"
#include "image_plan.h"
#include "recorder/disc_tool_window.h"
#include "recorder/read_options.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace recorder {
class ProgressPage;
}

namespace snapora {

class SnaporaWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit SnaporaWindow(framework::ToolContext& context, CommandLine commandLine = {},
                         QWidget* parent = nullptr);
  ~SnaporaWindow() override;

  // The exit code of a run with "-X": 0 when the image was made, 1 otherwise.
  int ExitCode() const { return exitCode_; }

  // The commands.
  void Backup();
  void RefreshDisc();
  void ShowDiscInformation();
  void Eject();
  void Erase();
  void ShowOptions();
  void Browse();
  // Back from the finished job to the main page.
  void Advance();
  // The Cancel button: the running job is stopped without a question; false when none runs.
  bool CancelJob();

  // A question with OK and Cancel; true for OK. A message box unless a test replaces it.
  using Question = std::function<bool(const QString& text)>;
  void SetQuestion(Question ask) { question_ = std::move(ask); }
  // What the save dialog answers; a file dialog unless a test replaces it.
  using SaveDialog = std::function<QString()>;
  void SetSaveDialog(SaveDialog dialog) { saveDialog_ = std::move(dialog); }
  // Runs a dialog the window opens (the options, the erase form); exec unless a test
  // replaces it.
  using RunDialog = std::function<int(QDialog&)>;
  void SetRunDialog(RunDialog run) { runDialog_ = std::move(run); }

  const recorder::ReadOptions& Options() const { return options_; }
  framework::JobRunner& Runner() { return *runner_; }
  recorder::ProgressPage& Progress() { return *progress_; }
  bool ProgressShown() const;
  QLineEdit& ImagePath() { return *imagePath_; }
  QLabel& DiscTypeValue() { return *typeValue_; }
  QLabel& DiscNameValue() { return *nameValue_; }
  QLabel& DiscSizeValue() { return *sizeValue_; }
  QLabel& DiscStatusValue() { return *statusValue_; }
  QPushButton& BackupButton() { return *backup_; }

 signals:
  // A copy has ended, or the copy did not start; `succeeded` when the image was made.
  void CopyEnded(bool succeeded);
  void DiscRefreshed();

 protected:
  void Started() override;

 private:
  void BuildMainPage();
  void BuildMenus();
  void BuildTexts();
  // A message; with "-X" also on standard error, and the run then fails.
  void Refuse(const QString& text);
  void StartImageJob(const ImagePlan& plan, const recorder::DiscState& disc);
  void JobFinished(const framework::JobResult& result);
  void CompleteCueSheet();
  void Stamped(const QString& text, framework::LogKind kind = framework::LogKind::Information);
  void Plain(const QString& text, framework::LogKind kind = framework::LogKind::Information);
  void ShowMainPage(bool main);
  QString DiscSizeText(double bytes) const;

  CommandLine commandLine_;
  recorder::ReadOptions options_;
  std::unique_ptr<framework::JobRunner> runner_;
  Question question_;
  SaveDialog saveDialog_;
  RunDialog runDialog_;
  ImagePlan plan_;
  bool copyRunning_ = false;
  int exitCode_ = 0;

  // The window's words.
  QString caption_, copying_, destination_, correction_, fullCapacity_, noSleep_, generatingCue_,
      cueFailed_, failed_, succeeded_, imageSize_, mb_, kb_, specifyImage_, noDiscSource_,
      notEnough_, folder_, binOnly_, binOffCd_, overwrite_, noDrive_, noDisc_, noDiscInDrive_,
      unknown_, emptyDisc_, incompleteDisc_, completeDisc_, inDrive_, willErase_, eraseNote_,
      okErase_, erasing_, erased_, notErasable_, cancelQuestion_, imageFilter_;

  QStackedWidget* pages_;
  QWidget* mainPage_;
  recorder::ProgressPage* progress_;
  QMenu* fileMenu_;
  QMenu* recorderMenu_;
  QMenu* helpMenu_;
  QLabel* typeValue_;
  QLabel* nameValue_;
  QLabel* sizeValue_;
  QLabel* statusValue_;
  QLineEdit* imagePath_;
  QPushButton* browse_;
  QPushButton* backup_;
  QPushButton* info_;
  QPushButton* erase_;
  QPushButton* optionsButton_;
};

}  // namespace snapora
