#pragma once
// The audio CD tool's compilation: one track a row, in burn order, with its CD-Text, ISRC and
// pause, and the album's CD-Text and catalogue number beside it. TrackList is the model of the
// track list; the rules of the list (numbering, totals, moving, sorting) live here, without a
// window, and the list view only shows them.
#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <vector>

namespace compilation {
class FileTypes;
}

namespace tunora {

// One track of the compilation.
struct Track {
  QString name;        // the file name with its extension: the row's caption
  QString sourcePath;  // the audio file (host path)
  QString burnPath;    // what the burn takes the file from: sourcePath as it was added
  int seconds = 0;     // the play time in whole seconds, as the engine measures it
  QString arranger, composer, songwriter, performer, message, title;  // CD-Text
  QString isrc;   // up to 12 characters, upper case; empty: none
  int pause = 0;  // the pause before the track in whole seconds

  // "03:25": minutes and seconds, each at least two digits.
  QString LengthText() const;
  // The "Track" column of row `row` (0-based): "03. Performer - Title", "03. Title" or "03".
  QString TrackText(int row) const;
};

// The album's CD-Text and the disc's catalogue number (UPC/EAN, up to 13 digits).
struct Album {
  QString title, performer, songwriter, composer, arranger, message, ean;
  void Clear() { *this = Album{}; }
  bool operator==(const Album&) const = default;
};

// The disc sizes the tool offers: 74, 80 and 90 minutes.
inline constexpr int kDiscSeconds[] = {4440, 4800, 5400};
inline constexpr int kDefaultDiscItem = 1;

// "62:10": minutes and seconds, both at least two digits.
QString FormatTime(int seconds);
// Whole minutes: "67".
QString FormatMinutes(int seconds);

// How the compilation fits the disc size chosen (kDiscSeconds item; any other item: 80
// minutes).
struct Totals {
  int totalSeconds = 0;  // play time and pauses of every track
  int freeSeconds = 0;   // what is left of the disc; 0 or less: it does not fit
  int percent = 0;       // how full the disc is, 0..100
  bool Fits() const { return freeSeconds > 0; }
};
Totals ComputeTotals(const std::vector<Track>& tracks, int discItem);

class TrackList : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTitleColumn, kTrackColumn, kLengthColumn, kSourceColumn, kColumnCount };

  explicit TrackList(QObject* parent = nullptr);
  ~TrackList() override;

  const std::vector<Track>& Tracks() const { return tracks_; }
  const Track& At(int row) const { return tracks_.at(static_cast<size_t>(row)); }
  int Count() const { return static_cast<int>(tracks_.size()); }
  bool Empty() const { return tracks_.empty(); }

  void Append(Track track);
  // Replaces the texts, ISRC and pause of row `row` (name, paths and length stay).
  void SetTrack(int row, const Track& track);
  void Clear();
  // Removes the rows (any order, duplicates ignored).
  void Remove(std::vector<int> rows);
  // Every track's pause (the options' default pause changed).
  void SetAllPauses(int seconds);

  // Moves the selected rows one place up (down); a selection that holds the first (last) row
  // does not move. The rows selected afterwards.
  std::vector<int> MoveUp(const std::vector<int>& selected);
  std::vector<int> MoveDown(const std::vector<int>& selected);
  // Moves the rows, in list order, before row `target` (-1 or Count(): to the end); a target
  // among the rows moves them before the first row after it that is not moved. The rows
  // selected afterwards.
  std::vector<int> MoveBefore(const std::vector<int>& rows, int target);
  // A click on a column title: the "Track" column sorts nothing; the first click on a column
  // sorts ascending, the next on the same one descending. "Title" and "Source" sort by the
  // file name, case ignored, "Length" by the play time. Where the `selected` rows went.
  std::vector<int> SortBy(int column, const std::vector<int>& selected = {});

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void SetColumnTitle(int column, const QString& title);

 signals:
  // After every change of the rows or their texts.
  void Changed();

 private:
  std::vector<Track> tracks_;
  std::unique_ptr<compilation::FileTypes> types_;  // the pictures of the file names' types
  QString titles_[kColumnCount];
  int sortColumn_ = -1;  // none yet: the first click on any column sorts ascending
  bool sortDescending_ = false;
};

}  // namespace tunora
