#pragma once
// The models of the browser: the folder tree of a session and the list of one folder. Every
// node and row carries its entry's disc path (PathRole); a folder is found by that path, never
// by its name, so a volume label or a name holding "\" cannot lead to another folder.
#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "compilation/folder_list_model.h"
#include "discbrowser/disc_tree.h"

namespace discbrowser {

inline constexpr int kPathRole = Qt::UserRole + 1;

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit FolderTreeModel(QObject* parent = nullptr);

  // One node for the session's root, shown as `rootText`, and below it every folder of the
  // tree in the engine's order.
  void Build(const DiscTree& tree, const QString& rootText);
  // The picture of the root node, kept across builds; without one the root has the folder's.
  void SetRootIcon(const QIcon& icon) { rootIcon_ = icon; }
  void Clear();
  // The node of the folder at `path`; invalid when the tree has none.
  QModelIndex IndexOfPath(const QString& path) const;
  QString PathOf(const QModelIndex& index) const;
  QModelIndex RootIndex() const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Node {
    QString text, path;
    int parent = -1, row = 0;
    std::vector<int> children;
  };
  void AddChildren(const DiscTree& tree, int node);
  std::vector<Node> nodes_;
  QIcon folderIcon_;
  QIcon rootIcon_;
};

// A row of the list: an entry of the folder, or the parent row ".." (its path is the folder
// above).
struct ListRow {
  DiscEntry entry;
  bool parentRow = false;
};

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Column = compilation::FolderListModel::Column;
  explicit FileListModel(QObject* parent = nullptr);

  // Shows the entries of the folder at `folder`, sorted by the current sort, without "..".
  void Show(const QString& folder, std::vector<DiscEntry> entries);
  void Clear();
  QString Folder() const { return folder_; }

  // A click on a column header: the same column again reverses the order, another one sorts
  // ascending (the sort starts as Name ascending, so the first click on Name sorts
  // descending). Folders stay above files either way; ".." comes first outside the root.
  void HeaderClicked(int column);
  int SortColumn() const { return sortColumn_; }
  bool SortDescending() const { return sortDescending_; }

  int Count() const { return static_cast<int>(rows_.size()); }
  const ListRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  bool HasParentRow() const { return !rows_.empty() && rows_.front().parentRow; }
  // The row of the entry at `path`; -1 when the list has none.
  int RowOfPath(const QString& path) const;

  void SetColumnTitle(int column, const QString& title);
  // The type names and icons, shared with the properties window.
  compilation::FileTypes& Types() { return types_; }
  // "#,0" of the row's size; empty for "..".
  static QString SizeColumnText(const ListRow& row);
  // The entry's date and time in the user's locale.
  static QString ModifiedText(const DiscEntry& entry);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void Sort();
  std::vector<ListRow> rows_;
  QString folder_;
  int sortColumn_ = 0;
  bool sortDescending_ = false;
  QStringList titles_;
  mutable compilation::FileTypes types_;
};

}  // namespace discbrowser
