#pragma once
// One folder of the compilation as the file list shows it: a row per entry, with the parent
// row ".." first below the root. Rows point at their entries; showing a folder reads only its
// own children (a folder row's size and counts are the totals its entry keeps), so it costs
// the same in a folder of ten entries as above a hundred thousand.
//
// Sorting is two passes: by the chosen column, then a stable pass that puts folders before
// files; the second pass is never reversed, and ".." stays on top.
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>
#include <vector>

#include "compilation/compilation_tree.h"
#include "framework/language.h"

namespace compilation {

// The names and icons of file types, by a file name's extension; asked once per extension.
// The compilation list and the add-files browser both show them. The pictures come from the
// desktop's icon theme where it has one, else from the style's own folder and file pictures,
// so that a machine without any icon theme still shows what each row is.
class FileTypes {
 public:
  QString TypeName(const Entry& entry) { return Of(entry.name, entry.folder).name; }
  QIcon Icon(const Entry& entry) { return Of(entry.name, entry.folder).icon; }
  QString TypeName(const QString& name, bool folder) { return Of(name, folder).name; }
  QIcon Icon(const QString& name, bool folder) { return Of(name, folder).icon; }
  // The desktop's name of the file type of `name`, or `fallback` where the desktop knows none.
  QString TypeNameOr(const QString& name, const QString& fallback) {
    const Type& type = Of(name, false);
    return type.known ? type.name : fallback;
  }

 private:
  struct Type {
    QString name;
    QIcon icon;
    bool known = true;
  };
  const Type& Of(const QString& name, bool folder);
  QHash<QString, Type> types_;
  Type folder_;
  bool folderKnown_ = false;
};

// The titles of the columns Name, Size, Type and Modified, which the add-files browser's list
// shares, in a window's texts: `apply` gets each column and its title.
void AddColumnTitles(framework::TextTable& texts,
                     const std::function<void(int column, const QString& title)>& apply);

class FolderListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName, kSize, kType, kModified, kColumns };
  // The entry of a row (nullptr for ".."), for the views and the commands.
  static constexpr int kEntryRole = Qt::UserRole + 1;

  explicit FolderListModel(CompilationTree& tree, QObject* parent = nullptr);

  // Shows `folder` (sorted as the model's sort says); nullptr shows nothing.
  void Show(Entry* folder);
  // The tree was replaced: shows its root.
  void Reset(CompilationTree& tree);
  Entry* Folder() const { return folder_; }
  CompilationTree& Tree() const { return *tree_; }

  bool IsParentRow(int row) const { return hasParentRow_ && row == 0; }
  // The row's entry; nullptr for ".." and rows out of range.
  Entry* EntryAt(int row) const;
  // The row of `entry`, -1 when it is not shown.
  int RowOf(const Entry* entry) const;
  // Rows whose names begin with `prefix` (case ignored), in row order.
  int FirstRowStartingWith(const QString& prefix) const;

  // The entry's row has new values (name, size, flags); without a re-sort.
  void Changed(const Entry* entry);
  // Entries are about to leave the tree, or have left it (Show again afterwards).
  void Removing(const std::vector<Entry*>& entries);

  void SetHeader(int column, const QString& title);
  int SortColumn() const { return sortColumn_; }
  Qt::SortOrder SortOrder() const { return sortOrder_; }

  // The two-pass sort; keeps ".." on top.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // The same sort again, after a rename.
  void Resort() { sort(sortColumn_, sortOrder_); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

  // The list's own date form: the system's short date and long time.
  static QString DisplayDate(const QDateTime& date);
  // "###,###,###,##0".
  static QString Bytes(int64_t bytes);

 private:
  void SortRows();

  CompilationTree* tree_;
  Entry* folder_ = nullptr;
  bool hasParentRow_ = false;
  std::vector<Entry*> rows_;  // without ".."
  QStringList headers_;
  int sortColumn_ = kName;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  mutable FileTypes types_;
};

}  // namespace compilation
