#pragma once
// The drive and disc information tool's window: for the drive chosen, what the medium holds
// (tree, type, status, space and a usage wheel), what the drive is and which media it reads
// and writes, and both as a plain-text summary to copy. It only reads: it never writes,
// erases or ejects a disc.
#include <QStringList>
#include <functional>

#include "drive_description.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/disc_description.h"
#include "recorder/drive_scan.h"
#include "window/tool_window.h"

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;

namespace recorder {
class DrivePanel;
}

namespace probera {

class UsageWheel;

class ProberaWindow : public window::ToolWindow {
  Q_OBJECT

 public:
  explicit ProberaWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~ProberaWindow() override;

  framework::sdk::TYarrowkinSDK& Sdk() { return sdk_; }
  recorder::DrivePanel& Drives() { return *drives_; }
  QStandardItemModel& InfoRows() { return *infoRows_; }
  QStandardItemModel& Tree() { return *tree_; }
  QStandardItemModel& DriveRows() { return *driveRows_; }
  QStandardItemModel& MediaRows() { return *mediaRows_; }
  UsageWheel& Wheel() { return *wheel_; }
  QTabWidget& Tabs() { return *tabs_; }
  QString SummaryText() const;

  // Both tabs and the summary again for the chosen drive (Refresh, F5, a drive chosen).
  void Refresh();
  // The whole summary to the clipboard, whichever tab shows.
  void CopySummary();

  // What shows a failed start; the error form unless a test replaces it. The window closes
  // afterwards.
  using FailureSink = std::function<void(const recorder::StartupFailureView&)>;
  void SetFailureSink(FailureSink sink) { failureSink_ = std::move(sink); }

 signals:
  void StartedUp();
  void Refreshed();

 private:
  void BuildTexts();
  void StartUp();
  void ShowDrive(int slot);

  framework::sdk::TYarrowkinSDK sdk_;
  recorder::DiscWords discWords_;
  DriveWords driveWords_;
  recorder::StartupWords startWords_;
  QString writeSpeed_;
  FailureSink failureSink_;

  recorder::DrivePanel* drives_;
  QTabWidget* tabs_;
  QStandardItemModel* infoRows_;
  QStandardItemModel* tree_;
  QStandardItemModel* driveRows_;
  QStandardItemModel* mediaRows_;
  QTreeView* treeView_;
  UsageWheel* wheel_;
  QPlainTextEdit* summary_;
  QPushButton* refresh_;
  QPushButton* copy_;
  QPushButton* close_;
  QStringList summaryLines_;
};

}  // namespace probera
