/*
 * Holds the tracks in order and serves them to Qt views as a flat table. Methods that alter what a
 * view shows announce it through the model's signals, and a change to the tracks ends in
 * Changed(). Moves and sorting reset the model, which loses a view's selection; they therefore
 * take the selected rows and return where those went, for the caller to select again.
 * ComputeTotals() and the format functions stand apart and work on plain values.
 */
#include "tunora/track_list.h"

#include "compilation/folder_list_model.h"

#include <algorithm>
#include <set>

namespace tunora {
namespace {

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString Track::LengthText() const { return FormatTime(seconds); }

QString Track::TrackText(int row) const {
  const QString number = TwoDigits(row + 1);
  const QString text = performer.isEmpty() ? title : performer + QStringLiteral(" - ") + title;
  // Row 0 with performer A and title B reads 01. A - B; with neither text it is the bare 01.
  return text.isEmpty() ? number : number + QStringLiteral(". ") + text;
}

// Minutes run past 59 instead of turning into hours: 3725 gives 62:05. A negative length shows as
// 00:00.
QString FormatTime(int seconds) {
  seconds = std::max(seconds, 0);
  return TwoDigits(seconds / 60) + QLatin1Char(':') + TwoDigits(seconds % 60);
}

QString FormatMinutes(int seconds) { return QString::number(seconds / 60); }

Totals ComputeTotals(const std::vector<Track>& tracks, int discItem) {
  Totals totals;
  int64_t sum = 0;
  for (const Track& track : tracks) sum += int64_t{track.seconds} + track.pause;
  // The sum is built in 64 bits, and the cap at half the int range leaves room for the subtraction
  // from the capacity below.
  totals.totalSeconds = static_cast<int>(std::min<int64_t>(sum, INT32_MAX / 2));
  const int capacity = discItem >= 0 && discItem < static_cast<int>(std::size(kDiscSeconds))
                           ? kDiscSeconds[discItem]
                           : kDiscSeconds[kDefaultDiscItem];
  totals.freeSeconds = capacity - totals.totalSeconds;
  // Used plus free is the capacity: with 1200 of 4800 seconds used, 120000 / 4800 gives 25. A full
  // or overfull disc shows 100, and its freeSeconds is then zero or negative.
  totals.percent = totals.freeSeconds > 0
                       ? static_cast<int>(int64_t{totals.totalSeconds} * 100 /
                                          (int64_t{totals.totalSeconds} + totals.freeSeconds))
                       : 100;
  return totals;
}

TrackList::TrackList(QObject* parent)
    : QAbstractTableModel(parent), types_(std::make_unique<compilation::FileTypes>()) {
  titles_[kTitleColumn] = QStringLiteral("Title");
  titles_[kTrackColumn] = QStringLiteral("Track");
  titles_[kLengthColumn] = QStringLiteral("Length");
  titles_[kSourceColumn] = QStringLiteral("Source");
}

TrackList::~TrackList() = default;

void TrackList::Append(Track track) {
  if (track.burnPath.isEmpty()) track.burnPath = track.sourcePath;
  beginInsertRows({}, Count(), Count());
  tracks_.push_back(std::move(track));
  endInsertRows();
  emit Changed();
}

void TrackList::SetTrack(int row, const Track& track) {
  if (row < 0 || row >= Count()) return;
  // Name, paths and length stay those of the kept track; only the texts, the ISRC and the pause
  // are taken over.
  Track& kept = tracks_[static_cast<size_t>(row)];
  kept.arranger = track.arranger;
  kept.composer = track.composer;
  kept.songwriter = track.songwriter;
  kept.performer = track.performer;
  kept.message = track.message;
  kept.title = track.title;
  kept.isrc = track.isrc;
  kept.pause = std::max(track.pause, 0);
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
  emit Changed();
}

void TrackList::Clear() {
  if (tracks_.empty()) return;
  beginResetModel();
  tracks_.clear();
  endResetModel();
  emit Changed();
}

void TrackList::Remove(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  // A row given twice would take its neighbour too: once row 2 is gone, the old row 3 stands in
  // its place.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  bool removed = false;
  // Goes from the last row up, so that a removal does not shift the rows still to go.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= Count()) continue;
    beginRemoveRows({}, *it, *it);
    tracks_.erase(tracks_.begin() + *it);
    endRemoveRows();
    removed = true;
  }
  if (!removed) return;
  // The numbers of the rows after each removed one changed.
  if (!tracks_.empty()) emit dataChanged(index(0, kTrackColumn), index(Count() - 1, kTrackColumn));
  emit Changed();
}

void TrackList::SetAllPauses(int seconds) {
  // No column shows the pause, so views need no dataChanged here.
  for (Track& track : tracks_) track.pause = std::max(seconds, 0);
  emit Changed();
}

std::vector<int> TrackList::MoveUp(const std::vector<int>& selected) {
  std::set<int> rows(selected.begin(), selected.end());
  // The selection moves as a whole or not at all: with row 0 in it, nothing moves and the rows
  // come back as given.
  if (rows.empty() || *rows.begin() <= 0 || *rows.rbegin() >= Count()) return selected;
  beginResetModel();
  std::vector<int> now;
  // The set's ascending order carries a block past the row above it: rows 1 and 2 of A B C give B
  // A C, then B C A. Starting with row 2 would end in C A B and break up the block's order.
  for (int row : rows) {
    std::swap(tracks_[static_cast<size_t>(row)], tracks_[static_cast<size_t>(row - 1)]);
    now.push_back(row - 1);
  }
  endResetModel();
  emit Changed();
  return now;
}

std::vector<int> TrackList::MoveDown(const std::vector<int>& selected) {
  std::set<int> rows(selected.begin(), selected.end());
  if (rows.empty() || *rows.begin() < 0 || *rows.rbegin() >= Count() - 1) return selected;
  beginResetModel();
  std::vector<int> now;
  // Last row first, the mirror of MoveUp(): rows 0 and 1 of A B C give A C B, then C A B.
  // Inserting at the front keeps the returned rows ascending.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    std::swap(tracks_[static_cast<size_t>(*it)], tracks_[static_cast<size_t>(*it + 1)]);
    now.insert(now.begin(), *it + 1);
  }
  endResetModel();
  emit Changed();
  return now;
}

// Rows 1 and 3 of A B C D E dropped on row 3: the target slides to 4, A and C stay in front of it,
// and the result is A C B D E with rows 2 and 3 returned.
std::vector<int> TrackList::MoveBefore(const std::vector<int>& rows, int target) {
  std::set<int> moving;
  for (int row : rows) {
    if (row >= 0 && row < Count()) moving.insert(row);
  }
  if (moving.empty()) return {};
  // A target outside the list means its end.
  if (target < 0 || target > Count()) target = Count();
  // A target that moves itself gives no place: the first row after it that stays does.
  while (target < Count() && moving.count(target) != 0) ++target;
  std::vector<Track> moved;
  std::vector<Track> kept;
  int keptBefore = 0;  // the rows that stay in front of the target
  for (int row = 0; row < Count(); ++row) {
    if (moving.count(row) != 0) {
      moved.push_back(std::move(tracks_[static_cast<size_t>(row)]));
    } else {
      if (row < target) ++keptBefore;
      kept.push_back(std::move(tracks_[static_cast<size_t>(row)]));
    }
  }
  beginResetModel();
  tracks_.clear();
  tracks_.insert(tracks_.end(), std::make_move_iterator(kept.begin()),
                 std::make_move_iterator(kept.begin() + keptBefore));
  tracks_.insert(tracks_.end(), std::make_move_iterator(moved.begin()),
                 std::make_move_iterator(moved.end()));
  tracks_.insert(tracks_.end(), std::make_move_iterator(kept.begin() + keptBefore),
                 std::make_move_iterator(kept.end()));
  endResetModel();
  emit Changed();
  std::vector<int> now;
  for (int i = 0; i < static_cast<int>(moved.size()); ++i) now.push_back(keptBefore + i);
  return now;
}

std::vector<int> TrackList::SortBy(int column, const std::vector<int>& selected) {
  if (column == kTrackColumn || column < 0 || column >= kColumnCount) return selected;
  // The same column again turns the direction; another column starts ascending.
  sortDescending_ = column == sortColumn_ && !sortDescending_;
  sortColumn_ = column;
  const bool byLength = column == kLengthColumn;
  const bool descending = sortDescending_;
  std::vector<int> order(tracks_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The sort is stable and compares anew for each direction, so equal tracks keep their order both
  // ways; reversing an ascending result would turn them round.
  std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
    const Track& a = tracks_[static_cast<size_t>(left)];
    const Track& b = tracks_[static_cast<size_t>(right)];
    const int compared = byLength ? (a.seconds > b.seconds) - (a.seconds < b.seconds)
                                  : QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return descending ? compared > 0 : compared < 0;
  });
  std::vector<int> placeOf(order.size());
  std::vector<Track> sorted;
  sorted.reserve(order.size());
  for (size_t place = 0; place < order.size(); ++place) {
    // placeOf is the inverse of order: with order 2, 0, 1 the track from row 0 lands at place 1,
    // so a selected row 0 comes back as 1.
    placeOf[static_cast<size_t>(order[place])] = static_cast<int>(place);
    sorted.push_back(std::move(tracks_[static_cast<size_t>(order[place])]));
  }
  beginResetModel();
  tracks_ = std::move(sorted);
  endResetModel();
  emit Changed();
  std::vector<int> now;
  for (int row : selected) {
    if (row >= 0 && row < Count()) now.push_back(placeOf[static_cast<size_t>(row)]);
  }
  std::sort(now.begin(), now.end());
  return now;
}

int TrackList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int TrackList::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrackList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Track& track = At(index.row());
  if (role == Qt::DecorationRole && index.column() == kTitleColumn) {
    return types_->Icon(track.name, false);
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kTitleColumn:
      return track.name;
    case kTrackColumn:
      return track.TrackText(index.row());
    case kLengthColumn:
      return track.LengthText();
    case kSourceColumn:
      return track.sourcePath;
    default:
      return {};
  }
}

QVariant TrackList::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumnCount) {
    return {};
  }
  return titles_[section];
}

void TrackList::SetColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= kColumnCount) return;
  titles_[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace tunora
