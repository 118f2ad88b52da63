#pragma once
// The rules of the disc content browser, without a window: which folder the list shows, what
// the status and totals say, what Backspace and opening a folder row do. The window over it
// (BrowserView) only shows.
#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "compilation/size_rules.h"
#include "discbrowser/browser_models.h"
#include "discbrowser/disc_tree.h"
#include "framework/language.h"

namespace discbrowser {

struct BrowserWords {
  compilation::Words units;  // bytes, KB, MB, GB, "Files:", "Folders:", "Selected:"
  QString totalSize = QStringLiteral("Total size:");
  // %1: the folder as shown.
  QString unreadableFolder = QStringLiteral("The folder %1 cannot be read.");
  // %1: the engine's reason.
  QString unopenableSession = QStringLiteral("The session cannot be opened: %1");
};

// Byte counts are shown as compilation::SizeInUnits gives them.
struct Totals {
  int64_t size = 0;
  int64_t files = 0;
  int64_t folders = 0;
};
// "Total size: 3 KB (Files: 2, Folders: 1) "; empty for an empty folder. Grouped counts.
QString FolderTotalsText(const Totals& totals, const BrowserWords& words);
// "Selected: 3 KB (Files: 2, Folders: 1) ": plain decimal counts.
QString SelectionTotalsText(const Totals& totals, const BrowserWords& words);

class DiscBrowser;
// The browser's texts in a window's table, alike in every tool that shows it: the column
// titles, the unit and total words, and what an unreadable folder and a session that cannot
// be opened say.
void AddBrowserTexts(framework::TextTable& texts, DiscBrowser& browser);

class DiscBrowser : public QObject {
  Q_OBJECT

 public:
  explicit DiscBrowser(QObject* parent = nullptr);

  void SetWords(const BrowserWords& words) { words_ = words; }
  BrowserWords& EditWords() { return words_; }
  const BrowserWords& Words() const { return words_; }
  FolderTreeModel& TreeModel() { return tree_; }
  FileListModel& ListModel() { return list_; }
  const FolderTreeModel& TreeModel() const { return tree_; }
  const FileListModel& ListModel() const { return list_; }

  // Shows a session: its tree (the root node shown as `rootText`) and its root folder. The
  // tree is kept by the caller (the session source) for as long as it is shown.
  void Load(const DiscTree& tree, const QString& rootText);
  // Nothing shown: no session, or it was closed.
  void Clear();
  // A session that could not be opened: nothing shown, and the status says why.
  void ShowSessionFailure(const QString& reason);
  bool HasSession() const { return treeData_ != nullptr; }

  // Lists the folder at `path`. False for a folder that cannot be read whole: the list shows
  // what of it did read (nothing when none) and the status says so; the list never falls back
  // to another folder.
  bool ShowFolder(const QString& path);
  QString CurrentFolder() const { return current_; }
  bool FolderReadable() const { return readable_; }

  // The status line (the current folder as shown, or what went wrong) and the totals label:
  // the folder's totals, or the selection's while rows are selected.
  QString StatusText() const { return status_; }
  QString TotalsText() const { return totalsText_; }
  // The rows selected in the list now.
  void SetSelection(const std::vector<int>& rows);
  const Totals& Selection() const { return selection_; }

  // What Backspace does, given the folder selected in the tree.
  struct BackStep {
    enum Kind { kNothing, kWentUp, kSelectTreeRoot } kind = kNothing;
    int selectRow = -1;  // kWentUp: the row of the folder left
  };
  // With ".." in the list: lists the folder above and names the row of the folder left (the
  // tree's selection does not move). Otherwise, with the tree at a first-level folder: the
  // tree's root is to be selected. Else nothing.
  BackStep Backspace(const QString& treeFolder);
  // The folder that opening row `row` shows: a folder row's own path, the folder above for
  // ".."; empty for a file.
  QString FolderOfRow(int row) const;

 signals:
  // The status, the totals or the list changed.
  void Changed();

 private:
  void SetFolderTotals(const Totals& totals);
  BrowserWords words_;
  FolderTreeModel tree_;
  FileListModel list_;
  const DiscTree* treeData_ = nullptr;
  QString current_;
  bool readable_ = true;
  QString status_, totalsText_, folderTotalsText_;
  Totals selection_;
};

}  // namespace discbrowser
