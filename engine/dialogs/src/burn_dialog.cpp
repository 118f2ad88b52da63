// The burn dialog: burns the engine's project (or, in image mode, a given image file) to the
// chosen recorder or the image recorder, with the optional simulation first, copies one after
// another and the verification, and shows the progress. The rules of its runs live in BurnRun;
// this window shows them and makes the engine calls.
//
// Object names: the dialog "burnDialog"; "device", "rescan", "progress", "buffer", "status",
// "written", "elapsed", "remaining", "stop", "start", "settings", "saveLog", "exit"; their
// labels "deviceLabel", "progressLabel", "bufferLabel", "statusLabel", "writtenLabel",
// "elapsedLabel", "remainingLabel"; the sheet
// "project" with the pages of settings_pages.h; the save dialogs "imageFile" and "logFile"; the
// message boxes "burnNow", "nextDisc" and "replaceImage".
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/burn_run.h"
#include "dialogs/common.h"
#include "dialogs/device_chooser.h"
#include "dialogs/dialogs.h"
#include "dialogs/engine_link.h"
#include "dialogs/event_bridge.h"
#include "dialogs/gui_thread.h"
#include "dialogs/image_target.h"
#include "dialogs/localizer.h"
#include "dialogs/remaining_time.h"
#include "dialogs/settings_pages.h"
#include "dialogs/status_line.h"
#include "dialogs/window_frame.h"
#include "platform/device_events.h"

namespace dialogs {
namespace {

constexpr int32_t kFileExists = 12;
constexpr int32_t kPreparing = 705;
constexpr int32_t kFinalizing = 706;
constexpr int32_t kAborting = 708;
constexpr int32_t kInsertNextDisc = 711;
constexpr int32_t kStartingVerify = 712;
constexpr int32_t kCompletedWithErrors = 713;
constexpr int32_t kVerifyingFile = 714;
constexpr int32_t kSimulationGood = 756;
constexpr int32_t kBurnNow = 757;
constexpr int32_t kSaveLog = 771;

// The pause before the real burn after a simulation and before asking for the next disc, so
// that the drive has settled.
constexpr int kSettleMs = 500;

QProgressBar* NewBar(const char* name) {
  auto* bar = new QProgressBar;
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, kProgressMaximum);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QLabel* NewLabel(const char* name, const QString& text = {}) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

template <typename Button>
Button* NewButton(const char* name, const QString& text) {
  auto* button = new Button(text);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

class BurnDialog final : public QDialog {
 public:
  BurnDialog(const VxDialogsTable& table, const VxDialogRequest& request)
      : link_(table),
        imagePath_(FromVx(request.imagePath)),
        imageMode_(!imagePath_.isEmpty()),
        autoStart_(request.autoStart != 0),
        allowSettings_(request.allowSettings != 0),
        showSettings_(allowSettings_ && request.showSettings != 0),
        device_(new DeviceChooser(table)) {
    setObjectName(QStringLiteral("burnDialog"));
    link_->GetProjectType(&projectType_);
    Build();
    LocalizeTree(this, link_);
    // After the keys: the caller's caption is shown as given, "##" and all.
    const QString caption = FromVx(request.caption);
    setWindowTitle(caption.isEmpty() ? link_.Text(kBurnerTitle) : caption);
    events_ = std::make_unique<EventSubscription>(link_.Table(), this, Events());
    // A disc put in or taken out, or a drive that comes or goes, makes the speeds unknown.
    watch_ = platform::devices::GetDeviceEventSource().Watch([this](const auto&) {
      QMetaObject::invokeMethod(
          this, [this] { ResetSpeeds(); }, Qt::QueuedConnection);
    });
    SetStatus(link_.Text(kWaitingText));
    device_->Fill();
    Refresh();
    FinishWindow(this, std::vector<QWidget*>(pages_.begin(), pages_.end()));
    if (autoStart_) QTimer::singleShot(0, this, [this] { Start(); });
  }

  ~BurnDialog() override {
    // No event reaches the window from here on; the last start call has answered, since the
    // dialog closes only when idle.
    watch_.reset();
    events_.reset();
    if (worker_.joinable()) worker_.join();
    if (imageFileChosen_) link_->SetImageFilePath(u"");
  }

  // Esc and the window's close box take the way of Exit.
  void reject() override { Exit(); }

 private:
  void Build() {
    rescan_ = NewButton<QPushButton>("rescan", QStringLiteral("##Rescan##"));
    progress_ = NewBar("progress");
    buffer_ = NewBar("buffer");
    status_ = new StatusLine;
    status_->setMinimumWidth(360);
    written_ = NewLabel("written");
    elapsed_ = NewLabel("elapsed");
    remaining_ = NewLabel("remaining");
    settings_ = NewButton<QCheckBox>("settings", QStringLiteral("##Einstellungen##"));
    saveLog_ = NewButton<QPushButton>("saveLog", link_.Text(kSaveLog));
    stop_ = NewButton<QPushButton>("stop", QStringLiteral("##Stop##"));
    start_ = NewButton<QPushButton>("start", QStringLiteral("##Start##"));
    exit_ = NewButton<QPushButton>("exit", QStringLiteral("##Beenden##"));
    start_->setDefault(true);

    auto* grid = new QGridLayout;
    auto* deviceLabel = NewLabel("deviceLabel", QStringLiteral("##Laufwerk##"));
    deviceLabel->setBuddy(device_);
    grid->addWidget(deviceLabel, 0, 0);
    grid->addWidget(device_, 0, 1);
    grid->addWidget(rescan_, 0, 2);
    grid->addWidget(NewLabel("progressLabel", QStringLiteral("##Verlauf##")), 1, 0);
    grid->addWidget(progress_, 1, 1, 1, 2);
    grid->addWidget(NewLabel("bufferLabel", QStringLiteral("##Buffer##")), 2, 0);
    grid->addWidget(buffer_, 2, 1, 1, 2);
    grid->addWidget(NewLabel("statusLabel", QStringLiteral("##Status##")), 3, 0, Qt::AlignTop);
    grid->addWidget(status_, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* figures = new QHBoxLayout;
    figures->addWidget(NewLabel("writtenLabel", QStringLiteral("##Geschrieben##")));
    figures->addWidget(written_);
    figures->addStretch();
    figures->addWidget(NewLabel("elapsedLabel", QStringLiteral("##Gesamtzeit##")));
    figures->addWidget(elapsed_);
    figures->addStretch();
    figures->addWidget(NewLabel("remainingLabel", QStringLiteral("##Verbleibend##")));
    figures->addWidget(remaining_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings_);
    buttons->addWidget(saveLog_);
    buttons->addStretch();
    // Start first: it takes its Alt letter before Stop, which shows only while Start cannot.
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addWidget(exit_);

    PageSetup setup;
    setup.imageMode = imageMode_;
    setup.projectType = projectType_;
    sheet_ = new QTabWidget;
    sheet_->setObjectName(QStringLiteral("project"));
    pages_ = MakeSettingsPages(link_, setup, sheet_);
    for (SettingsPage* page : pages_) sheet_->addTab(page, page->Title());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(figures);
    layout->addLayout(buttons);
    layout->addWidget(sheet_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    settings_->setChecked(showSettings_);
    settings_->setVisible(allowSettings_);
    connect(settings_, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(device_, &DeviceChooser::BurnDeviceSet, this, [this](int32_t result) {
      SetStatus(result == VX_OK ? link_.Text(kWaitingText) : link_.Text(result));
      ResetSpeeds();
    });
    // The multi-device dialog has shown its own refusals.
    connect(device_, &DeviceChooser::DevicesChosen, this, [this] { ResetSpeeds(); });
    connect(rescan_, &QPushButton::clicked, this, [this] { Rescan(); });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
    connect(exit_, &QPushButton::clicked, this, [this] { Exit(); });
    connect(saveLog_, &QPushButton::clicked, this, [this] { SaveLog(); });
  }

  EngineEvents Events() {
    EngineEvents events;
    events.process = [this](float percent, float deviceBuffer, float, double written, double size) {
      Progress(percent, deviceBuffer, written, size);
    };
    events.finalize = [this] {
      if (!run_.Busy()) return;
      progress_->setValue(ProgressValue(0));
      SetStatus(link_.Text(kFinalizing));
    };
    events.burnDone = [this](const QString& errorText) {
      if (!run_.Busy()) return;
      run_.BurnDone(errorText.toStdU16String());
      SetStatus(errorText.isEmpty() ? link_.Text(kCompletedText) : errorText);
    };
    events.startVerify = [this] {
      if (!run_.Busy()) return;
      run_.StartVerify();
      progress_->setValue(ProgressValue(0));
      SetStatus(link_.Text(kStartingVerify));
      Refresh();
    };
    events.verifyFile = [this](const QString& fileName) {
      if (!run_.Busy()) return;
      run_.VerifyFile();
      SetStatus(link_.Format(kVerifyingFile, fileName));
      Refresh();
    };
    events.verifyDone = [this](int32_t errorCount) {
      if (!run_.Busy()) return;
      run_.VerifyDone(errorCount);
      progress_->setValue(0);
      SetStatus(errorCount == 0 ? link_.Text(kCompletedText)
                                : link_.Format(kCompletedWithErrors, errorCount));
      Refresh();
    };
    events.jobDone = [this] { Follow(run_.JobDone()); };
    events.infoText = [this](const QString& text, int32_t) { SetStatus(text); };
    return events;
  }

  void Progress(float percent, float deviceBuffer, double written, double size) {
    if (run_.ProgressMuted()) return;
    progress_->setValue(ProgressValue(percent));
    buffer_->setValue(ProgressValue(deviceBuffer));
    const qint64 seconds = runTime_.elapsed() / 1000;
    if (seconds >= 1) elapsed_->setText(ClockText(seconds));
    if (written > 0) written_->setText(QString::asprintf("%.2f MB", written / 1048576.0));
    remaining_->setText(remainingTime_.Update(static_cast<int64_t>(size),
                                              static_cast<int64_t>(written), runTime_.elapsed()));
  }

  void SetStatus(const QString& text) { status_->SetMessage(text); }

  // Shows the run's state: Stop, the controls, the settings area.
  void Refresh() {
    const bool idle = !run_.Busy();
    stop_->setVisible(run_.StopShown());
    stop_->setEnabled(run_.StopEnabled());
    for (QWidget* control : {static_cast<QWidget*>(device_), static_cast<QWidget*>(start_),
                             static_cast<QWidget*>(settings_), static_cast<QWidget*>(rescan_)}) {
      control->setEnabled(idle);
    }
    exit_->setEnabled(idle);
    exit_->setVisible(idle);
    for (SettingsPage* page : pages_) page->setEnabled(idle);
    // The settings are folded away while a run is under way.
    sheet_->setVisible(idle && settings_->isChecked());
  }

  void ResetSpeeds() {
    for (SettingsPage* page : pages_) page->ResetSpeeds();
  }

  void Rescan() {
    if (const VxResult result = link_->RescanDevices(); result != VX_OK) {
      SetStatus(link_.Text(result));
    }
    device_->Fill();
  }

  // Start, autoStart, and the real burn after a confirmed simulation.
  void Start() {
    // The project as the user left it, before the first run's overrides reach it.
    if (!overridden_) {
      projectBefore_ = UnchangedOptions();
      overridden_ = link_->GetOptions(&projectBefore_) == VX_OK;
    }
    SetStatus(link_.Text(kPreparing));
    toImageRecorder_ = device_->currentText().startsWith(QLatin1Char('#'));
    PravikProjectOptions options = UserOptions();
    if (toImageRecorder_) ImageRecorderOverrides(options);
    run_.PlanStart(options, toImageRecorder_);
    snapshot_ = options;
    link_->SetOptions(&snapshot_);
    for (SettingsPage* page : pages_) {
      if (const VxResult result = page->ApplyToEngine(); result != VX_OK) {
        SetStatus(link_.Text(result));
        run_.StartRefused();
        GiveBackOverrides();
        Refresh();
        return;
      }
    }
    run_.StartAccepted(CopiesWanted());
    Refresh();
    if (toImageRecorder_) {
      ChooseImageFile();
    } else {
      Launch();
    }
  }

  // The record of the pages' values over the project as the user left it: what an earlier
  // start overrode (a simulation's eject, the image recorder's one copy) is given back first.
  PravikProjectOptions UserOptions() {
    GiveBackOverrides();
    return PageOptions(link_, imageMode_, pages_);
  }

  // Gives the project back what the starts overrode: whenever no run is on, it holds the user's
  // values, which a page first shown then reads.
  void GiveBackOverrides() {
    if (!overridden_) return;
    const PravikProjectOptions undone = BurnRun::OverridesUndone(projectBefore_);
    link_->SetOptions(&undone);
  }

  // The copies of the record sent, else the project's.
  int32_t CopiesWanted() const {
    if (snapshot_.NCopies > 0) return snapshot_.NCopies;
    PravikProjectOptions project = UnchangedOptions();
    if (link_->GetOptions(&project) == VX_OK && project.NCopies > 0) return project.NCopies;
    return 1;
  }

  void ChooseImageFile() {
    const bool binCue = WritesBinCue(projectType_);
    auto* chooser = new QFileDialog(this);
    chooser->setObjectName(QStringLiteral("imageFile"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: it takes a new name, and the question before replacing is ours, since
    // a BIN image brings its cue sheet.
    chooser->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setFileMode(QFileDialog::AnyFile);
    chooser->setNameFilter(binCue ? QStringLiteral("CUE/BIN Files (*.bin)")
                                  : QStringLiteral("ISO Files (*.iso)"));
    chooser->setWindowTitle(windowTitle());
    connect(chooser, &QFileDialog::finished, this, [this, chooser, binCue](int result) {
      const QStringList chosen = chooser->selectedFiles();
      if (result != QDialog::Accepted || chosen.isEmpty()) {
        SetStatus(link_.Text(kWaitingText));
        Follow(run_.Cancelled());
        return;
      }
      ReplaceOrAsk(ImageTargetFor(chosen.first(), binCue));
    });
    chooser->open();
  }

  // Asks before files of the image are replaced: yes removes them (the recorder writes over
  // nothing), no goes back to the choice.
  void ReplaceOrAsk(const ImageTarget& target) {
    QStringList existing;
    for (const QString& file : target.files) {
      if (QFile::exists(file)) existing << file;
    }
    if (existing.isEmpty()) {
      UseImageFile(target);
      return;
    }
    // The engine's text tells that the file exists; it has none that asks to replace it, so
    // that short question is ours.
    auto* box =
        new QMessageBox(QMessageBox::Question, windowTitle(),
                        link_.Text(kFileExists) + QLatin1Char('\n') +
                            existing.join(QLatin1Char('\n')) + QStringLiteral("\n\nReplace it?"),
                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("replaceImage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, target, existing](int answer) {
      if (answer != QMessageBox::Yes) {
        ChooseImageFile();
        return;
      }
      for (const QString& file : existing) {
        if (!QFile::remove(file)) {
          SetStatus(QFile(file).errorString());
          Follow(run_.Cancelled());
          return;
        }
      }
      UseImageFile(target);
    });
    box->open();
  }

  void UseImageFile(const ImageTarget& target) {
    if (const VxResult result = link_->SetImageFilePath(ToVx(target.image).c_str());
        result != VX_OK) {
      SetStatus(link_.Text(result));
      Follow(run_.Cancelled());
      return;
    }
    imageFileChosen_ = true;
    Launch();
  }

  // Starts a run on the worker: the first, the real burn after a simulation, and each copy.
  void Launch() {
    if (worker_.joinable()) worker_.join();
    run_.RunStarting();
    runTime_.start();
    remainingTime_.Reset();
    Refresh();
    const VxDialogsTable table = link_.Table();
    const std::u16string image = ToVx(imagePath_);
    const PravikProjectOptions options = snapshot_;
    const bool imageMode = imageMode_;
    worker_ = std::thread([this, table, image, options, imageMode] {
      VxResult result = VX_OK;
      if (imageMode) {
        result = table.BurnISO(image.c_str(), &options);
      } else {
        result = table.Prepare();
        if (result == VX_OK) result = table.Burn();
      }
      QMetaObject::invokeMethod(
          this, [this, result] { StartReturned(result); }, Qt::QueuedConnection);
    });
  }

  void StartReturned(VxResult result) {
    const BurnRun::Next next = run_.StartReturned(result);
    if (result != VX_OK) SetStatus(link_.Text(result));
    if (next == BurnRun::Next::AskNextCopy) {
      // The disc is still missing: the message stays and the question comes again.
      EndOfRunShown();
      AskNextCopy();
      return;
    }
    Follow(next);
  }

  void Follow(BurnRun::Next next) {
    switch (next) {
      case BurnRun::Next::Nothing:
        break;
      case BurnRun::Next::Idle:
        EndOfRunShown();
        GiveBackOverrides();
        break;
      case BurnRun::Next::AskBurnNow:
        EndOfRunShown();
        AskBurnNow();
        break;
      case BurnRun::Next::AskNextCopy:
        EndOfRunShown();
        QTimer::singleShot(kSettleMs, this, [this] {
          // A failed run's text stays to be read while the next disc is asked for.
          if (!run_.LastRunFailed()) SetStatus(link_.Text(kWaitingText));
          AskNextCopy();
        });
        break;
      case BurnRun::Next::StartAgain:
        QTimer::singleShot(kSettleMs, this, [this] { Start(); });
        break;
      case BurnRun::Next::StartNextCopy:
        Launch();
        break;
    }
    Refresh();
  }

  void EndOfRunShown() {
    progress_->setValue(0);
    buffer_->setValue(0);
    remaining_->setText(ClockText(0));
    remainingTime_.Reset();
  }

  void AskBurnNow() {
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
                                link_.Text(kSimulationGood) + "\n" + link_.Text(kBurnNow),
                                QMessageBox::Yes | QMessageBox::No, this);
    Ask(box, "burnNow",
        [this](int answer) { Follow(run_.BurnNowAnswered(answer == QMessageBox::Yes)); });
  }

  void AskNextCopy() {
    auto* box =
        new QMessageBox(QMessageBox::Information, windowTitle(), link_.Text(kInsertNextDisc),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
    Ask(box, "nextDisc",
        [this](int answer) { Follow(run_.NextCopyAnswered(answer == QMessageBox::Ok)); });
  }

  template <typename Answered>
  void Ask(QMessageBox* box, const char* name, Answered answered) {
    box->setObjectName(QString::fromLatin1(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, answered);
    box->open();
  }

  void Stop() {
    run_.Stop();
    SetStatus(link_.Text(kAborting));
    link_->Abort();
    Refresh();
  }

  void Exit() {
    if (!run_.CanClose()) {
      if (!EngineGone()) {
        SetStatus(CannotCloseText(link_));
        return;
      }
      // Nothing of the run will come from an engine that is no more, nor can it take values.
      run_.EngineGone();
      done(QDialog::Accepted);
      return;
    }
    // The pages' values stay in the project; a run's overrides do not.
    const PravikProjectOptions options = UserOptions();
    link_->SetOptions(&options);
    for (SettingsPage* page : pages_) page->ApplyToEngine();
    done(QDialog::Accepted);
  }

  // Another thread has ended the engine: every call answers VX_NOT_ALLOWED.
  bool EngineGone() {
    int32_t type = -1;
    return link_->GetProjectType(&type) == VX_NOT_ALLOWED;
  }

  void SaveLog() {
    auto* chooser = new QFileDialog(this);
    chooser->setObjectName(QStringLiteral("logFile"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setOptions(QFileDialog::DontUseNativeDialog);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setFileMode(QFileDialog::AnyFile);
    chooser->setNameFilter(QStringLiteral("Log Files (*.log)"));
    chooser->setWindowTitle(link_.Text(kSaveLog));
    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
      const QStringList chosen = chooser->selectedFiles();
      if (result != QDialog::Accepted || chosen.isEmpty()) return;
      // The path as typed: no extension is added.
      if (const VxResult saved = link_->SaveLogToFile(ToVx(chosen.first()).c_str());
          saved != VX_OK) {
        SetStatus(link_.Text(saved));
      }
    });
    chooser->open();
  }

  EngineLink link_;
  const QString imagePath_;
  const bool imageMode_;
  const bool autoStart_;
  const bool allowSettings_;
  const bool showSettings_;
  int32_t projectType_ = -1;

  BurnRun run_;
  PravikProjectOptions snapshot_ = UnchangedOptions();
  PravikProjectOptions projectBefore_ = UnchangedOptions();
  bool overridden_ = false;  // a start has sent its record: projectBefore_ holds what it was
  bool toImageRecorder_ = false;
  bool imageFileChosen_ = false;
  QElapsedTimer runTime_;
  RemainingTime remainingTime_;

  DeviceChooser* device_;
  QPushButton* rescan_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QProgressBar* buffer_ = nullptr;
  StatusLine* status_ = nullptr;
  QLabel* written_ = nullptr;
  QLabel* elapsed_ = nullptr;
  QLabel* remaining_ = nullptr;
  QCheckBox* settings_ = nullptr;
  QPushButton* saveLog_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* exit_ = nullptr;
  QTabWidget* sheet_ = nullptr;
  std::vector<SettingsPage*> pages_;  // owned by the sheet

  std::unique_ptr<EventSubscription> events_;
  std::unique_ptr<platform::devices::DeviceWatch> watch_;
  std::thread worker_;
};

}  // namespace

int32_t RunBurnDialog(const VxDialogsTable& table, const VxDialogRequest& request) {
  return RunModal([&table, &request](const Done& done) {
    auto* dialog = new BurnDialog(table, request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [done] { done(VX_OK); });
    OpenModal(dialog);
  });
}

}  // namespace dialogs
