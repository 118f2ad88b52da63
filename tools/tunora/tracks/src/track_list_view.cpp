/*
 * Ties the view to a TrackList: header clicks and dropped rows become SortBy() and MoveBefore()
 * calls, and the rows those return are selected again through SelectRows(), since the model's
 * reset has cleared the selection. Until SetList() has given it a list, sorting, selecting and
 * moving do nothing.
 */
#include "tunora/track_list_view.h"

#include <QHeaderView>
#include <algorithm>

namespace tunora {

TrackListView::TrackListView(QWidget* parent) : compilation::FileListView(parent) {
  // The list sorts itself, by its own rule; the header only asks it to.
  header()->setSortIndicatorShown(false);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (list_ != nullptr) SelectRows(list_->SortBy(column, SelectedRows()));
  });
  connect(this, &compilation::FileListView::RowsDropped, this, &TrackListView::MoveSelectedBefore);
}

void TrackListView::SetList(TrackList* list) {
  list_ = list;
  setModel(list);
  // setModel() gives the view a new selection model, so this connection must come after it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TrackListView::SelectionChanged);
  // A reset clears the selection without a selectionChanged from the selection model, so it is
  // reported from here.
  connect(list, &QAbstractItemModel::modelReset, this, &TrackListView::SelectionChanged);
  connect(list, &QAbstractItemModel::rowsRemoved, this, &TrackListView::SelectionChanged);
}

std::vector<int> TrackListView::SelectedRows() const {
  std::vector<int> rows;
  if (selectionModel() == nullptr) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TrackListView::SelectRows(const std::vector<int>& rows) {
  if (list_ == nullptr) return;
  QItemSelection selection;
  for (int row : rows) {
    if (row < 0 || row >= list_->Count()) continue;
    // selectedRows() counts a row only when all its columns are selected, so the range spans the
    // full width.
    selection.select(list_->index(row, 0), list_->index(row, TrackList::kColumnCount - 1));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!rows.empty() && rows.front() >= 0 && rows.front() < list_->Count()) {
    // NoUpdate moves the keyboard's current row without touching the selection just made.
    selectionModel()->setCurrentIndex(list_->index(rows.front(), 0), QItemSelectionModel::NoUpdate);
  }
}

int TrackListView::DropRow(const QPoint& position) const {
  if (list_ == nullptr) return -1;
  const QModelIndex at = indexAt(position);
  return at.isValid() ? at.row() : list_->Count();
}

void TrackListView::MoveSelectedBefore(int target) {
  if (list_ == nullptr) return;
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  SelectRows(list_->MoveBefore(rows, target));
}

}  // namespace tunora
