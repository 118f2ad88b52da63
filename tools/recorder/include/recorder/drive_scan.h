#pragma once
// A disc tool's first steps with its drives: starting the engine and listing the drives
// (recorders only, or every drive when no recorder is found), what a failed start shows, and
// reading the medium of the chosen drive. The engine calls run on a worker while the window
// shows a wait form (RunWithWaitForm); their results come back as plain values.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "framework/sdk/sdk_types.h"
#include "framework/tool_log.h"
#include "recorder/medium_rules.h"

class QCloseEvent;
class QLabel;
class QTextEdit;

namespace framework {
class TextTable;
}

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

// The start's failure text when no drive at all was found: the error form then tells why.
inline constexpr const char* kNoDriveFailure = "452";

struct StartupResult {
  QString failure;     // empty when the engine started and drives were found
  QStringList drives;  // "D: VENDOR PRODUCT", in the engine's order (slot i + 1)
};

// The translated texts of the start, its failure form and the medium read.
struct StartupWords {
  QString scanning = QStringLiteral("Scanning drives, please wait...");
  QString gathering = QStringLiteral("Gathering information, please wait...");
  QString noSdk = QStringLiteral("Unable to initialize SDK");
  QString scsiError = QStringLiteral("SCSI error");
  QString error = QStringLiteral("Error");
  QString notFound = QStringLiteral("The application library could not be found.");
  QString reinstall = QStringLiteral("Try to re-install the software.");
  QString initFailed = QStringLiteral("Initialization failed");
  QString noAccess = QStringLiteral("Optical drive found, but cannot be accessed");
  QString security =
      QStringLiteral("Check system security settings and allow access to optical drive.");
  QString noDrive = QStringLiteral("Optical drive cannot be detected");
  QString connected = QStringLiteral("Make sure that optical device is connected to the computer.");
  QString close = QStringLiteral("Close");

  // Puts each of them in a window's table.
  void AddTo(framework::TextTable& texts);
};

// Activates the engine and lists the drives into entries; on a worker.
StartupResult ScanDrives(framework::sdk::TYarrowkinSDK& sdk, bool burningDevicesOnly,
                         const StartupWords& words = {});

// What the error form shows for a failed start.
struct StartupFailureView {
  QString caption;
  QString message;
  std::vector<framework::LogLine> lines;  // an empty text is an empty line
};
// `opticalDevicePresent`: the system has an optical drive at all (OpticalDevicePresent()).
StartupFailureView DescribeStartupFailure(const QString& failure, bool opticalDevicePresent,
                                          const StartupWords& words = {});
// The failure as lines of plain text, for standard error where nobody sees the form.
QString StartupFailureText(const StartupFailureView& view);
// Whether the system names any optical drive (/dev/sr*).
bool OpticalDevicePresent();

// The medium of the burn device, read afresh. A medium that cannot be read counts as none,
// and its record is then the empty one: nothing of an earlier disc is kept.
struct DiscState {
  bool noDisc = true;
  MediumClass mediumClass = MediumClass::CD;
  framework::sdk::TMediumInfo medium;
};
// Re-reads the burn device's information and its medium; on a worker.
DiscState ReadDisc(framework::sdk::TYarrowkinSDK& sdk);

// A wait form closes when its work is done, never by the user. It asks for no keyboard focus,
// and the window it came from is made active again once it has closed: shown for a moment, the
// form left that window without an active window, each of its keys dead until a click.
class WaitForm : public QDialog {
 public:
  WaitForm(QWidget* parent, const QString& text);
  // Ends the wait; called on the main thread, also before Wait.
  void Finish();
  // Shows the form modally until Finish, or until the application quits its event loops.
  void Wait();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool done_ = false;
};

// Runs `work` on a worker while a modal wait form shows `text`; returns when it has ended.
// The form cannot be closed by the user.
void RunWithWaitForm(QWidget* parent, const QString& text, const std::function<void()>& work);

// A tool's start: the engine and the drives listed under the scanning form. Empty entries
// with a failure when it failed; the failure form has then been shown through `showFailure`.
QStringList StartTool(QWidget* window, framework::sdk::TYarrowkinSDK& sdk, bool burningDevicesOnly,
                      const StartupWords& words,
                      const std::function<void(const StartupFailureView&)>& showFailure);
// The burn device's medium read under the gathering form.
DiscState ReadDiscWaiting(QWidget* window, framework::sdk::TYarrowkinSDK& sdk,
                          const StartupWords& words);

// The form of a failed start: the failure, why it may be and what to do, and Close.
class StartupFailureForm : public QDialog {
  Q_OBJECT

 public:
  StartupFailureForm(const StartupFailureView& view, const QString& closeText,
                     QWidget* parent = nullptr);
  QString Text() const;

 private:
  QLabel* message_;
  QTextEdit* log_;
};

}  // namespace recorder
