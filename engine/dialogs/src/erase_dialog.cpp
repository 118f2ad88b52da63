// The erase dialog. Object names, for tests and screenshots: the window "erase"; the
// recorder list "device" (DeviceChooser) and its label "deviceLabel", "rescan", the progress
// bar "progress" and its label "progressLabel", the status line "status" and its label
// "statusLabel", the buttons "fast" and "complete", the check box "eject" and "exit". It has no
// Stop: an erase runs to its end.
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <thread>

#include "dialogs/common.h"
#include "dialogs/device_chooser.h"
#include "dialogs/dialogs.h"
#include "dialogs/engine_link.h"
#include "dialogs/erase_run.h"
#include "dialogs/event_bridge.h"
#include "dialogs/gui_thread.h"
#include "dialogs/localizer.h"
#include "dialogs/status_line.h"
#include "dialogs/window_frame.h"

namespace dialogs {
namespace {

constexpr int32_t kErasingText = 704;  // "Erasing CD/DVD ..."

QPushButton* Button(const char* name, const char* key) {
  auto* button = new QPushButton(QString::fromLatin1(key));
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

QLabel* Label(const char* name, const char* key) {
  auto* label = new QLabel(QString::fromLatin1(key));
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

class EraseDialog : public QDialog {
 public:
  EraseDialog(const VxDialogsTable& table, const QString& caption)
      : engine_(table),
        devices_(new DeviceChooser(table)),
        progress_(new QProgressBar),
        status_(new StatusLine),
        fast_(Button("fast", "##Schnell##")),
        complete_(Button("complete", "##Vollstaendig##")),
        rescan_(Button("rescan", "##Rescan##")),
        exit_(Button("exit", "##Beenden##")),
        eject_(new QCheckBox(QStringLiteral("##Auswerfen##"))) {
    setObjectName(QStringLiteral("erase"));
    Lay();
    LocalizeTree(this, engine_);
    setWindowTitle(caption.isEmpty() ? engine_.Text(kEraserTitle) : caption);
    eject_->setObjectName(QStringLiteral("eject"));
    eject_->setChecked(true);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, kProgressMaximum);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    EngineEvents events;
    events.process = [this](float percent, float, float, double, double) {
      progress_->setValue(ProgressValue(percent));
    };
    events.eraseDone = [this](const QString& errorText) { EraseDone(errorText); };
    events_ = std::make_unique<EventSubscription>(table, this, std::move(events));

    devices_->Fill();
    status_->SetMessage(engine_.Text(kWaitingText));
    connect(devices_, &DeviceChooser::BurnDeviceSet, this, [this](int32_t result) {
      status_->SetMessage(result == VX_OK ? engine_.Text(kWaitingText) : engine_.Text(result));
    });
    connect(fast_, &QPushButton::clicked, this, [this] { Start(true); });
    connect(complete_, &QPushButton::clicked, this, [this] { Start(false); });
    connect(rescan_, &QPushButton::clicked, this, &EraseDialog::Rescan);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    // The events end with the window: none reaches it once it has ended.
    connect(this, &QDialog::finished, this, [this] { events_.reset(); });
    FinishWindow(this);
  }

  ~EraseDialog() override {
    events_.reset();
    if (worker_.joinable()) worker_.join();
  }

  // Exit, Esc and the close box: refused while an erase runs, unless the engine has gone
  // meanwhile (another thread ended it), whose erase will never report its end.
  void reject() override {
    if (run_.Busy()) {
      int32_t type = 0;
      if (engine_->GetProjectType(&type) != VX_NOT_ALLOWED) {
        status_->SetMessage(CannotCloseText(engine_));
        return;
      }
      run_.Abandon();
    }
    QDialog::reject();
  }

 private:
  void Lay() {
    auto* deviceLabel = Label("deviceLabel", "##Laufwerk##");
    deviceLabel->setBuddy(devices_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(deviceLabel, 0, 0);
    layout->addWidget(devices_, 0, 1);
    layout->addWidget(rescan_, 0, 2);
    layout->addWidget(Label("progressLabel", "##Verlauf##"), 1, 0);
    layout->addWidget(progress_, 1, 1, 1, 2);
    layout->addWidget(Label("statusLabel", "##Status##"), 2, 0, Qt::AlignTop);
    layout->addWidget(status_, 2, 1, 1, 2);
    layout->addWidget(eject_, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fast_);
    buttons->addWidget(complete_);
    buttons->addStretch(1);
    buttons->addWidget(exit_);
    layout->addLayout(buttons, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    devices_->setMinimumContentsLength(36);
    status_->setMinimumWidth(devices_->sizeHint().width());
  }

  void EnableControls(bool on) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{devices_, fast_, complete_, exit_, eject_, rescan_}) {
      control->setEnabled(on);
    }
  }

  // The start runs on a worker, which only answers: the window is this thread's alone.
  void Start(bool fast) {
    if (!run_.Start()) return;
    EnableControls(false);
    // Shown before the start, so that an end that comes first is not overwritten.
    status_->SetMessage(engine_.Text(kErasingText));
    if (worker_.joinable()) worker_.join();
    const bool eject = eject_->isChecked();
    worker_ = std::thread([this, fast, eject] {
      const int32_t result = engine_->Erase(fast ? 1 : 0, eject ? 1 : 0);
      QMetaObject::invokeMethod(
          this, [this, result] { Answered(result); }, Qt::QueuedConnection);
    });
  }

  void Answered(int32_t result) {
    if (worker_.joinable()) worker_.join();
    if (run_.Answered(result)) status_->SetMessage(engine_.Text(result));
    if (!run_.Busy()) EnableControls(true);
  }

  void EraseDone(const QString& errorText) {
    if (!run_.Done()) return;
    progress_->setValue(0);
    status_->SetMessage(errorText.isEmpty() ? engine_.Text(kCompletedText) : errorText);
    if (!run_.Busy()) EnableControls(true);
  }

  void Rescan() {
    const int32_t result = engine_->RescanDevices();
    if (result != VX_OK) status_->SetMessage(engine_.Text(result));
    devices_->Fill();
  }

  EngineLink engine_;
  DeviceChooser* devices_;
  QProgressBar* progress_;
  StatusLine* status_;
  QPushButton* fast_;
  QPushButton* complete_;
  QPushButton* rescan_;
  QPushButton* exit_;
  QCheckBox* eject_;
  EraseRun run_;
  std::unique_ptr<EventSubscription> events_;
  std::thread worker_;
};

}  // namespace

int32_t RunEraseDialog(const VxDialogsTable& table, const VxDialogRequest& request) {
  const QString caption = FromVx(request.caption);
  return RunModal([&table, caption](const Done& done) {
    auto* dialog = new EraseDialog(table, caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [done] { done(VX_OK); });
    OpenModal(dialog);
  });
}

}  // namespace dialogs
