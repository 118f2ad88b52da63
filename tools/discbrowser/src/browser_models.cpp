/*
 * Holds the folder tree and the file list of a disc as two Qt models. Both are filled in one go
 * from data handed to them, inside a model reset. The tree is a flat vector of nodes joined by
 * number, and that number travels in a QModelIndex as its internal id. The list sorts its own
 * rows, folders before files, when it is filled and on a header click, so a row number holds only
 * until the next Show, Clear or HeaderClicked.
 */
#include "discbrowser/browser_models.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <algorithm>

namespace discbrowser {

using Columns = compilation::FolderListModel;

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Starts again from node 0, the root, whose parent is -1. Indexes from before are void afterwards,
// since their ids would point into the new vector.
void FolderTreeModel::Build(const DiscTree& tree, const QString& rootText) {
  beginResetModel();
  nodes_.clear();
  nodes_.push_back(Node{rootText, kRootPath, -1, 0, {}});
  AddChildren(tree, 0);
  // One icon is fetched per build and shared by the nodes, instead of being looked up at each
  // paint.
  folderIcon_ = compilation::FileTypes().Icon(QString(), true);
  endResetModel();
}

// Adds the subfolders of `node` depth first. A root with folders A (holding A1) and B gets the
// numbers 0 root, 1 A, 2 A1, 3 B, while B's row below the root is 1: a number and a row are
// different things.
void FolderTreeModel::AddChildren(const DiscTree& tree, int node) {
  for (const QString& path : tree.Subfolders(nodes_[static_cast<size_t>(node)].path)) {
    const int child = static_cast<int>(nodes_.size());
    const int row = static_cast<int>(nodes_[static_cast<size_t>(node)].children.size());
    nodes_.push_back(Node{LastName(path), path, node, row, {}});
    // The parent is looked up by number again because push_back may have moved the vector; a
    // reference taken before it would dangle.
    nodes_[static_cast<size_t>(node)].children.push_back(child);
    AddChildren(tree, child);
  }
}

void FolderTreeModel::Clear() {
  beginResetModel();
  nodes_.clear();
  endResetModel();
}

// Searches the nodes one by one for the exact path, case included; an unknown path gives an
// invalid index.
QModelIndex FolderTreeModel::IndexOfPath(const QString& path) const {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (nodes_[i].path == path) return createIndex(nodes_[i].row, 0, static_cast<quintptr>(i));
  }
  return {};
}

QString FolderTreeModel::PathOf(const QModelIndex& index) const {
  // The id of another model's index means nothing here, so such an index is turned away before it
  // is used as a node number.
  if (!index.isValid() || index.model() != this) return {};
  return nodes_[index.internalId()].path;
}

QModelIndex FolderTreeModel::RootIndex() const {
  return nodes_.empty() ? QModelIndex() : createIndex(0, 0, quintptr(0));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // The invisible top holds a single row, the root; the disc's folders come below that.
  if (!parent.isValid()) return row == 0 ? RootIndex() : QModelIndex();
  const Node& node = nodes_[parent.internalId()];
  if (row >= static_cast<int>(node.children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(node.children[static_cast<size_t>(row)]));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const int parent = nodes_[child.internalId()].parent;
  if (parent < 0) return {};
  // The row is the parent's own place among its siblings, not the child's: in the example at
  // AddChildren the parent of A1 is row 0 with number 1.
  return createIndex(nodes_[static_cast<size_t>(parent)].row, 0, static_cast<quintptr>(parent));
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return nodes_.empty() ? 0 : 1;
  return static_cast<int>(nodes_[parent.internalId()].children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node& node = nodes_[index.internalId()];
  switch (role) {
    case Qt::DisplayRole:
      return node.text;
    case Qt::DecorationRole:
      // Number 0 is the root, which shows its own icon once one is set and the folder icon until
      // then.
      return index.internalId() == 0 && !rootIcon_.isNull() ? rootIcon_ : folderIcon_;
    case kPathRole:
      return node.path;
    default:
      return {};
  }
}

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {
  titles_ = {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"),
             QStringLiteral("Modified")};
}

// Takes over the entries and sorts them by the column and direction in force, so an order chosen
// by a click lasts from folder to folder.
void FileListModel::Show(const QString& folder, std::vector<DiscEntry> entries) {
  beginResetModel();
  folder_ = folder;
  rows_.clear();
  rows_.reserve(entries.size());
  for (DiscEntry& entry : entries) rows_.push_back(ListRow{std::move(entry), false});
  Sort();
  endResetModel();
}

void FileListModel::Clear() { Show(QString(), {}); }

// From Name, clicks on Size, Size and Name give ascending, descending and ascending. The ".." row
// is taken out before the sort, which would otherwise place it among the folders, and a new one
// goes on top afterwards.
void FileListModel::HeaderClicked(int column) {
  beginResetModel();
  if (HasParentRow()) rows_.erase(rows_.begin());
  // Compares with the old sortColumn_, so it must run before the new column is stored.
  sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
  sortColumn_ = column;
  Sort();
  if (!folder_.isEmpty() && folder_ != kRootPath) {
    ListRow up;
    up.parentRow = true;
    up.entry.name = QStringLiteral("..");
    up.entry.path = ParentPath(folder_);
    up.entry.folder = true;
    rows_.insert(rows_.begin(), up);
  }
  endResetModel();
}

namespace {

// The column pass over two rows: <0, 0, >0 as `a` sorts before, with or after `b` in
// ascending order. Names and types compare by `keys`, made once per row.
int CompareColumn(int column, const DiscEntry& a, const DiscEntry& b, const QString& keyA,
                  const QString& keyB) {
  switch (column) {
    case Columns::kName:
    case Columns::kType:
      return QString::compare(keyA, keyB, Qt::CaseInsensitive);
    case Columns::kSize:
      // Compared rather than subtracted, since the difference of two large sizes may not fit the
      // int returned.
      return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
    case Columns::kModified:
      // Only two files with dates are put in order; folders stay as they are.
      if (a.folder || b.folder || !a.modified.isValid() || !b.modified.isValid()) return 0;
      return a.modified < b.modified ? -1 : b.modified < a.modified ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace

// Sorts row numbers, not rows, because `keys` is matched to rows_ by position. By name ascending,
// files b and a and a folder Z have the keys B, A and Z: the column pass gives a, b, Z and the
// kind pass Z, a, b. Folders lead in descending order too.
void FileListModel::Sort() {
  // Names compare upper-cased in the user's locale, types by the names the desktop gives.
  std::vector<QString> keys(rows_.size());
  const QLocale locale;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const DiscEntry& entry = rows_[i].entry;
    if (sortColumn_ == Columns::kName) keys[i] = locale.toUpper(entry.name);
    if (sortColumn_ == Columns::kType) keys[i] = types_.TypeName(entry.name, entry.folder);
  }
  std::vector<size_t> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int sign = CompareColumn(sortColumn_, rows_[a].entry, rows_[b].entry, keys[a], keys[b]);
    // Descending tests for a positive sign instead of negating the ascending answer, so equal rows
    // do not count as before one another and keep their order.
    return sortDescending_ ? sign > 0 : sign < 0;
  });
  // The kind pass keeps the column's order within folders and within files.
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return rows_[a].entry.folder && !rows_[b].entry.folder;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  // A number occurs once in `order`, so no row is moved from twice.
  for (size_t i : order) sorted.push_back(std::move(rows_[i]));
  rows_ = std::move(sorted);
}

// Gives -1 when no row has the path. The ".." row is passed over, as its path is the parent
// folder's.
int FileListModel::RowOfPath(const QString& path) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].parentRow && rows_[i].entry.path == path) return static_cast<int>(i);
  }
  return -1;
}

// A column without a title is ignored; the signal makes the header draw the new text.
void FileListModel::SetColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= titles_.size()) return;
  titles_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

// Digits are grouped as the locale does it, 1234567 as 1,234,567 in US English.
QString FileListModel::SizeColumnText(const ListRow& row) {
  return row.parentRow ? QString() : QLocale().toString(qlonglong(row.entry.size));
}

QString FileListModel::ModifiedText(const DiscEntry& entry) {
  // An entry without a date that reads shows the time it was listed, as the list always has.
  const QDateTime when = entry.modified.isValid() ? entry.modified : QDateTime::currentDateTime();
  return QLocale().toString(when.toLocalTime(), QLocale::ShortFormat);
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  // The cells of a table have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : Count();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Columns::kColumns;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const ListRow& row = Row(index.row());
  // Answered before the column is looked at, so the path can be asked of any cell in the row.
  if (role == kPathRole) return row.entry.path;
  if (role == Qt::DecorationRole && index.column() == Columns::kName) {
    // An entry the engine could not read whole is marked, never shown as a good empty file.
    if (row.entry.unreadable) {
      return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    return types_.Icon(row.entry.name, row.entry.folder);
  }
  if (role == Qt::TextAlignmentRole && index.column() == Columns::kSize) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Columns::kName:
      return row.entry.name;
    case Columns::kSize:
      return SizeColumnText(row);
    case Columns::kType:
      return row.parentRow ? QString() : types_.TypeName(row.entry.name, row.entry.folder);
    case Columns::kModified:
      return row.parentRow ? QString() : ModifiedText(row.entry);
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= titles_.size()) {
    return {};
  }
  return titles_[section];
}

}  // namespace discbrowser
