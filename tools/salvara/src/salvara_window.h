#pragma once
// The data recovery tool's window: the drive, the session box (the disc's overview, then each
// session), and, with a session chosen, its folder tree and the list of a folder, from which
// entries are extracted, verified or shown with their properties. Every read of the disc runs
// on a worker under a wait form; the disc is never mounted.
#include <QString>
#include <functional>
#include <vector>

#include "discbrowser/browser_tool.h"
#include "discbrowser/disc_browser.h"
#include "discbrowser/extraction.h"
#include "discbrowser/session_source.h"
#include "recorder/disc_tool_window.h"
#include "session_overview.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace discbrowser {
class BrowserView;
}

namespace salvara {

class SalvaraWindow : public recorder::DiscToolWindow {
  Q_OBJECT

 public:
  explicit SalvaraWindow(framework::ToolContext& context, QWidget* parent = nullptr);
  ~SalvaraWindow() override;

  QComboBox& SessionBox() { return *sessionBox_; }
  QStandardItemModel& Overview() { return *overview_; }
  QTreeView& OverviewList() { return *overviewList_; }
  // The overview's status and totals labels, below its list as the session's are below it.
  QLabel& OverviewStatus() { return *overviewStatus_; }
  QLabel& OverviewTotals() { return *overviewTotals_; }
  discbrowser::DiscBrowser& Browser() { return browser_; }
  discbrowser::BrowserView& View() { return *view_; }
  QToolButton& ExtractButton() { return *extract_; }
  QToolButton& ExtractAllButton() { return *extractAll_; }
  QToolButton& VerifyButton() { return *verify_; }
  QToolButton& PropertiesButton() { return *properties_; }

  // The chosen drive's disc read again, from its sessions (a drive chosen, Refresh, Eject).
  void LoadDisc();
  // Shows entry `entry` of the session box: 0 the overview, k the k-th session.
  void ShowEntry(int entry);
  // Load session: the session of the first selected overview row, the first with none.
  void LoadSession();
  // A double click or Enter on the overview's list.
  void OpenSelected();
  void Eject();
  // Extract (the selected rows) and Extract all (every row of the root folder).
  void Extract(bool all);
  void Verify();
  void ShowProperties();

  // The folder the user picks for an extraction; empty when the picker is cancelled.
  using FolderPicker = std::function<QString(const QString& start)>;
  void SetFolderPicker(FolderPicker pick) { pickFolder_ = std::move(pick); }
  // The overwrite question and the error boxes of an extraction; message boxes by default.
  void SetExtractQuestions(discbrowser::ExtractQuestions& questions) { questions_ = &questions; }
  // Runs a modal window of the tool (extraction, verify, properties); exec by default.
  using DialogRunner = std::function<void(QDialog& dialog)>;
  void SetDialogRunner(DialogRunner run) { runDialog_ = std::move(run); }
  // Whether the last extraction failed (a file with holes among its rows, a row not written).
  bool LastExtractionFailed() const { return lastExtractionFailed_; }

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
  void UpdateOverviewStatus();
  bool OverviewShown() const;
  bool SessionShown() const;
  int SelectedOverviewSession() const;
  std::vector<discbrowser::ExtractRow> ListRows();
  void LoadLayout();
  void SaveLayout();

  OverviewWords words_;
  QString loading_ = QStringLiteral("Loading content, please wait...");
  discbrowser::ExtractFolderPicker folderPicker_;
  DiscSessions disc_;
  QString discType_;
  bool lastExtractionFailed_ = false;
  FolderPicker pickFolder_;
  DialogRunner runDialog_;
  discbrowser::BoxQuestions boxQuestions_;
  discbrowser::ExtractQuestions* questions_ = &boxQuestions_;

  discbrowser::SessionSource source_;
  discbrowser::DiscBrowser browser_;
  QToolButton* extract_;
  QToolButton* extractAll_;
  QToolButton* verify_;
  QToolButton* properties_;
  QToolButton* info_;
  QToolButton* refresh_;
  QComboBox* sessionBox_;
  QStackedWidget* pages_;
  QTreeView* overviewList_;
  QLabel* overviewStatus_;
  QLabel* overviewTotals_;
  discbrowser::BrowserView* view_;
  QStandardItemModel* overview_;
  QMenu* popup_ = nullptr;
  QAction* loadSession_ = nullptr;
  QAction* extractAction_ = nullptr;
  QAction* extractAllAction_ = nullptr;
  QAction* verifyAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* propertiesAction_ = nullptr;
};

}  // namespace salvara
