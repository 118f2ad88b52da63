/*
 * Shows a DiscBrowser as a folder tree beside a file list, with a line of status and totals below.
 * The tree's current node decides the folder: a change of it reaches ShowFolder through
 * TreeSelected, and SelectFolder and OpenRow move that node instead of filling the list
 * themselves. The list's selection goes back to the browser as sorted row numbers, and the
 * browser's Changed signal refreshes the labels. Opening a row is left to whoever listens to
 * RowActivated.
 */
#include "discbrowser/browser_view.h"

#include <QDateTime>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "compilation/frame_icons.h"

namespace discbrowser {

// Standard icons come from the widget's own style, so they match a style set on it. A value
// without a case gives a null icon.
QIcon CommandIcon(BrowserCommand command, const QWidget& widget) {
  const auto standard = [&widget](QStyle::StandardPixmap pixmap) {
    return widget.style()->standardIcon(pixmap, nullptr, &widget);
  };
  switch (command) {
    case BrowserCommand::Extract:
      return standard(QStyle::SP_DialogSaveButton);
    case BrowserCommand::ExtractAll:
      return standard(QStyle::SP_DirOpenIcon);
    case BrowserCommand::Verify:
      return standard(QStyle::SP_DialogApplyButton);
    case BrowserCommand::Properties:
      return compilation::FrameIcon("properties");
  }
  return {};
}

using Columns = compilation::FolderListModel;

// The views and labels are made without a parent; the splitter and the layout give them one below,
// and with it an owner.
BrowserView::BrowserView(DiscBrowser& browser, QWidget* parent)
    : QWidget(parent),
      browser_(browser),
      tree_(new QTreeView),
      list_(new QTableView),
      splitter_(new QSplitter(Qt::Horizontal)),
      status_(new QLabel),
      totals_(new QLabel) {
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setModel(&browser_.TreeModel());
  tree_->setHeaderHidden(true);
  tree_->setIndentation(19);
  tree_->setRootIsDecorated(false);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter sees the tree gain the focus and, installed on the list further down, the keys
  // pressed there.
  tree_->installEventFilter(this);

  list_->setObjectName(QStringLiteral("fileList"));
  list_->setModel(&browser_.ListModel());
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->verticalHeader()->hide();
  // One line of text a row, as a report list has.
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
  // The list sorts itself on a header click, by the browser's rules.
  list_->setSortingEnabled(false);
  // With the view's own sorting off, the header has to be made clickable and given its arrow by
  // hand.
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(Columns::kName, Qt::AscendingOrder);
  header->setHighlightSections(false);
  // One width a column, in the order of Columns. A column added there needs a width here, or the
  // loop reads past the array.
  constexpr int kWidths[] = {300, 100, 150, 120};
  for (int column = 0; column < Columns::kColumns; ++column) {
    header->resizeSection(column, kWidths[column]);
  }
  // The date column is at least as wide as a date and time of this locale are; a width the
  // tool stored is set over it.
  DiscEntry dated;
  // Month, day, hour and minute have two digits each, so the sample is as long as a numeric date
  // and time gets.
  dated.modified = QDateTime(QDate(2000, 12, 28), QTime(23, 58));
  const int dateWidth = list_->fontMetrics().horizontalAdvance(FileListModel::ModifiedText(dated)) +
                        2 * list_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list_) +
                        8;
  // The wider of the two wins: a text of 110 pixels with a header margin of 4 needs 110 + 8 + 8 =
  // 126, which replaces the 120 set above.
  header->resizeSection(Columns::kModified,
                        std::max(header->sectionSize(Columns::kModified), dateWidth));
  list_->installEventFilter(this);

  status_->setObjectName(QStringLiteral("statusLabel"));
  totals_->setObjectName(QStringLiteral("totalsLabel"));
  totals_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  splitter_->addWidget(tree_);
  splitter_->addWidget(list_);
  // The list takes the extra width when the window grows, since the tree's stretch factor stays 0.
  splitter_->setStretchFactor(1, 1);
  auto* labels = new QHBoxLayout;
  labels->setContentsMargins(4, 2, 4, 2);
  labels->addWidget(status_, 1);
  labels->addWidget(totals_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_, 1);
  layout->addLayout(labels);

  // The model sorts first and the arrow is then set from its answer, so that the arrow shows the
  // order the rows really have.
  connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
    browser_.ListModel().HeaderClicked(column);
    header->setSortIndicator(
        column, browser_.ListModel().SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  // setModel gives a view a new selection model, so the connections to one must come after it; a
  // later setModel would leave them on the old one.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &BrowserView::TreeSelected);
  // The view connected its own reset in setModel and so runs it before this. The current index is
  // clear by then, and setting the root raises currentChanged even if the old root was current. A
  // cleared tree has no root and is left alone.
  connect(&browser_.TreeModel(), &QAbstractItemModel::modelReset, this, [this] {
    // A new tree: its root is selected and opened, which lists the root.
    const QModelIndex root = browser_.TreeModel().RootIndex();
    if (root.isValid()) {
      tree_->setCurrentIndex(root);
      tree_->expand(root);
    }
  });
  // The browser gets the new rows before the signal goes out, so that a listener asking it finds
  // the present selection.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    browser_.SetSelection(SelectedRows());
    emit SelectionChanged();
  });
  // A new folder in the list drops the selection without a selection signal; the commands
  // that need a selection hear of it all the same.
  connect(&browser_.ListModel(), &QAbstractItemModel::modelReset, this,
          &BrowserView::SelectionChanged);
  connect(list_, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { emit RowActivated(index.row()); });
  connect(&browser_, &DiscBrowser::Changed, this, &BrowserView::Refresh);
  Refresh();
}

// The selection model stores the new index before it signals, so the tree already gives the new
// node here. Without a current node the path is empty and the list stays as it is.
void BrowserView::TreeSelected() {
  const QString path = browser_.TreeModel().PathOf(tree_->currentIndex());
  if (!path.isEmpty()) browser_.ShowFolder(path);
}

void BrowserView::Refresh() {
  status_->setText(browser_.StatusText());
  totals_->setText(browser_.TotalsText());
}

// selectedRows gives the rows in the order of the selection, not of the list, hence the sort. A
// row counts when its cells are selected across all columns.
std::vector<int> BrowserView::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void BrowserView::SelectAll() { list_->selectAll(); }

// Setting the current node is what lists the folder, by way of TreeSelected. A path the tree does
// not hold changes nothing and gives false.
bool BrowserView::SelectFolder(const QString& path) {
  const QModelIndex node = browser_.TreeModel().IndexOfPath(path);
  if (!node.isValid()) return false;
  tree_->setCurrentIndex(node);
  // scrollTo also expands the closed folders above the node, so one deep in the tree comes into
  // view.
  tree_->scrollTo(node);
  tree_->expand(node);
  return true;
}

// False when the row leads to no folder, so that the caller can do something else with it.
bool BrowserView::OpenRow(int row) {
  const QString folder = browser_.FolderOfRow(row);
  return !folder.isEmpty() && SelectFolder(folder);
}

// The browser decides what the key does from the tree's current folder. The row it names is one of
// the list after that call, so the index is made only then.
void BrowserView::Backspace() {
  const DiscBrowser::BackStep step =
      browser_.Backspace(browser_.TreeModel().PathOf(tree_->currentIndex()));
  if (step.kind == DiscBrowser::BackStep::kWentUp && step.selectRow >= 0) {
    const QModelIndex index = browser_.ListModel().index(step.selectRow, 0);
    // Rows selects the full width of the row. With one cell alone, selectedRows would leave it out
    // and the browser would be told of an empty selection.
    list_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (step.kind == DiscBrowser::BackStep::kSelectTreeRoot) {
    tree_->setCurrentIndex(browser_.TreeModel().RootIndex());
  }
}

// The focus event is only noted and goes on to the tree. The keys handled here return true, which
// keeps them from the list; Enter acts on the current row, however many are selected.
bool BrowserView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::FocusIn) emit TreeEntered();
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace) {
      Backspace();
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        list_->currentIndex().isValid()) {
      emit RowActivated(list_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace discbrowser
