#pragma once
// The track list as the window shows it: several rows selectable, rows reordered by dragging
// them (through the list's own rule of moving), a click on a column title sorting, files
// dropped from a file manager handed on, and Enter or a double-click on a row reported.
#include <vector>

#include "compilation/frame_widgets.h"
#include "tunora/track_list.h"

namespace tunora {

class TrackListView : public compilation::FileListView {
  Q_OBJECT

 public:
  explicit TrackListView(QWidget* parent = nullptr);

  void SetList(TrackList* list);
  TrackList* List() const { return list_; }
  // The selected rows, in list order.
  std::vector<int> SelectedRows() const;
  void SelectRows(const std::vector<int>& rows);

 signals:
  // The selection changed (also after a move or a sort kept it).
  void SelectionChanged();

 protected:
  // Own rows may be dropped on any row, and below the last one to go to the end.
  int DropRow(const QPoint& position) const override;

 private:
  void MoveSelectedBefore(int target);

  TrackList* list_ = nullptr;
};

}  // namespace tunora
