#pragma once
// The image burning tool's window: the image to burn with the space it takes on the chosen
// disc size, the recorder and its speed, and the burn road: the checks of the disc in the
// recorder (no disc, too small, to be erased first, to be changed), the image handed to the
// engine by its kind (an ISO image as it is, a CUE or BIN image through its cue sheet, any
// other image as raw tracks of its own layout), the progress page, the read-back of every file
// afterwards when asked, copies, the tray, the log file and shutting down. The command line
// names the image and the recorder, burns at once with "-B" and closes after the last copy
// with "-X", the run's result then being the exit code.
#include <QPointer>
#include <functional>
#include <memory>

#include "framework/job_runner.h"
#include "imprina_command_line.h"
#include "imprina_rules.h"
#include "imprina_settings.h"
#include "recorder/disc_tool_window.h"
#include "recorder/erase_offer.h"
#include "recorder/progress_page.h"
#include "recorder/read_back.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace recorder {
class InsertDiscPrompt;
}

namespace imprina {

class OptionsDialog;

// The window's words of the burn road.
struct BurnWords {
  QString selectImage = QStringLiteral("You must select the disc image before continue.");
  QString noImage = QStringLiteral("The disc image is not found.");
  QString noBin = QStringLiteral("Unable to add CUE image. The BIN file is missing.");
  QString required = QStringLiteral("Disc required for the compilation:");
  QString empty = QStringLiteral("empty");
  QString noDisc = QStringLiteral("There is no disc in the drive.");
  QString insertEmpty = QStringLiteral("Please insert an empty disc to continue.");
  QString notEnough = QStringLiteral("There is not enough space on the disc.");
  QString available = QStringLiteral("MB is available");
  QString requiredMb = QStringLiteral("MB is required");
  QString insertAnother = QStringLiteral("Please insert another disc and click OK to continue.");
  QString notEmpty = QStringLiteral("The disc is not empty.");
  QString writing = QStringLiteral("Writing to disc");
  QString prepare = QStringLiteral("Preparing compilation");
  QString prepareFailed = QStringLiteral("Prepare process failed");
  QString unknownFormat = QStringLiteral("Unknown format of the disc image");
  QString noSpace = QStringLiteral("There is not enough space on the disc");
  QString noSleep = QStringLiteral("Anti-sleep mode activated");
  QString opcActive = QStringLiteral("OPC activated");
  QString preparing = QStringLiteral("Preparing recorder...");
  QString burnStart = QStringLiteral("Burn process started");
  QString burnFailed = QStringLiteral("Burn process failed");
  QString failed = QStringLiteral("Process failed");
  QString success = QStringLiteral("Process completed successfully");
  QString burnSuccess = QStringLiteral("Burn process completed successfully");
  QString cancel1 =
      QStringLiteral("If you stop this disc burn now, your disc will not be readable.");
  QString cancel2 = QStringLiteral("Are you sure you want to cancel?");
  QString cancelled = QStringLiteral("Operation cancelled by user");
  QString verifyStart = QStringLiteral("Verify process started");
  QString verifyProgress = QStringLiteral("Verify progress:");
  QString checked = QStringLiteral("files checked");
  QString verifyFile = QStringLiteral("Verifying file:");
  QString unableRead = QStringLiteral("Unable to read file");
  QString verifyFailed = QStringLiteral("Verify process failed");
  QString verifySuccess = QStringLiteral("Verify process completed successfully");
  QString inDrive = QStringLiteral("The disc in the drive");
  QString willErase = QStringLiteral("will be erased.");
  QString eraseNote = QStringLiteral("Erasing the disc will cause all data on it to be lost.");
  QString okErase = QStringLiteral("Click OK to erase the disc, or Cancel to return.");
  QString eraseSuccess = QStringLiteral("Disc erased successfully.");
  QString noErase = QStringLiteral("The disc is not erasable.");
  QString erasing = QStringLiteral("Erasing disc, please wait...");
  QString noDrive = QStringLiteral("There is no recorder with the letter");
  QString freeSpace = QStringLiteral("Free space:");
  QString totalSize = QStringLiteral("Total size:");
  QString mbRequired = QStringLiteral("MB required");
  QString promptCaption = QStringLiteral("Waiting for disc");
  QString ok = QStringLiteral("OK");
};

class ImprinaWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  ImprinaWindow(framework::ToolContext& context, CommandLine commandLine,
                QWidget* parent = nullptr);
  ~ImprinaWindow() override;

  // The Burn command: the checks, then the job, once for every copy.
  void Burn();
  // Takes `path` as the image: its size, and for a CUE image its BIN file.
  void SetImageFile(const QString& path);
  // Cancel on the progress page: stops the read-back, or asks and stops the burn.
  void CancelJob();
  // Back from the finished progress page.
  void ShowImagePage();
  void ShowOptions();
  void ShowDiscInformation();
  void Eject();
  void EraseDisc();
  // The chosen recorder: its disc and its speeds again.
  void RefreshDrive();

  // The run's result with "-X": 0 when every copy was burned.
  int ExitCode() const { return exitCode_; }
  bool Busy() const { return runner_->Busy() || verifying_; }
  bool ProgressShown() const;

  recorder::ProgressPage& Progress() { return *page_; }
  recorder::EraseOffer& Offer() { return *offer_; }
  framework::JobRunner& Runner() { return *runner_; }
  QLineEdit& ImageField() { return *image_; }
  QComboBox& DiscSizeList() { return *discSize_; }
  QLabel& TotalLabel() { return *total_; }
  QLabel& FreeLabel() { return *free_; }
  QProgressBar& SpaceBar() { return *space_; }
  QPushButton& BurnButton() { return *burn_; }
  int64_t ImageBytes() const { return imageBytes_; }
  const ImprinaSettings& CurrentSettings() const { return settings_; }
  const BurnWords& BurnTexts() const { return words_; }

  // Runs the insert prompt; true when the user went on. Its exec() unless a test replaces it.
  using PromptRunner = std::function<bool(recorder::InsertDiscPrompt& prompt)>;
  void SetPromptRunner(PromptRunner run) { runPrompt_ = std::move(run); }
  // Runs the options dialog; its exec() unless a test replaces it.
  using OptionsRunner = std::function<int(OptionsDialog& dialog)>;
  void SetOptionsRunner(OptionsRunner run) { runOptions_ = std::move(run); }
  // Chooses an image when Burn finds the field empty; a file dialog unless a test replaces it.
  using FileChooser = std::function<QString()>;
  void SetFileChooser(FileChooser choose) { chooseFile_ = std::move(choose); }
  // Asks OK or Cancel before an erase; a warning box unless a test replaces it.
  using Question = std::function<bool(const QString& text)>;
  void SetQuestion(Question ask) { ask_ = std::move(ask); }

  // Every text the tool shows, its options dialog's too, for the language template.
  std::vector<const framework::TextTable*> LanguageTables();

 signals:
  // A run is over: its last copy ended, failed or was not started.
  void RunEnded();

 protected:
  void Started() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildProjectPage();
  void BuildMenus();
  void BuildTexts();
  void RunCommandLine();
  void FillDiscSizes();
  void UpdateSpace();
  void ChooseDiscColour();
  void ChooseSpeed(int position);
  void ApplySpeed();
  void EnableCommands(bool on);

  // The burn road.
  void BeforeBurn();
  bool Prompt(const QString& message, const QString& media);
  void RunPrepareAndBurn();
  void StartBurnJob();
  bool HandImage();
  bool StartIso();
  bool StartCueSheet();
  bool StartRaw();
  bool PrepareProject();
  void PrepareFailed(const QString& reason);
  void JobStartLines();
  void StartJob(std::function<int()> start);
  void ApplyBurnSettings();
  void JobFinished(const framework::JobResult& result);
  void FirstProgress(double imageSize);
  void StartVerify();
  void VerifyFinished(const recorder::ReadBackResult& result);
  void FinishBurnJob();
  // `mayShutDown`: the shut-down box counts (the run ended after a burn, not at its checks).
  void EndRun(bool mayShutDown = true);
  QString RequiredText() const;
  QString DriveLetter();

  // A warning, or with "-X" a line on standard error and a failed run.
  void Fail(const QString& text);
  void LogError(const QString& text);

  CommandLine commandLine_;
  ImprinaSettings settings_;
  BurnWords words_;
  recorder::EraseOfferWords eraseWords_;
  std::unique_ptr<framework::JobRunner> runner_;
  std::unique_ptr<recorder::EraseOffer> offer_;
  std::unique_ptr<recorder::ReadBack> readBack_;
  PromptRunner runPrompt_;
  OptionsRunner runOptions_;
  FileChooser chooseFile_;
  Question ask_;

  recorder::DiscState disc_;
  recorder::CopyCount copies_;
  QString sizeSource_;
  int64_t imageBytes_ = 0;
  int speedUnit_ = 150;
  QString chosenSpeed_;  // "16x": the recorder's speed when the job started
  bool settingImage_ = false;
  bool burning_ = false;  // a burn job of this window runs
  bool jobFailed_ = false;
  bool runFailed_ = false;
  bool verifying_ = false;
  bool verifyFailed_ = false;
  bool closeAfterRun_ = false;
  int exitCode_ = 0;

  QStackedWidget* pages_;
  QWidget* projectPage_;
  recorder::ProgressPage* page_ = nullptr;
  QLabel* pathLabel_;
  QLineEdit* image_;
  QPushButton* browse_;
  QComboBox* discSize_;
  QProgressBar* space_;
  QLabel* total_;
  QLabel* free_;
  QPushButton* burn_;
  QPushButton* options_;
  QPushButton* info_;
  QPushButton* erase_;
  QWidget* toolbar_;
  QMenu* fileMenu_;
  QMenu* recorderMenu_;
  QMenu* helpMenu_;
  std::vector<std::unique_ptr<OptionsDialog>> textWindows_;
};

}  // namespace imprina
