/*
 * Presents one folder of a CompilationTree as a Qt table that can be sorted by column, and looks
 * up type names and icons for its rows. The rows are plain pointers to entries the tree owns: Show
 * refills them, sort reorders them, and Removing has to run before the tree frees any of them.
 * Below the root a ".." row comes first; it is not among the stored rows, so EntryAt and RowOf
 * shift between table rows and stored positions.
 */
#include "compilation/folder_list_model.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStyle>
#include <algorithm>

namespace compilation {
namespace {

const QString kParentName = QStringLiteral("..");
const char* const kColumnTitles[] = {"Name", "Size", "Type", "Modified"};

// What a row shows as its size: a file's own, a folder's everything inside.
int64_t RowBytes(const Entry& entry) { return entry.folder ? entry.inside.bytes : entry.size; }

QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
  // Only a widget application has a style; the rules run without one too.
  return qobject_cast<QApplication*>(QCoreApplication::instance())
             ? QApplication::style()->standardIcon(pixmap)
             : QIcon();
}

}  // namespace

// Answers from a cache: one type for folders, filled on first use, and one per suffix for files.
// Only the name is looked at, never a file's contents.
const FileTypes::Type& FileTypes::Of(const QString& name, bool folder) {
  static const QMimeDatabase mime;
  if (folder) {
    if (!folderKnown_) {
      const QMimeType type = mime.mimeTypeForName(QStringLiteral("inode/directory"));
      folder_.name = type.comment();
      folder_.icon = QIcon::fromTheme(type.iconName(), StandardIcon(QStyle::SP_DirIcon));
      folderKnown_ = true;
    }
    return folder_;
  }
  // Names are told apart by all they hold after their first dot, so that "tar.gz" is not taken
  // for "gz"; asking the type database for each name would make sorting a large folder slow.
  const QString suffix = QFileInfo(name).completeSuffix().toLower();
  auto it = types_.find(suffix);
  if (it == types_.end()) {
    Type type;
    const QList<QMimeType> found = mime.mimeTypesForFileName(name);
    // A name that matches no type gets the generic binary one, and known stays false to tell the
    // two cases apart.
    const QMimeType kind = found.isEmpty()
                               ? mime.mimeTypeForName(QStringLiteral("application/octet-stream"))
                               : found.first();
    type.name = kind.comment();
    type.known = !found.isEmpty();
    type.icon = QIcon::fromTheme(
        kind.iconName(),
        QIcon::fromTheme(kind.genericIconName(), StandardIcon(QStyle::SP_FileIcon)));
    it = types_.insert(suffix, type);
  }
  return *it;
}

void AddColumnTitles(framework::TextTable& texts,
                     const std::function<void(int column, const QString& title)>& apply) {
  for (int column = 0; column < FolderListModel::kColumns; ++column) {
    texts.Add(QStringLiteral("Captions2"), QStringLiteral("DataColumn%1").arg(column + 1),
              QString::fromLatin1(kColumnTitles[column]),
              [apply, column](const QString& title) { apply(column, title); });
  }
}

FolderListModel::FolderListModel(CompilationTree& tree, QObject* parent)
    : QAbstractTableModel(parent), tree_(&tree) {
  for (const char* title : kColumnTitles) headers_ << QString::fromLatin1(title);
}

// A null folder leaves an empty table. The sort column and order last chosen carry over to the new
// folder.
void FolderListModel::Show(Entry* folder) {
  beginResetModel();
  folder_ = folder;
  rows_.clear();
  hasParentRow_ = folder && folder->parent;
  if (folder) {
    rows_.reserve(folder->children.size());
    tree_->ForEachChild(*folder, [this](Entry& child) { rows_.push_back(&child); });
    SortRows();
  }
  endResetModel();
}

void FolderListModel::Reset(CompilationTree& tree) {
  tree_ = &tree;
  Show(&tree.Root());
}

// With a ".." row, row 0 becomes -1 and gives null, and row 1 becomes the first stored entry. Null
// therefore means either ".." or a row out of range, and callers who care must tell them apart.
Entry* FolderListModel::EntryAt(int row) const {
  const int at = row - (hasParentRow_ ? 1 : 0);
  return at >= 0 && at < static_cast<int>(rows_.size()) ? rows_[at] : nullptr;
}

// The reverse of EntryAt, by a linear search; -1 means the entry is not shown here.
int FolderListModel::RowOf(const Entry* entry) const {
  const auto at = std::find(rows_.begin(), rows_.end(), entry);
  return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin()) + (hasParentRow_ ? 1 : 0);
}

int FolderListModel::FirstRowStartingWith(const QString& prefix) const {
  for (int row = 0; row < rowCount(); ++row) {
    const Entry* entry = EntryAt(row);
    // The ".." row has no entry and is passed over, so typing a dot does not land on it.
    if (entry && entry->name.startsWith(prefix, Qt::CaseInsensitive)) return row;
  }
  return -1;
}

// Entries of other folders are ignored, so a caller need not know what is on show. The row is
// repainted where it stands and not sorted anew.
void FolderListModel::Changed(const Entry* entry) {
  const int row = RowOf(entry);
  if (row >= 0) emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

// Call this before CompilationTree::Remove, while the entries and their parent pointers can still
// be read.
void FolderListModel::Removing(const std::vector<Entry*>& entries) {
  // The rows are reset around the removal: no row may point at a freed entry.
  beginResetModel();
  const QSet<const Entry*> leaving(entries.begin(), entries.end());
  const auto gone = [&](const Entry* row) {
    // Climbs from the row to the root, because an entry also goes when a folder above it does.
    for (const Entry* at = row; at; at = at->parent) {
      if (leaving.contains(at)) return true;
    }
    return false;
  };
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), gone), rows_.end());
  // If the shown folder itself is leaving, the table is left empty until Show is called with
  // another one.
  if (folder_ && gone(folder_)) {
    folder_ = nullptr;
    rows_.clear();
    hasParentRow_ = false;
  }
  endResetModel();
}

void FolderListModel::SetHeader(int column, const QString& title) {
  if (column < 0 || column >= kColumns) return;
  headers_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

// Persistent indexes, such as a view's selection, must follow their entries. An entry that moves
// from row 3 to row 1 has its indexes pointed at row 1, in the same column.
void FolderListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Read after the announcement above, as views may create persistent indexes in answer to it.
  const QModelIndexList before = persistentIndexList();
  std::vector<const Entry*> entries;
  // Entries are remembered instead of rows, since row numbers mean something else once SortRows
  // has run.
  for (const QModelIndex& index : before) entries.push_back(EntryAt(index.row()));
  sortColumn_ = column;
  sortOrder_ = order;
  SortRows();
  QModelIndexList after;
  for (int i = 0; i < before.size(); ++i) {
    // A null entry stands for the ".." row, which keeps row 0 whatever the order.
    const int row = entries[i] ? RowOf(entries[i]) : (hasParentRow_ ? 0 : -1);
    after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sorts the rows from their present order, so sorting by name and then by size leaves files of
// equal size in name order.
void FolderListModel::SortRows() {
  const bool descending = sortOrder_ == Qt::DescendingOrder;
  // Each comparison answers "a before b" for the ascending order; ties keep their order.
  const auto ordered = [descending](auto&& less) {
    return [descending, less](const Entry* a, const Entry* b) {
      // Descending swaps the arguments instead of negating the result. Negated, two equal rows
      // would each come before the other, which std::stable_sort does not allow.
      return descending ? less(b, a) : less(a, b);
    };
  };
  switch (sortColumn_) {
    case kName:
      std::stable_sort(rows_.begin(), rows_.end(), ordered([](const Entry* a, const Entry* b) {
                         // Compares character by character, so "file10" comes before "file2".
                         return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
                       }));
      break;
    case kSize:
      std::stable_sort(rows_.begin(), rows_.end(), ordered([](const Entry* a, const Entry* b) {
                         return RowBytes(*a) < RowBytes(*b);
                       }));
      break;
    case kType: {
      // Type names are looked up once per row, not once per comparison.
      QHash<const Entry*, QString> names;
      names.reserve(static_cast<qsizetype>(rows_.size()));
      for (const Entry* entry : rows_) names.insert(entry, types_.TypeName(*entry));
      std::stable_sort(rows_.begin(), rows_.end(),
                       ordered([&names](const Entry* a, const Entry* b) {
                         return names.value(a).compare(names.value(b), Qt::CaseInsensitive) < 0;
                       }));
      break;
    }
    case kModified:
      // Only two files are put in date order; a folder, or a file without a date, is equal to
      // anything, so folders keep their order.
      std::stable_sort(rows_.begin(), rows_.end(), ordered([](const Entry* a, const Entry* b) {
                         if (a->folder || b->folder || !a->date.isValid() || !b->date.isValid()) {
                           return false;
                         }
                         return a->date < b->date;
                       }));
      break;
  }
  // Folders come first in both directions, and each group keeps its order. By descending size, a
  // file of 900, a folder of 500 and a file of 20 become folder 500, file 900, file 20.
  std::stable_partition(rows_.begin(), rows_.end(), [](const Entry* e) { return e->folder; });
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
  // Rows of a table have no children; without this a view that asks could see the folder repeated
  // below each row.
  if (parent.isValid()) return 0;
  return static_cast<int>(rows_.size()) + (hasParentRow_ ? 1 : 0);
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QString FolderListModel::DisplayDate(const QDateTime& date) {
  if (!date.isValid()) return {};
  const QLocale locale;
  QString time = locale.timeFormat(QLocale::LongFormat);
  // Drops the time zone from the long format: "HH:mm:ss t" becomes "HH:mm:ss " and is trimmed
  // below.
  time.remove(QLatin1Char('t'));
  return locale.toString(date.toLocalTime(), locale.dateFormat(QLocale::ShortFormat) +
                                                 QLatin1Char(' ') + time.trimmed());
}

// Digits are grouped as the default locale does it, so 1234567 shows as "1,234,567" in US English.
QString FolderListModel::Bytes(int64_t bytes) { return QLocale().toString(qlonglong(bytes)); }

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const bool parentRow = IsParentRow(index.row());
  const Entry* entry = EntryAt(index.row());
  // Past this point a null entry can only mean the ".." row, so the uses of entry below must deal
  // with that row first.
  if (!parentRow && !entry) return {};
  // Readers have to cast the void pointer back to Entry. For the ".." row it is null.
  if (role == kEntryRole) return QVariant::fromValue(static_cast<void*>(const_cast<Entry*>(entry)));
  if (role == Qt::DecorationRole && index.column() == kName) {
    // A ".." row exists only while folder_ is set: Show sets the two together and Removing clears
    // them together.
    return parentRow ? types_.Icon(*folder_) : types_.Icon(*entry);
  }
  if (role == Qt::TextAlignmentRole && index.column() == kSize) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  if (parentRow) return index.column() == kName ? kParentName : QString();
  switch (index.column()) {
    case kName:
      return entry->name;
    case kSize:
      return Bytes(RowBytes(*entry));
    case kType:
      return types_.TypeName(*entry);
    case kModified:
      return DisplayDate(entry->date);
  }
  return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < headers_.size() ? headers_[section] : QVariant();
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (!index.isValid()) return flags;
  // The ".." row has no entry behind it, so there is nothing to drag.
  if (!IsParentRow(index.row())) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

}  // namespace compilation
