#pragma once
// The main window of the tools that compile a disc and burn it: the media disc tool and the
// audio CD tool. It holds what they do alike: the Recorder menu (disc information, eject,
// refresh, erase) over the drive panel, the speed list of the disc in the recorder (or, without
// one, the tool's fixed list for the disc size it expects), the two pages (the tool's
// compilation and the progress page with "Verify disc" and the shut-down box), and the burn
// road (BurnRoad): the checks of the disc, the job, the read-back, the copies and the end of
// the run. A close during a job cancels it; with "-X" the run's result is the exit code.
//
// What differs per tool is handed in as hooks (BurnHooks): whether the compilation is empty,
// the disc it needs, the volume label of each copy, the tool's own steps before the hand-over
// (a conversion), the hand-over of the compilation to the engine's project, and whether the
// new disc's files are read back.
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "framework/job_runner.h"
#include "framework/sdk/sdk_types.h"
#include "recorder/disc_tool_window.h"
#include "recorder/drive_scan.h"
#include "recorder/erase_offer.h"
#include "recorder/progress_page.h"
#include "recorder/read_back.h"
#include "recorder/speed_list.h"

class QAction;
class QMenu;
class QStackedWidget;

namespace framework {
class TextTable;
}

namespace recorder {

class InsertDiscPrompt;
class BurnerWindow;

// What the road pushes to the component before each copy.
struct BurnSettings {
  int cacheMB = 128;
  bool burnProof = true;      // buffer-underrun protection
  bool opc = true;            // optimum power calibration
  bool finalize = true;       // the disc is closed
  bool keepAwake = true;      // the system does not sleep during the job
  bool eject = true;          // the tray opens at the end of each copy
  bool verify = false;        // the preset of "Verify disc"
  bool lowSpeed = false;      // always the lowest speed
  bool optimalSpeed = false;  // the second fastest speed is chosen first
  int copies = 1;
  // The ISO 9660 identifiers; an empty one leaves the component's as it is.
  QString abstractFile, application, biblio, copyright, dataPreparer, publisher, volumeSet, system;

  int64_t CacheBytes() const { return int64_t{cacheMB} * 1048576; }
};

// Cache, the switches (Finalize, underrun protection, OPC; the others as they are) and the
// identifiers that are set, handed to the component.
void ApplyBurnSettings(framework::sdk::TYarrowkinSDK& sdk, const BurnSettings& settings);

// A step of the tool before the hand-over (the conversion of videos): false with the reason,
// which follows "Prepare process failed" in brackets (none: the step logged it itself).
struct StepResult {
  bool ok = true;
  QString reason;
  static StepResult Failed(QString why = {}) { return {false, std::move(why)}; }
};

// The hand-over of one copy's compilation to the engine's project (emptied before it).
struct HandOverResult {
  int errors = 0;          // entries the engine refused; the hand-over logged each
  bool cancelled = false;  // the user stopped it
  bool laidOut = false;    // it ran the layout (Prepare) itself; else the road does
  QString reason;          // a failure of its own, for the "Prepare process failed" line
  bool Failed() const { return errors > 0 || cancelled || !reason.isEmpty(); }
};

struct BurnHooks {
  // True when there is nothing to burn: "Please add at least one file to the list."
  std::function<bool()> compilationEmpty;
  // The disc the compilation needs, for the insert prompt's line ("DVD±R/RW").
  std::function<QString()> requiredDisc;
  // The volume label of copy `copy` (0-based); the tool expands its template with copy + 1.
  std::function<QString(int copy)> volumeLabel;
  // Optional: the tool's steps before the hand-over of copy `copy`.
  std::function<StepResult(int copy)> beforeHandOver;
  // Hands copy `copy` over to the engine's project.
  std::function<HandOverResult(int copy)> handOver;
  // Optional: whether the new disc's files are read back when "Verify disc" is ticked
  // (default: yes).
  std::function<bool()> verifiesFiles;
  // Optional: the files of the compilation, for the first progress line ("12 files (40 MB)")
  // and the verification's count; none: the line names the size alone.
  std::function<int()> totalFiles;
  // The speed list without a disc: the tool's fixed list for the disc size it expects.
  std::function<SpeedList()> noDiscSpeeds;
  // Optional: whether the compilation can be written on this kind of medium; a medium it
  // cannot be is asked to be changed ("Your compilation cannot be written on this kind of
  // disc.").
  std::function<bool(const framework::sdk::TMediumInfo&)> takesMedium;
  // Optional: what the disc line of the log's header tells between the disc's type and the
  // speed ("CD-Text"); empty: the type and the speed alone.
  std::function<QString()> discNote;
  // Optional: a line logged after "Preparing recorder...", before the job starts, that tells
  // what is burned ("12 tracks (48:10)").
  std::function<QString()> contentsLine;
  // Optional: stops what the tool plays (a preview) before a burn or an erase takes the drive.
  std::function<void()> stopPlaying;
};

// The translated words of the road and of the Recorder menu's commands.
struct BurnWords {
  QString oneFile = QStringLiteral("Please add at least one file to the list.");
  QString required = QStringLiteral("Disc required for the compilation:");
  QString noDisc = QStringLiteral("There is no disc in the drive.");
  QString insertDisc = QStringLiteral("Please insert a writable disc to continue.");
  QString notWritable = QStringLiteral("The disc is not writable.");
  QString insertAnother = QStringLiteral("Please insert another disc to continue.");
  QString wrongKind = QStringLiteral("Your compilation cannot be written on this kind of disc.");
  QString promptCaption = QStringLiteral("Waiting for disc");
  QString ok = QStringLiteral("OK");
  QString writing = QStringLiteral("Writing to disc");
  QString prepare = QStringLiteral("Preparing compilation");
  QString applySettings = QStringLiteral("Applying settings");
  QString prepareFailed = QStringLiteral("Prepare process failed");
  QString notEnough = QStringLiteral("There is not enough space on the disc");
  QString noSleep = QStringLiteral("Anti-sleep mode activated");
  QString opcActive = QStringLiteral("OPC activated");
  QString preparing = QStringLiteral("Preparing recorder...");
  QString files = QStringLiteral("files");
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
  // The Recorder menu.
  QString recorder = QStringLiteral("Recorder");
  QString discInfo = QStringLiteral("Disc information");
  QString eject = QStringLiteral("Eject disc");
  QString refresh = QStringLiteral("Refresh");
  QString erase = QStringLiteral("Erase disc");

  void AddTo(framework::TextTable& texts);
};

// The road of one run: the checks of the disc before each copy, the job, the read-back, the
// end of each copy and of the run. It lives in its window and works on its component.
class BurnRoad : public QObject {
  Q_OBJECT

 public:
  explicit BurnRoad(BurnerWindow& window);
  ~BurnRoad() override;

  // The Burn command: the run of every copy. Nothing when a run goes on.
  void Start();
  // Cancel on the progress page: stops the read-back, or asks and stops the job (or keeps the
  // job that has not started yet from starting).
  void Cancel();

  // A run goes on: from the checks of its first copy to the end of its last.
  bool Running() const { return phase_ != Phase::Idle; }
  bool Verifying() const { return phase_ == Phase::Verifying; }
  // An engine job of the road is starting or running.
  bool Burning() const { return burning_; }
  // The copies of the run that were burned, and read back when that was asked.
  int GoodCopies() const { return good_; }
  // The last run's result: 0 when every copy was burned (and read back when asked), else 1.
  int ExitCode() const { return exitCode_; }

 signals:
  // A run is over: its last copy ended, failed or was not started.
  void RunEnded();

 private:
  friend class BurnerWindow;
  enum class Phase { Idle, Checks, Preparing, Burning, Verifying, Ending };

  void BeforeBurn();
  void StopChecks();
  bool Prompt(const QString& message, const QString& media);
  void RunPrepareAndBurn();
  void StartBurnJob();
  bool LayOut(QString& reason);
  void PrepareFailed(const QString& reason);
  void StartJob();
  // Asks whether to stop; yes stops the job, or keeps it from starting.
  bool ConfirmCancel();
  void FirstProgress(double imageSize);
  void JobFinished(const framework::JobResult& result);
  void StartVerify();
  void VerifyFinished(const ReadBackResult& result);
  void FinishBurnJob();
  // `mayShutDown`: the shut-down box counts (the run ended after a burn, not at its checks).
  void EndRun(bool mayShutDown = true);
  void LogError(const QString& text);

  BurnerWindow& window_;
  Phase phase_ = Phase::Idle;
  CopyCount copies_;
  int speedUnit_ = 150;
  QString chosenSpeed_;
  bool burning_ = false;
  bool jobFailed_ = false;
  bool verifyFailed_ = false;
  bool runFailed_ = false;
  bool cancelRequested_ = false;  // the user stopped this copy before its job started
  bool stopRequested_ = false;    // no further copy: the window is closing
  bool closeAfterRun_ = false;
  int good_ = 0;
  int exitCode_ = 0;
  // Set by a cancel before the engine was asked to start the job: the worker then starts none.
  std::shared_ptr<std::atomic<bool>> holdStart_;
  std::unique_ptr<ReadBack> readBack_;
};

class BurnerWindow : public DiscToolWindow {
  Q_OBJECT

 public:
  // `setup` as for every disc tool (recorders only, with speeds).
  BurnerWindow(framework::ToolContext& context, const Setup& setup, QWidget* parent = nullptr);
  ~BurnerWindow() override;

  // The tool's parts; set them before the window is shown.
  void SetHooks(BurnHooks hooks) { hooks_ = std::move(hooks); }
  void SetBurnSettings(const BurnSettings& settings);
  const BurnSettings& CurrentBurnSettings() const { return settings_; }
  // With "-X": nobody answers, each question's "no" fails the run, and the window closes after
  // the run (ExitCode is then the program's); a failed start goes to standard error, not to its
  // form, and the window closes.
  void SetExitAfterRun(bool on);
  bool ExitAfterRun() const { return exitAfterRun_; }

  // The tool's compilation page (the window takes it, and frees the one it replaces) and its
  // toolbar (which should hold Drives()); the toolbar is hidden while the progress page shows.
  void SetCompilationPage(QWidget* page);
  void SetToolbar(QWidget* toolbar);
  // Adds the Recorder menu to the menu bar here (between the tool's own menus and Help).
  QMenu* AddRecorderMenu();

  // The Recorder commands. The tool's start (Started) chooses its recorder and calls
  // RefreshDrive.
  void ShowDiscInformation();
  void Eject();
  // The chosen recorder: its disc read afresh and its speeds listed again.
  void RefreshDrive();
  void EraseDisc();
  // Applies the chosen speed to the burn device (done before each copy).
  void ApplySpeed();

  // The Burn command; Cancel on the progress page; back from the finished progress page.
  void Burn() { road_->Start(); }
  void CancelJob() { road_->Cancel(); }
  void ShowCompilationPage();

  bool Busy() const { return runner_->Busy() || road_->Running(); }
  bool ProgressShown() const;
  // 1 also when the start failed with "-X".
  int ExitCode() const { return startFailed_ ? 1 : road_->ExitCode(); }
  // The medium as the last read found it.
  const DiscState& Disc() const { return disc_; }

  // A red line in the log, and with "-X" on standard error too.
  void LogError(const QString& text);

  BurnRoad& Road() { return *road_; }
  ProgressPage& Progress() { return *page_; }
  EraseOffer& Offer() { return *offer_; }
  framework::JobRunner& Runner() { return *runner_; }
  BurnWords& BurnTexts() { return words_; }

  // Runs the insert prompt; true when the user went on. Its exec() unless a test replaces it.
  using PromptRunner = std::function<bool(InsertDiscPrompt& prompt)>;
  void SetPromptRunner(PromptRunner run) { runPrompt_ = std::move(run); }
  // Asks OK or Cancel before the erase command; a warning box unless a test replaces it.
  using Question = std::function<bool(const QString& text)>;
  void SetQuestion(Question ask) { ask_ = std::move(ask); }
  // Asks Yes or No before a job is stopped, also before it has started; a warning box unless
  // a test replaces it.
  void SetStopQuestion(StopQuestion ask);

 signals:
  void RunEnded();

 protected:
  // A close during a run: a job is cancelled (after the question), the read-back stopped, and
  // the window closes once the run has ended; during the checks and the hand-over it stays.
  void closeEvent(QCloseEvent* event) override;
  // Called when the compilation page shows again after a run (the tool may refresh it).
  virtual void CompilationShown() {}

 private:
  friend class BurnRoad;
  void EnableCommands(bool on);
  QString DriveLetter();
  // A line on standard error with "-X", where nobody reads the window.
  void PrintError(const QString& text);

  BurnHooks hooks_;
  BurnSettings settings_;
  BurnWords words_;
  EraseOfferWords eraseWords_;
  bool exitAfterRun_ = false;
  bool startFailed_ = false;
  DiscState disc_;
  std::unique_ptr<framework::JobRunner> runner_;
  std::unique_ptr<EraseOffer> offer_;
  std::unique_ptr<BurnRoad> road_;
  PromptRunner runPrompt_;
  Question ask_;
  StopQuestion stopAsk_;
  QStackedWidget* pages_;
  QWidget* compilationPage_;
  QWidget* toolbar_ = nullptr;
  ProgressPage* page_;
  QMenu* recorderMenu_ = nullptr;
};

}  // namespace recorder
