#pragma once
// The verification tool's window: every file on the disc in the chosen drive is read to its
// end, and the files that cannot be read are listed with their folder. A run that was
// cancelled, or a disc whose file system cannot be read, is never told as a success.
#include <functional>

#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/drive_scan.h"
#include "recorder/read_back.h"
#include "window/tool_window.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace recorder {
class DrivePanel;
}

namespace checkora {

// How a run ended, for its message.
enum class VerifyOutcome { Succeeded, Failed, Cancelled, Unreadable };
VerifyOutcome OutcomeOf(const recorder::ReadBackResult& result);

class CheckoraWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  explicit CheckoraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~CheckoraWindow() override;

  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  recorder::DrivePanel& Drives() { return *drives_; }
  QStandardItemModel& Files() { return *files_; }
  QTreeView& FileView() { return *view_; }
  QLabel& Status() { return *status_; }
  int FilesChecked() const { return filesChecked_; }

  // The verification: the medium read again, then the read-back in the verify form.
  void Verify();
  void Eject();
  void ShowDiscInformation();
  // A click on a header: sorts by name, the other way round when clicked again.
  void SortByHeader(int column);
  bool SortDescending() const { return descending_; }

  using ReportSink = std::function<void(const QString& text, bool error)>;
  void SetReportSink(ReportSink sink) { reportSink_ = std::move(sink); }
  using FailureSink = std::function<void(const recorder::StartupFailureView&)>;
  void SetFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }
  // Runs the verify form; a test may cancel it when it shows.
  using FormHook = std::function<void(QDialog&, recorder::ReadBack&)>;
  void SetVerifyFormHook(FormHook hook) { formHook_ = std::move(hook); }

 signals:
  void StartedUp();
  void Verified();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildTexts();
  void StartUp();
  void LoadColumns();
  void SaveColumns();
  void AddFailure(const recorder::ReadFailure& failure);
  recorder::DiscState ReadDisc();

  framework::sdk::TYarrowkinSDK sdk_;
  recorder::StartupWords startWords_;
  QString cancelText_, noDisc_, succeeded_, failed_, cancelled_, unreadable_, checked_, errors_,
      unableRead_, verifying_;
  ReportSink reportSink_;
  FailureSink failureSink_;
  FormHook formHook_;
  int filesChecked_ = 0;
  int sortColumn_ = 0;
  bool descending_ = false;

  recorder::DrivePanel* drives_;
  QPushButton* verify_;
  QStandardItemModel* files_;
  QTreeView* view_;
  QLabel* status_;
};

}  // namespace checkora
