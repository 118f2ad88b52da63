#pragma once
// The drive and disc information tool's window: for the drive chosen, what the medium holds
// (tree, type, status, space and a usage wheel), what the drive is and which media it reads
// and writes, and both as a plain-text summary to copy. It only reads: it never writes,
// erases or ejects a disc.
#include <QStringList>
#include <functional>

#include "drive_description.h"
#include "recorder/disc_description.h"
#include "recorder/disc_tool_window.h"

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;

namespace probera {

class UsageWheel;

class ProberaWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit ProberaWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~ProberaWindow() override;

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

 signals:
  void Refreshed();

 protected:
  void Started() override;

 private:
  void BuildTexts();
  void ShowDrive(int slot);

  recorder::DiscWords discWords_;
  DriveWords driveWords_;
  QString writeSpeed_;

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
