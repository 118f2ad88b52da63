#pragma once
// Taking rows of the browser's list out of the open session into a folder of the host, one
// engine job a row through the row-job queue: ImportFile for files and folders, a track saver
// for the tracks of an audio image. A name that is taken already is asked about first, looking
// at the very name the job will write; each row ends with its own result and the run fails
// when one row did.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "discbrowser/output_names.h"
#include "discbrowser/row_jobs.h"

class QWidget;

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace discbrowser {

// One row of the browser's list as the extraction sees it.
struct ExtractRow {
  QString name;      // the row's caption: the entry's name, or the track's file name
  QString discPath;  // the entry's full path in the session ("\A\B"); empty for a track
  bool folder = false;
  bool selected = false;
  bool parent = false;  // the ".." row, never extracted
  int track = 0;        // the track's number on the disc (track rows)
};

// The name under which the engine's import writes the entry `discName` into a folder: "/" and
// NUL become "_", and a name that cannot be one ("", ".", "..") becomes "_".
QString ImportedName(const QString& discName);

// The questions and boxes of an extraction; a run without a screen answers without waiting.
class ExtractQuestions {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~ExtractQuestions() = default;
  // `text` holds the taken name and the overwrite question.
  virtual Answer AskOverwrite(QWidget* parent, const QString& text) = 0;
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// Message boxes with the caption "Quillmere".
class BoxQuestions : public ExtractQuestions {
 public:
  Answer AskOverwrite(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
};

class Extraction : public QObject {
  Q_OBJECT

 public:
  // Saves track `track` of the read device as a WAVE file `target`; answers the start's code.
  using TrackSaver = std::function<int(int track, const QString& target)>;

  Extraction(framework::sdk::TYarrowkinSDK& sdk, ExtractQuestions& questions,
             QWidget* questionParent = nullptr, QObject* parent = nullptr);

  // Track rows are saved through `saver` (a free name made with UniqueFileName, no question);
  // without one, rows are entries imported from the session.
  void SetTrackSaver(TrackSaver saver) { trackSaver_ = std::move(saver); }
  // How many numbered names a track row tries before it fails for want of a free one.
  void SetUniqueAttempts(int attempts) { uniqueAttempts_ = attempts; }

  // Every row that is not ".." (extractAll), else the selected ones, into `folder`. False when
  // a run goes on.
  bool Start(const QString& folder, std::vector<ExtractRow> rows, bool extractAll);
  void Cancel() { queue_.Cancel(); }
  bool Running() const { return queue_.Running(); }
  // The rows to extract in this run, and the 1-based number of the one in progress.
  int Total() const { return total_; }
  int Number() const { return number_; }
  const std::vector<ExtractRow>& Rows() const { return rows_; }
  const RowJobQueue& Queue() const { return queue_; }
  RowJobQueue& Queue() { return queue_; }

 signals:
  // Row `row` (index into Rows) begins: `number` of Total, under `name`.
  void RowBegun(int row, int number, const QString& name);
  void RowEnded(int row, const discbrowser::RowResult& result);
  void Finished(bool failed);

 private:
  RowStep Plan(int row);
  RowStep PlanImport(const ExtractRow& row);
  RowStep PlanTrack(const ExtractRow& row);

  framework::sdk::TYarrowkinSDK& sdk_;
  ExtractQuestions& questions_;
  QWidget* questionParent_;
  TrackSaver trackSaver_;
  int uniqueAttempts_ = kMaxUniqueAttempts;
  RowJobQueue queue_;
  QString folder_;
  std::vector<ExtractRow> rows_;
  bool extractAll_ = false;
  int total_ = 0;
  int number_ = 0;
};

}  // namespace discbrowser
