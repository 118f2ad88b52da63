#pragma once
// The data recovery tool's window: the drive, the session box (the disc's overview, then each
// session), and, with a session chosen, its folder tree and the list of a folder, from which
// entries are extracted, verified or shown with their properties. Every read of the disc runs
// on a worker under a wait form; the disc is never mounted.
#include <QString>

#include "recorder/disc_tool_window.h"
#include "session_overview.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace salvara {

class SalvaraWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit SalvaraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~SalvaraWindow() override;

  QComboBox& SessionBox() { return *sessionBox_; }
  QStandardItemModel& Overview() { return *overview_; }
  QTreeView& List() { return *list_; }
  QTreeView& Tree() { return *tree_; }
  QToolButton& ExtractButton() { return *extract_; }
  QToolButton& ExtractAllButton() { return *extractAll_; }
  QToolButton& VerifyButton() { return *verify_; }
  QToolButton& PropertiesButton() { return *properties_; }
  QLabel& Status() { return *status_; }

  // The chosen drive's disc read again, from its sessions (a drive chosen, Refresh, Eject).
  void LoadDisc();
  // Shows entry `entry` of the session box: 0 the overview, k session k.
  void ShowEntry(int entry);
  // Load session: the session of the first selected overview row, session 1 with none.
  void LoadSession();
  // A double click or Enter on the list.
  void OpenSelected();
  void Eject();

 signals:
  // The session box has been filled and its entry shown.
  void DiscLoaded();
  void EntryShown(int entry);

 protected:
  void Started() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildTexts();
  void BuildMenus();
  void ShowOverview();
  void ShowSession(int session);
  void UpdateCommands();
  bool OverviewShown() const;
  int SelectedOverviewSession() const;
  void LoadLayout();
  void SaveLayout();

  OverviewWords words_;
  QString loading_ = QStringLiteral("Loading content, please wait...");
  DiscSessions disc_;
  QString discType_;

  QToolButton* extract_;
  QToolButton* extractAll_;
  QToolButton* verify_;
  QToolButton* properties_;
  QToolButton* info_;
  QToolButton* refresh_;
  QComboBox* sessionBox_;
  QSplitter* split_;
  QTreeView* tree_;
  QTreeView* list_;
  QStandardItemModel* overview_;
  QLabel* status_;
  QLabel* selected_;
  QMenu* fileMenu_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* loadSession_ = nullptr;
  QAction* extractAction_ = nullptr;
  QAction* extractAllAction_ = nullptr;
  QAction* verifyAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* propertiesAction_ = nullptr;
};

}  // namespace salvara
