#pragma once
// The browser's frame inside a tool's main window: the folder tree on the left, the list of
// the current folder on the right, the status and totals labels below. It only shows what its
// DiscBrowser says; the tool wires what a double-click or Enter does (RowActivated).
#include <QWidget>
#include <vector>

#include "discbrowser/disc_browser.h"

class QIcon;
class QLabel;
class QSplitter;
class QTableView;
class QTreeView;

namespace discbrowser {

// The pictures of the browser's commands on a tool's toolbar, the same in every tool, in the
// style of `widget`.
enum class BrowserCommand { Extract, ExtractAll, Verify, Properties };
QIcon CommandIcon(BrowserCommand command, const QWidget& widget);

class BrowserView : public QWidget {
  Q_OBJECT

 public:
  explicit BrowserView(DiscBrowser& browser, QWidget* parent = nullptr);

  QTreeView* Tree() const { return tree_; }
  QTableView* List() const { return list_; }
  QSplitter* Splitter() const { return splitter_; }
  QLabel* StatusLabel() const { return status_; }
  QLabel* TotalsLabel() const { return totals_; }

  // The selected rows of the list, in row order.
  std::vector<int> SelectedRows() const;
  void SelectAll();
  // Selects the tree's node of `path` (which lists it) and expands it one level; false when
  // the tree has no such folder.
  bool SelectFolder(const QString& path);
  // Opens a folder row (or ".."); false for a file row.
  bool OpenRow(int row);

 signals:
  // A row was double-clicked, or Enter was pressed in the list.
  void RowActivated(int row);
  void SelectionChanged();
  // The tree got the focus.
  void TreeEntered();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TreeSelected();
  void Refresh();
  void ListReset();
  void Backspace();

  DiscBrowser& browser_;
  QTreeView* tree_;
  QTableView* list_;
  QSplitter* splitter_;
  QLabel* status_;
  QLabel* totals_;
};

}  // namespace discbrowser
