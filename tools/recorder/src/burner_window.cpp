#include "recorder/burner_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "framework/disc_path.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_log.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/medium_rules.h"
#include "recorder/target_check.h"

namespace recorder {
namespace {

using framework::LogKind;
using framework::ToolLog;

constexpr int kTooMuchData = 145;  // the engine's code for a project larger than the disc
// What the worker answers when a cancel came before it asked the engine to start the job.
constexpr int kHeldBack = -1;
// The log of a job holds more than this many lines when the job came to write at all.
constexpr size_t kSummaryAfterLines = 7;

}  // namespace

void ApplyBurnSettings(framework::sdk::TYarrowkinSDK& sdk, const BurnSettings& settings) {
  using S = framework::sdk::TBurningOptionSwitch;
  framework::sdk::TBurningOptions options = sdk.Options();
  options.CacheSize = settings.CacheBytes();
  options.Switches.Set(S::osFinalize, settings.finalize);
  options.Switches.Set(S::osUnderrunProtection, settings.burnProof);
  options.Switches.Set(S::osPerformOPC, settings.opc);
  sdk.SetOptions(options);
  framework::sdk::TISOInfo iso = sdk.ISOInfo();
  const auto take = [](QString& field, const QString& value) {
    if (!value.isEmpty()) field = value;
  };
  take(iso.AbstractFileIdentifier, settings.abstractFile);
  take(iso.ApplicationIdentifier, settings.application);
  take(iso.BiblioIdentifier, settings.biblio);
  take(iso.CopyrightFileIdentifier, settings.copyright);
  take(iso.DataPreparerIdentifier, settings.dataPreparer);
  take(iso.PublisherIdentifier, settings.publisher);
  take(iso.SetIdentifier, settings.volumeSet);
  take(iso.SystemIdentifier, settings.system);
  sdk.SetISOInfo(iso);
}

void BurnWords::AddTo(framework::TextTable& texts) {
  const auto word = [&texts](const char* section, const char* key, QString& field) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field](const QString& value) { field = value; });
  };
  word("Messages", "OneFile", oneFile);
  word("Messages", "Required", required);
  word("Messages", "NoDisc", noDisc);
  word("v5.2", "InsertDisc", insertDisc);
  word("Messages", "NotWritable", notWritable);
  word("v5.2", "InsertAnother", insertAnother);
  word("Messages", "WrongKind", wrongKind);
  word("Captions", "Insert", promptCaption);
  word("Buttons", "OK", ok);
  word("Strings", "Writing", writing);
  word("Messages", "Prepare", prepare);
  word("v8.0", "ApplySettings", applySettings);
  word("v3.0", "PrepareFailed", prepareFailed);
  word("Messages", "NotEnough", notEnough);
  word("v10.5", "NoSleep", noSleep);
  word("v17.7", "OPCActive", opcActive);
  word("Captions4", "Preparing", preparing);
  word("v8.0", "files", files);
  word("Strings", "BurnStart", burnStart);
  word("Messages", "BurnFailed", burnFailed);
  word("Messages", "Failed", failed);
  word("Messages", "Success", success);
  word("Messages", "BurnSuccess", burnSuccess);
  word("v2.1.5", "Cancel1", cancel1);
  word("v2.1.5", "Cancel2", cancel2);
  word("Captions4", "Cancelled", cancelled);
  word("Strings2", "VerifyStart", verifyStart);
  word("Captions2", "VerifyProgress", verifyProgress);
  word("Strings2", "Checked", checked);
  word("Strings2", "VerifyFile", verifyFile);
  word("v7.7", "UnableRead", unableRead);
  word("Messages2", "VerifyFailed", verifyFailed);
  word("Messages2", "VerifySuccess", verifySuccess);
  word("Messages", "InDrive", inDrive);
  word("Messages", "WillErase", willErase);
  word("Messages", "EraseNote", eraseNote);
  word("Messages", "OkErase", okErase);
  word("Messages", "EraseSuccess", eraseSuccess);
  word("Messages", "NoErase", noErase);
  word("Strings", "Erase", erasing);
}

// ---- The road

BurnRoad::BurnRoad(BurnerWindow& window) : window_(window) {}

BurnRoad::~BurnRoad() = default;

void BurnRoad::Start() {
  if (Running() || window_.runner_->Busy() || window_.ProgressShown()) return;
  auto& sdk = window_.Sdk();
  if (window_.Drives().DriveSlot() <= 0 || !sdk.Active()) return;
  if (window_.hooks_.stopPlaying) window_.hooks_.stopPlaying();
  copies_ = {std::max(window_.settings_.copies, 1), 0};
  good_ = 0;
  runFailed_ = false;
  closeAfterRun_ = false;
  stopRequested_ = false;
  exitCode_ = 1;
  phase_ = Phase::Checks;
  const BurnHooks& hooks = window_.hooks_;
  window_.page_->OfferVerify(!hooks.verifiesFiles || hooks.verifiesFiles());
  window_.page_->Enter(window_.windowTitle());
  // The setting presets "Verify disc" for the run; what the user makes of the box then holds
  // for every later copy of it.
  if (QCheckBox* verify = window_.page_->VerifyBox()) verify->setChecked(window_.settings_.verify);
  ApplyBurnSettings(sdk, window_.settings_);
  BeforeBurn();
}

// The insert prompt for the recorder; true when the user went on.
bool BurnRoad::Prompt(const QString& message, const QString& media) {
  BurnerWindow& w = window_;
  // Unattended, nobody answers and the run fails: what the prompt would ask about is its error.
  if (w.exitAfterRun_) w.PrintError(message);
  InsertDiscPrompt::Words words;
  words.caption = w.words_.promptCaption;
  words.ok = w.words_.ok;
  words.cancel = w.page_->Words().cancel;
  InsertDiscPrompt prompt(w.Sdk(), w.Drives().DriveSlot(), w.DriveLetter(), message, media, words,
                          &w);
  return w.runPrompt_(prompt);
}

// A run stops at a check that cannot go on; a further copy that is not burned leaves the run
// not done, as does a first one. The run was stopped before a burn, mostly by the user (a
// prompt or the erase question declined, the window closed): the computer is not shut down.
void BurnRoad::StopChecks() {
  runFailed_ = true;
  if (window_.ProgressShown()) window_.page_->ShowEnd(false);
  EndRun(false);
}

void BurnRoad::BeforeBurn() {
  BurnerWindow& w = window_;
  const BurnWords& t = w.words_;
  const BurnHooks& hooks = w.hooks_;
  auto& sdk = w.Sdk();
  if (stopRequested_) return StopChecks();
  phase_ = Phase::Checks;
  framework::sdk::TBurningOptions options = sdk.Options();
  options.VolumeLabel = hooks.volumeLabel ? hooks.volumeLabel(copies_.done) : QString();
  sdk.SetOptions(options);
  if (hooks.compilationEmpty && hooks.compilationEmpty()) {
    if (w.exitAfterRun_) {
      w.PrintError(t.oneFile);
    } else {
      w.Warn(t.oneFile);
    }
    return StopChecks();
  }
  const QString media = QStringLiteral("\n\n") + t.required + QLatin1Char(' ') +
                        (hooks.requiredDisc ? hooks.requiredDisc() : QString());
  sdk.SetBurnDevice(w.Drives().DriveSlot());
  w.disc_ = w.ReadDisc();
  const DiscState& disc = w.disc_;
  if (disc.noDisc) {
    if (Prompt(t.noDisc, t.insertDisc + media)) return BeforeBurn();
    return StopChecks();
  }
  if (hooks.takesMedium && !hooks.takesMedium(disc.medium)) {
    if (Prompt(t.wrongKind, t.insertDisc + media)) return BeforeBurn();
    return StopChecks();
  }
  speedUnit_ = SpeedUnitOf(disc.medium.MediumTypeCode);
  SdkDiscSource source(sdk);
  switch (CheckTarget(disc, source)) {
    case TargetState::NoDisc:
      if (Prompt(t.noDisc, t.insertDisc + media)) return BeforeBurn();
      return StopChecks();
    case TargetState::Blank:
      break;
    case TargetState::Erasable: {
      const EraseOfferResult erased = w.offer_->Run(&w);
      if (erased.answer == EraseOfferAnswer::Declined) return StopChecks();
      if (erased.answer == EraseOfferAnswer::Failed) {
        if (w.exitAfterRun_) {
          w.PrintError(erased.error);
        } else {
          w.ShowError(erased.error);
        }
        return StopChecks();
      }
      w.disc_ = w.ReadDisc();
      break;
    }
    case TargetState::NotWritable:
      if (Prompt(t.notWritable, t.insertAnother + media)) return BeforeBurn();
      return StopChecks();
  }
  RunPrepareAndBurn();
}

void BurnRoad::RunPrepareAndBurn() {
  BurnerWindow& w = window_;
  phase_ = Phase::Preparing;
  cancelRequested_ = false;
  holdStart_ = std::make_shared<std::atomic<bool>>(false);
  w.page_->Enter(w.page_->BaseCaption());
  w.pages_->setCurrentWidget(w.page_);
  w.EnableCommands(false);
  w.page_->SetAction(w.words_.prepare + QStringLiteral("..."));
  w.ApplySpeed();
  StartBurnJob();
}

void BurnRoad::StartBurnJob() {
  BurnerWindow& w = window_;
  const BurnWords& t = w.words_;
  const BurnHooks& hooks = w.hooks_;
  ProgressPage& page = *w.page_;
  auto& sdk = w.Sdk();
  jobFailed_ = false;
  verifyFailed_ = false;
  w.Context().Session().SetTaskbarProgress(framework::TaskbarStyle::None, 0);
  if (w.Log().Lines().empty()) {
    w.AddToLog(page.BaseCaption(), LogKind::Information);
    w.AddToLog(w.Drives().DriveEntry(), LogKind::Information);
    const QString note = hooks.discNote ? hooks.discNote() : QString();
    w.AddToLog(DiscTypeText(w.disc_.medium) + QStringLiteral(", ") +
                   (note.isEmpty() ? QString() : note + QStringLiteral(", ")) +
                   QString::number(sdk.BurnSpeed()) + QLatin1Char(' ') + page.Words().kbs,
               LogKind::Information);
  }
  if (hooks.beforeHandOver) {
    const StepResult step = hooks.beforeHandOver(copies_.done);
    if (!step.ok) return PrepareFailed(step.reason);
  }
  if (cancelRequested_) return PrepareFailed(t.cancelled);
  page.StartClock();
  // The speed the summary names when the write is too short to be measured.
  chosenSpeed_ = sdk.SpeedToText(sdk.BurnSpeed());
  w.AddToLog(QString(), LogKind::Information);
  w.AddToLog(copies_.Header(page.Words()), LogKind::Summary);
  ApplyBurnSettings(sdk, w.settings_);
  page.Log(t.applySettings);
  // Every copy starts from an empty project, whatever its type: nothing of an earlier copy or
  // compilation reaches the disc, and the hand-over adds again what this copy needs.
  if (sdk.ProjectType() != framework::sdk::TProjectType::ptNone && !sdk.ClearAll()) {
    return PrepareFailed(sdk.LastErrorText());
  }
  const HandOverResult handed = hooks.handOver ? hooks.handOver(copies_.done) : HandOverResult{};
  if (handed.Failed()) {
    return PrepareFailed(handed.reason.isEmpty() && handed.cancelled ? t.cancelled : handed.reason);
  }
  if (cancelRequested_) return PrepareFailed(t.cancelled);
  if (!handed.laidOut) {
    QString reason;
    if (!LayOut(reason)) return PrepareFailed(reason);
  }
  if (cancelRequested_) return PrepareFailed(t.cancelled);
  page.Follow(t.writing + QStringLiteral("..."), speedUnit_);
  if (w.settings_.keepAwake) page.Log(t.noSleep);
  if (w.settings_.opc) page.Log(t.opcActive);
  page.Log(t.preparing);
  if (hooks.contentsLine) page.Log(hooks.contentsLine());
  if (page.CancelButton().isEnabled()) page.CancelButton().setFocus();
  StartJob();
}

// Lays the project out under the wait form; false with the reason when the engine refused.
bool BurnRoad::LayOut(QString& reason) {
  auto& sdk = window_.Sdk();
  bool prepared = false;
  RunWithWaitForm(&window_, window_.words_.prepare + QStringLiteral("..."),
                  [&sdk, &prepared] { prepared = sdk.Prepare(); });
  if (prepared) return true;
  reason = sdk.LastError() == kTooMuchData
               ? window_.words_.notEnough
               : QString::number(sdk.LastError()) + QLatin1Char(' ') + sdk.LastErrorText();
  return false;
}

// A copy that failed before its job: nothing is written, no further copy follows.
void BurnRoad::PrepareFailed(const QString& reason) {
  const BurnWords& t = window_.words_;
  jobFailed_ = true;
  copies_.Stop();
  QString line = t.prepareFailed;
  if (!reason.isEmpty()) line += QStringLiteral(" (") + reason + QLatin1Char(')');
  LogError(ToolLog::Stamp(line));
  window_.page_->SetAction(t.prepareFailed);
  window_.page_->JobEnded(false);
  FinishBurnJob();
}

void BurnRoad::StartJob() {
  auto* sdk = &window_.Sdk();
  burning_ = true;
  phase_ = Phase::Burning;
  const std::shared_ptr<std::atomic<bool>> hold = holdStart_;
  if (!window_.runner_->Start([sdk, hold] {
        if (hold->load()) return kHeldBack;
        return sdk->Burn() ? 0 : sdk->LastError();
      })) {
    burning_ = false;
    PrepareFailed(window_.words_.burnFailed);
  }
}

bool BurnRoad::ConfirmCancel() {
  const BurnWords& t = window_.words_;
  const QString question = t.cancel1 + QStringLiteral("\n\n") + t.cancel2;
  // Before the job starts there is none that could end while the question is up.
  const bool yes = window_.runner_->Busy()
                       ? window_.AskToStopJob(question)
                       : phase_ == Phase::Preparing && window_.stopAsk_(question);
  if (!yes) return false;
  // The job may have ended while the question was up: then there is nothing left to stop.
  if (!burning_ && phase_ != Phase::Preparing) return false;
  window_.page_->Cancelling();
  cancelRequested_ = true;
  if (holdStart_) holdStart_->store(true);
  return true;
}

void BurnRoad::Cancel() {
  if (Verifying()) {
    // One line for the stop, however often it is asked for.
    if (!readBack_ || readBack_->Stopping()) return;
    readBack_->Cancel();
    LogError(ToolLog::Stamp(window_.words_.cancelled));
    return;
  }
  if (!burning_ && phase_ != Phase::Preparing) return;
  if (ConfirmCancel() && burning_) window_.runner_->Cancel();
}

void BurnRoad::FirstProgress(double imageSize) {
  if (!burning_) return;
  const BurnWords& t = window_.words_;
  ProgressPage& page = *window_.page_;
  const QString size = SizeText(imageSize, page.Words());
  if (window_.hooks_.totalFiles) {
    page.Log(QString::number(window_.hooks_.totalFiles()) + QLatin1Char(' ') + t.files +
             QStringLiteral(" (") + size + QLatin1Char(')'));
  } else {
    page.Log(size);
  }
  page.Log(t.burnStart);
}

void BurnRoad::JobFinished(const framework::JobResult& result) {
  // The erase form's jobs end through the same runner.
  if (!burning_) return;
  burning_ = false;
  BurnerWindow& w = window_;
  const BurnWords& t = w.words_;
  ProgressPage& page = *w.page_;
  const bool succeeded = result.Succeeded();
  if (succeeded) {
    jobFailed_ = false;
    page.SetAction(t.success);
    page.Log(t.burnSuccess, LogKind::Success);
    w.Context().Session().PlaySound(framework::Sound::Success);
  } else {
    QString error = result.error;
    if (!result.started) {
      error = result.startCode == kHeldBack ? t.cancelled : w.Sdk().LastErrorText();
      if (error.isEmpty()) error = QString::number(result.startCode);
    }
    jobFailed_ = true;
    copies_.Stop();
    LogError(ToolLog::Stamp(t.burnFailed + QStringLiteral(" (") + error + QLatin1Char(')')));
    page.SetAction(t.failed);
    w.Context().Session().PlaySound(framework::Sound::Failure);
  }
  // The display stops here, so that nothing it still held overwrites the end.
  page.JobEnded(succeeded);
  // The box decides as it stands now: it may have been changed while the disc was written.
  const bool verify = page.VerifyBox() && page.VerifyBox()->isChecked() &&
                      (!w.hooks_.verifiesFiles || w.hooks_.verifiesFiles());
  if (succeeded && verify) {
    StartVerify();
  } else {
    FinishBurnJob();
  }
}

void BurnRoad::StartVerify() {
  BurnerWindow& w = window_;
  const BurnWords& t = w.words_;
  ProgressPage& page = *w.page_;
  phase_ = Phase::Verifying;
  verifyFailed_ = false;
  w.Sdk().ClearAll();
  page.SetDiscCaption(t.verifyProgress);
  const int total = w.hooks_.totalFiles ? w.hooks_.totalFiles() : 0;
  const QString ofTotal =
      total > 0 ? QLatin1Char(' ') + page.Words().of + QLatin1Char(' ') + QString::number(total)
                : QString();
  page.DiscBar().setRange(0, std::max(total, 1));
  page.DiscBar().setValue(0);
  page.SetWrittenText(QStringLiteral("0") + ofTotal + QLatin1Char(' ') + t.checked);
  readBack_ = std::make_unique<ReadBack>(w.Sdk());
  connect(readBack_.get(), &ReadBack::Reading, this, [this, ofTotal](const QString& path, int n) {
    ProgressPage& p = *window_.page_;
    if (p.DiscBar().value() < p.DiscBar().maximum()) {
      p.DiscBar().setValue(std::min(n, p.DiscBar().maximum()));
    }
    p.SetWrittenText(QString::number(n) + ofTotal + QLatin1Char(' ') + window_.words_.checked);
    p.BufferCaption().setText(window_.words_.verifyFile + QLatin1Char(' ') +
                              path.section(QLatin1Char('\\'), -1));
  });
  connect(readBack_.get(), &ReadBack::Failed, this, [this](const ReadFailure& failure) {
    LogError(ToolLog::Stamp(window_.words_.unableRead + QLatin1Char(' ') +
                            framework::ShownDiscPath(failure.folder + failure.name)));
  });
  connect(readBack_.get(), &ReadBack::Finished, this, &BurnRoad::VerifyFinished);
  // The disc is read through the engine's session reader: the system did not mount it, and no
  // mount of an old file system is left to be forgotten. The walk runs before its line is
  // logged, so that a cancel from then on reaches it.
  const bool started = readBack_->Start();
  page.Log(t.verifyStart);
  if (!started) {
    ReadBackResult nothing;
    nothing.treeUnreadable = true;
    VerifyFinished(nothing);
  }
}

void BurnRoad::VerifyFinished(const ReadBackResult& result) {
  const BurnWords& t = window_.words_;
  ProgressPage& page = *window_.page_;
  // The file the stop cut short was not read whole: it is told as one that was not.
  if (result.cutShort) {
    LogError(
        ToolLog::Stamp(t.unableRead + QLatin1Char(' ') +
                       framework::ShownDiscPath(result.cutShort->folder + result.cutShort->name)));
  }
  page.BufferCaption().setText(page.Words().buffer + QLatin1Char(':'));
  // A stopped walk checked only part of the disc: it never tells a verified one.
  if (result.Succeeded() && result.files > 0) {
    page.Log(t.verifySuccess + QStringLiteral(" (") + QString::number(result.files) +
                 QLatin1Char(' ') + t.checked + QLatin1Char(')'),
             LogKind::Success);
  } else {
    verifyFailed_ = true;
    LogError(ToolLog::Stamp(t.verifyFailed));
  }
  // The walk has ended on its worker; the object goes once this signal has been handled.
  if (readBack_) readBack_.release()->deleteLater();
  FinishBurnJob();
}

// The end of each copy: of its job, its read-back, or a start that failed.
void BurnRoad::FinishBurnJob() {
  BurnerWindow& w = window_;
  ProgressPage& page = *w.page_;
  auto& sdk = w.Sdk();
  phase_ = Phase::Ending;
  burning_ = false;
  if (sdk.Active()) sdk.ClearAll();
  if (w.Log().Lines().size() > kSummaryAfterLines) {
    w.AddToLog(QString(), LogKind::Information);
    page.LogTotalTime();
    page.LogAverageSpeed(chosenSpeed_);
  }
  const bool good = !jobFailed_ && !verifyFailed_;
  if (good) {
    ++good_;
  } else {
    runFailed_ = true;
  }
  page.RunEnded(good);
  UnlockAndEject(sdk, w.Drives().DriveSlot(), w.settings_.eject);
  page.SaveLog(false);
  ++copies_.done;
  if (copies_.More() && !stopRequested_) {
    w.setWindowTitle(page.BaseCaption());
    phase_ = Phase::Checks;
    QTimer::singleShot(0, this, &BurnRoad::BeforeBurn);
    return;
  }
  EndRun();
}

// The run is over: shut down (after a burn), close after "-X", or stay with the finished
// progress page.
void BurnRoad::EndRun(bool mayShutDown) {
  BurnerWindow& w = window_;
  phase_ = Phase::Idle;
  burning_ = false;
  exitCode_ = !runFailed_ && good_ == copies_.copies ? 0 : 1;
  emit RunEnded();
  const bool closing =
      w.ProgressShown() ? w.page_->CloseAfterRun(w.exitAfterRun_, mayShutDown) : w.exitAfterRun_;
  if (closing && !w.ProgressShown()) w.close();
  if (!closing && closeAfterRun_) w.close();
}

void BurnRoad::LogError(const QString& text) { window_.LogError(text); }

// ---- The window

BurnerWindow::BurnerWindow(framework::ToolContext& context, const Setup& setup, QWidget* parent)
    : DiscToolWindow(context, setup, parent) {
  runner_ = std::make_unique<framework::JobRunner>(context.Session(), [this] { Sdk().Abort(); });
  runner_->Attach(Sdk());
  SetJobRunner(runner_.get());
  offer_ = std::make_unique<EraseOffer>(Sdk(), *runner_, eraseWords_);
  road_ = std::make_unique<BurnRoad>(*this);
  runPrompt_ = [](InsertDiscPrompt& prompt) { return prompt.exec() == QDialog::Accepted; };
  ask_ = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
  };
  stopAsk_ = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
  };
  // Files of a higher priority go first on the disc.
  Sdk().SetOnCompareFilesForArrangement(framework::sdk::HigherPriorityFirst);
  SetCancelQuestion([this] {
    if (road_->Verifying()) return false;
    return road_->ConfirmCancel();
  });

  page_ = new ProgressPage(*this, *runner_, {false, true, true});
  pages_ = new QStackedWidget;
  // Until the tool gives its compilation page, an empty one stands for it.
  compilationPage_ = new QWidget;
  pages_->addWidget(compilationPage_);
  pages_->addWidget(page_);
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(pages_, 1);
  setCentralWidget(central);

  page_->AddTexts(Texts());
  words_.AddTo(Texts());
  eraseWords_.AddTo(Texts());

  connect(&page_->CancelButton(), &QPushButton::clicked, this, &BurnerWindow::CancelJob);
  connect(&page_->AdvanceButton(), &QPushButton::clicked, this, &BurnerWindow::ShowCompilationPage);
  connect(&Drives(), &DrivePanel::DriveChosen, this, [this] { RefreshDrive(); });
  connect(&Drives(), &DrivePanel::SpeedChosen, this, [this] { ApplySpeed(); });
  connect(runner_.get(), &framework::JobRunner::Finished, road_.get(), &BurnRoad::JobFinished);
  connect(page_, &ProgressPage::FirstProgress, road_.get(), &BurnRoad::FirstProgress);
  connect(runner_.get(), &framework::JobRunner::ReadyToClose, this, [this] { close(); });
  connect(road_.get(), &BurnRoad::RunEnded, this, &BurnerWindow::RunEnded);
}

BurnerWindow::~BurnerWindow() = default;

void BurnerWindow::SetBurnSettings(const BurnSettings& settings) {
  settings_ = settings;
  runner_->SetKeepAwake(settings.keepAwake);
}

void BurnerWindow::SetExitAfterRun(bool on) {
  exitAfterRun_ = on;
  if (!on) return;
  // Nobody is there to answer: each question's "no" ends the run as a failure.
  runPrompt_ = [](InsertDiscPrompt&) { return false; };
  ask_ = [](const QString&) { return false; };
  offer_->SetQuestion([this](QWidget*, const QString& text) {
    PrintError(text);
    return false;
  });
  // A start that fails (no recorder, no engine) tells why, and the window closes at once with
  // the run failed, with no form waiting for a click.
  SetFailureSink([this](const StartupFailureView& view) {
    startFailed_ = true;
    PrintError(StartupFailureText(view));
  });
}

void BurnerWindow::SetStopQuestion(StopQuestion ask) {
  stopAsk_ = ask;
  ToolWindow::SetStopQuestion(std::move(ask));
}

void BurnerWindow::SetCompilationPage(QWidget* page) {
  pages_->removeWidget(compilationPage_);
  delete compilationPage_;
  compilationPage_ = page;
  pages_->insertWidget(0, page);
  pages_->setCurrentWidget(page);
}

void BurnerWindow::SetToolbar(QWidget* toolbar) {
  toolbar_ = toolbar;
  static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, toolbar);
}

QMenu* BurnerWindow::AddRecorderMenu() {
  recorderMenu_ = menuBar()->addMenu(QString());
  QAction* info = recorderMenu_->addAction(QString(), this, &BurnerWindow::ShowDiscInformation);
  info->setShortcut(QKeySequence(Qt::Key_F5));
  QAction* eject = recorderMenu_->addAction(QString(), this, &BurnerWindow::Eject);
  eject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* refresh = recorderMenu_->addAction(QString(), this, &BurnerWindow::RefreshDrive);
  QAction* erase = recorderMenu_->addAction(QString(), this, &BurnerWindow::EraseDisc);
  erase->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  const auto text = [](QAction* action) {
    return [action](const QString& value) { action->setText(value); };
  };
  auto& t = Texts();
  t.Add(QStringLiteral("Menus"), QStringLiteral("Recorder"), words_.recorder,
        [menu = recorderMenu_](const QString& value) {
          menu->setTitle(value.contains(QLatin1Char('&')) ? value : QLatin1Char('&') + value);
        });
  t.Add(QStringLiteral("v2.3.0"), QStringLiteral("Probera"), words_.discInfo, text(info));
  t.Add(QStringLiteral("Menus"), QStringLiteral("Eject"), words_.eject, text(eject));
  t.Add(QStringLiteral("Captions3"), QStringLiteral("Refresh"), words_.refresh, text(refresh));
  t.Add(QStringLiteral("v3.0"), QStringLiteral("Erase"), words_.erase, text(erase));
  return recorderMenu_;
}

bool BurnerWindow::ProgressShown() const { return pages_->currentWidget() == page_; }

QString BurnerWindow::DriveLetter() { return Drives().DriveEntry().left(1); }

void BurnerWindow::PrintError(const QString& text) {
  if (!exitAfterRun_) return;
  std::fprintf(stderr, "%s: %s\n", Context().Application().toLocal8Bit().constData(),
               text.toLocal8Bit().constData());
  std::fflush(stderr);
}

void BurnerWindow::LogError(const QString& text) {
  AddToLog(text, LogKind::Error);
  PrintError(text);
}

void BurnerWindow::EnableCommands(bool on) {
  for (QAction* menu : menuBar()->actions()) menu->setEnabled(on);
  if (toolbar_) toolbar_->setVisible(on);
}

void BurnerWindow::RefreshDrive() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  Sdk().SetBurnDevice(slot);
  disc_ = ReadDisc();
  SdkSpeedDrive drive(Sdk());
  ShownSpeeds shown;
  if (disc_.noDisc) {
    // Without a disc the recorder cannot tell its speeds: the tool's list for the disc it
    // expects, and the recorder at its maximum until a speed is chosen.
    drive.SetBurnSpeed(-1);
    shown.list = hooks_.noDiscSpeeds ? hooks_.noDiscSpeeds() : SpeedList::Fixed();
  } else {
    shown.list = BuildSpeedList(drive, false);
  }
  shown.choice = InitialChoice(shown.list, settings_.lowSpeed);
  // The optimal speed is the second fastest one offered.
  if (settings_.optimalSpeed && !settings_.lowSpeed && shown.list.entries.size() >= 2) {
    shown.choice = 1;
  }
  drive.SetBurnSpeed(SpeedOfChoice(shown.list, shown.choice, settings_.lowSpeed));
  Drives().ShowSpeeds(shown.list, shown.choice);
}

void BurnerWindow::ApplySpeed() {
  if (!Sdk().Active()) return;
  Sdk().SetBurnSpeed(SpeedOfChoice(Drives().Speeds(), Drives().SpeedChoice(), settings_.lowSpeed));
}

void BurnerWindow::ShowDiscInformation() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  Sdk().SetBurnDevice(slot);
  disc_ = ReadDisc();
  SdkDiscSource source(Sdk());
  DiscInfoForm form(DescribeDisc(disc_.medium, disc_.noDisc, source), DiscToolWindow::Words().close,
                    this);
  form.exec();
}

void BurnerWindow::Eject() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  UnlockAndEject(Sdk(), slot, true);
  RefreshDrive();
}

void BurnerWindow::EraseDisc() {
  const int slot = Drives().DriveSlot();
  if (slot <= 0 || !Sdk().Active() || Busy()) return;
  if (hooks_.stopPlaying) hooks_.stopPlaying();
  Sdk().SetBurnDevice(slot);
  disc_ = ReadDisc();
  if (disc_.noDisc) return Report(words_.noDisc, true);
  if (!IsErasable(disc_.medium.MediumTypeCode)) return Report(words_.noErase, true);
  const QString question = words_.inDrive + QStringLiteral(" \"") + DriveLetter() +
                           QStringLiteral(":\" ") + words_.willErase + QLatin1Char('\n') +
                           words_.eraseNote + QStringLiteral("\n\n") + words_.okErase;
  if (!ask_(question)) return;
  QString error;
  {
    EraseForm form(Sdk(), *runner_, true, words_.erasing, this);
    form.exec();
    error = form.Error();
  }
  Report(error.isEmpty() ? words_.eraseSuccess : error, !error.isEmpty());
  RefreshDrive();
}

void BurnerWindow::ShowCompilationPage() {
  if (road_->Running()) return;
  page_->Leave();
  pages_->setCurrentWidget(compilationPage_);
  EnableCommands(true);
  CompilationShown();
}

void BurnerWindow::closeEvent(QCloseEvent* event) {
  // The read-back is no engine job: the window stays until the walk has stopped, and the run
  // then ends as not verified.
  if (road_->Verifying()) {
    road_->Cancel();
    road_->closeAfterRun_ = true;
    road_->stopRequested_ = true;
    event->ignore();
    return;
  }
  if (!runner_->Busy() && road_->Running()) {
    // Between the checks and the job, and between copies: the run stops where it can, and the
    // window closes once it has ended.
    if (road_->phase_ == BurnRoad::Phase::Preparing) {
      if (road_->ConfirmCancel()) road_->closeAfterRun_ = true;
    } else {
      road_->stopRequested_ = true;
      road_->closeAfterRun_ = true;
    }
    event->ignore();
    return;
  }
  DiscToolWindow::closeEvent(event);
}

}  // namespace recorder
