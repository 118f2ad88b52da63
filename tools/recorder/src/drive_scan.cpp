/*
 * Starts the engine, lists the drives and reads the disc, with the slow calls on a worker thread
 * while a modal form holds the user's window. StartTool runs ScanDrives this way and turns a
 * failure into a view for the caller's callback; ReadDiscWaiting does the same for ReadDisc,
 * without a failure path. The worker writes its result into a local of the caller, which reads it
 * only after the thread has been joined. Failure texts are copied from StartupWords at the time of
 * the scan, so translations must be loaded before it.
 */
#include "recorder/drive_scan.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <thread>

#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_context.h"
#include "recorder/drive_panel.h"

namespace recorder {
namespace {

using framework::LogKind;
using framework::sdk::TInitASPIType;
using framework::sdk::TYarrowkinSDK;

}  // namespace

// An empty failure in the result means success, and then there is at least one drive. The rows
// follow the engine's device numbers from 1 upward, so row 0 is device 1; callers rely on this to
// turn a row into a device.
StartupResult ScanDrives(TYarrowkinSDK& sdk, bool burningDevicesOnly, const StartupWords& words) {
  StartupResult result;
  sdk.SetActive(true);
  if (!sdk.Active()) {
    result.failure = words.noSdk;
    return result;
  }
  const auto list = [&](bool recordersOnly) {
    sdk.SetBurningDevicesOnly(recordersOnly);
    return sdk.GetDevices();
  };
  bool listed = list(burningDevicesOnly);
  // With no recorder found, the search is repeated for all drives, so a machine with only a reader
  // still gets a list.
  if (listed && sdk.DeviceCount() == 0 && burningDevicesOnly) listed = list(false);
  if (listed && sdk.DeviceCount() == 0) {
    // The other way to the drives: through the ASPI layer.
    sdk.SetActive(false);
    // Set between switching the engine off and on, so that the new activation starts with this
    // type.
    sdk.SetInitASPIType(TInitASPIType::atWinASPI);
    sdk.SetActive(true);
    // If the engine does not come up again, listed becomes false and the error code below is
    // reported instead of a missing drive.
    listed = sdk.Active() && list(false);
  }
  if (!listed) {
    result.failure = words.scsiError + QLatin1Char(' ') + QString::number(sdk.LastError());
    return result;
  }
  if (sdk.DeviceCount() == 0) {
    // A marker rather than a text for the user: DescribeStartupFailure compares against it to
    // choose its wording.
    result.failure = QString::fromLatin1(kNoDriveFailure);
    return result;
  }
  for (int i = 1; i <= sdk.DeviceCount(); ++i) {
    sdk.GetDeviceInfo(i);
    const auto& info = sdk.DeviceInfo(i);
    // Only the first character of the entry is used: an entry starting with "D", vendor "V" and
    // product "P" give "D: V P".
    result.drives << sdk.GetDevicesEntry(i).left(1) + QStringLiteral(": ") + info.VendorID +
                         QLatin1Char(' ') + info.ProductID;
  }
  return result;
}

bool OpticalDevicePresent() {
  // Linux names optical drives sr0, sr1 and so on. They are device nodes, which entryList leaves
  // out unless QDir::System is given.
  return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*")}, QDir::System).isEmpty();
}

// Each field's current text serves as the default. The callbacks refer to the fields of this very
// object, so it must stay in place while the table can call them.
void StartupWords::AddTo(framework::TextTable& texts) {
  const auto word = [&texts](const char* section, const char* key, QString& field) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field](const QString& text) { field = text; });
  };
  word("v3.0", "Scan", scanning);
  word("Captions", "Gathering", gathering);
  word("v3.0", "NoSDK", noSdk);
  word("v15.5", "SCSIError", scsiError);
  word("v6.4", "Error", error);
  word("Trial", "NotFound", notFound);
  word("v3.0", "Reinstall", reinstall);
  word("v15.5", "InitFailed", initFailed);
  word("v15.5", "NoAccess", noAccess);
  word("v15.5", "Security", security);
  word("v15.5", "NoDrive", noDrive);
  word("v15.5", "Connected", connected);
  word("Buttons", "Close", close);
}

StartupFailureView DescribeStartupFailure(const QString& failure, bool opticalDevicePresent,
                                          const StartupWords& w) {
  StartupFailureView view;
  // Any failure other than the marker is already a readable text; it is shown as it is, followed
  // by the advice to reinstall.
  if (failure != QString::fromLatin1(kNoDriveFailure)) {
    view.caption = w.error;
    view.message = failure;
    view.lines = {{failure, LogKind::Error},
                  {{}, LogKind::Information},
                  {w.notFound, LogKind::Information},
                  {{}, LogKind::Information},
                  {w.reinstall, LogKind::Success}};
    return view;
  }
  view.caption = w.error + QStringLiteral(" 452");
  view.message = w.initFailed;
  view.lines = {{w.initFailed + QStringLiteral(" 452"), LogKind::Error}};
  const bool found = opticalDevicePresent;
  // A drive that the system sees but the engine did not list points to missing access, hence
  // noAccess with security; otherwise noDrive goes with connected.
  view.lines.push_back({found ? w.noAccess : w.noDrive, LogKind::Error});
  view.lines.push_back({{}, LogKind::Information});
  view.lines.push_back({found ? w.security : w.connected, LogKind::Summary});
  return view;
}

QString StartupFailureText(const StartupFailureView& view) {
  QStringList lines;
  for (const auto& line : view.lines) {
    // Empty lines only space out the view, so the plain text drops them.
    if (!line.text.isEmpty()) lines << line.text;
  }
  return lines.isEmpty() ? view.message : lines.join(QLatin1Char('\n'));
}

DiscState ReadDisc(TYarrowkinSDK& sdk) {
  DiscState state;
  const int device = sdk.BurnDevice();
  if (device > 0) sdk.GetDeviceInfo(device);
  // A successful read with an unknown medium type also counts as no disc, and the state then keeps
  // its initial values.
  if (sdk.GetMediumInformation(0) &&
      sdk.MediumInformation().MediumTypeCode != framework::sdk::TMediumTypeCode::mtcUnknown) {
    state.noDisc = false;
    state.medium = sdk.MediumInformation();
    state.mediumClass = ClassOf(state.medium.MediumTypeCode);
  }
  return state;
}

WaitForm::WaitForm(QWidget* parent, const QString& text) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(framework::kSuiteName));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 40);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->addWidget(label);
}

void WaitForm::Finish() {
  // Set before accept(), because Wait, reject and closeEvent hold the form open until they see it.
  done_ = true;
  accept();
}

void WaitForm::Wait() {
  // If Finish has already run, nothing would be left to end exec(), so it is skipped.
  if (!done_) exec();
  if (parentWidget() && parentWidget()->isVisible()) parentWidget()->window()->activateWindow();
}

void WaitForm::reject() {
  if (done_) QDialog::reject();
}

void WaitForm::closeEvent(QCloseEvent* event) {
  if (!done_) event->ignore();
}

// Blocks the caller until work is done, yet keeps its event loop running. work runs on another
// thread, so it must not touch widgets, and it must not throw, since an exception leaving a
// std::thread ends the program.
void RunWithWaitForm(QWidget* parent, const QString& text, const std::function<void()>& work) {
  WaitForm form(parent, text);
  std::thread worker([&] {
    work();
    // Widgets belong to the thread that made them, so Finish is queued there and runs inside the
    // form's exec() loop.
    QMetaObject::invokeMethod(
        &form, [&form] { form.Finish(); }, Qt::QueuedConnection);
  });
  form.Wait();
  // Finish may run while the worker is still returning from its last call. The join keeps the form
  // and the captured references alive until the thread has ended, and makes its writes visible to
  // the caller.
  worker.join();
}

QStringList StartTool(QWidget* window, TYarrowkinSDK& sdk, bool burningDevicesOnly,
                      const StartupWords& words,
                      const std::function<void(const StartupFailureView&)>& showFailure) {
  StartupResult result;
  RunWithWaitForm(window, words.scanning,
                  [&] { result = ScanDrives(sdk, burningDevicesOnly, words); });
  if (!result.failure.isEmpty()) {
    showFailure(DescribeStartupFailure(result.failure, OpticalDevicePresent(), words));
    // An empty list is the caller's sign of failure; a successful scan has at least one entry.
    return {};
  }
  return result.drives;
}

DiscState ReadDiscWaiting(QWidget* window, TYarrowkinSDK& sdk, const StartupWords& words) {
  DiscState disc;
  RunWithWaitForm(window, words.gathering, [&] { disc = ReadDisc(sdk); });
  return disc;
}

StartupFailureForm::StartupFailureForm(const StartupFailureView& view, const QString& closeText,
                                       QWidget* parent)
    : QDialog(parent), message_(new QLabel(view.message)), log_(new QTextEdit) {
  setWindowTitle(view.caption);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);
  message_->setWordWrap(true);
  log_->setReadOnly(true);
  // Lightness runs from 0 to 255, so a base colour in the lower half counts as a dark theme.
  const bool dark = palette().color(QPalette::Base).lightness() < 128;
  // The mask strips the alpha byte: 0xFF102030 becomes 0x102030.
  const uint32_t text = palette().color(QPalette::Text).rgb() & 0xFFFFFF;
  for (const auto& line : view.lines) {
    // The colour applies to text added afterwards, so it is set before each append.
    log_->setTextColor(QColor::fromRgb(framework::ToolLog::Colour(line.kind, dark, text)));
    log_->append(line.text);
  }
  auto* close = new QPushButton(WithMnemonic(closeText));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(log_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(460, 260);
}

QString StartupFailureForm::Text() const { return log_->toPlainText(); }

}  // namespace recorder
