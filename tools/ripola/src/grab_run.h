#pragma once
// A rip: the tracks chosen, one engine job after the other, or the whole disc as a BIN image
// with its cue sheet. The next track starts when the engine's JobDone of the last one has come,
// on the main thread: only then has the engine let go of the drive. Each track ends with its
// own result, the engine's text of its BurnDone; the first that fails ends the run as failed
// and leaves no part of its file behind.
// A data track of a mixed-mode CD is passed over with a line that says so.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "disc_tracks.h"
#include "framework/tool_log.h"
#include "grab_settings.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace ripola {

// The words of the run's lines, in English until the window gives them from its language.
struct GrabWords {
  QString extracting = QStringLiteral("Extracting");
  QString ok = QStringLiteral("OK");
  QString error = QStringLiteral("Error");
  QString dataTrack = QStringLiteral("is a data track: skipped");
  QString noFile = QStringLiteral("The engine wrote no file");
  QString cueFailed = QStringLiteral("Unable to write the cue sheet");
  QString cancelled = QStringLiteral("Cancelled");
  QString nothing = QStringLiteral("No audio track was extracted");
};

// The file a track is saved as: the caption made one safe name inside `folder`, with the
// format's extension, numbered apart from what is there. A double quote becomes "_" as well,
// so that the sheet of the saved tracks can always name the file (cue readers know no escape).
QString TrackFile(const QString& folder, const QString& caption, GrabFormat format);

// Where a rip stands while a job runs: the bar of the item in progress (0 to 100) and the bar
// of the whole run (0 to 100 for each item, the items before the one in progress full), whose
// share of the whole is the percentage the taskbar shows.
struct RipProgress {
  int item = 0;
  int total = 0;
  int totalMax = 100;

  // The item at `position` (0-based) of `count`, `percent` of it done as the engine tells it.
  static RipProgress At(int position, int count, double percent);
  int Percent() const { return totalMax > 0 ? total * 100 / totalMax : 0; }
};

class GrabRun : public QObject {
  Q_OBJECT

 public:
  struct Item {
    DiscTrack track;
    QString caption;
  };

  explicit GrabRun(framework::sdk::TYarrowkinSDK& sdk, QObject* parent = nullptr);

  void SetWords(const GrabWords& words) { words_ = words; }
  // False, with nothing started, while a run goes on.
  bool StartTracks(const QString& folder, std::vector<Item> items, const GrabSettings& settings,
                   const DiscTracks& disc);
  bool StartImage(const QString& binPath, const DiscTracks& disc, bool cdText);
  // Stops the job in progress; the run then ends as failed.
  void Cancel();
  bool Running() const { return running_; }
  bool Cancelled() const { return cancelled_; }
  // The files written whole so far.
  const QStringList& Written() const { return written_; }

 signals:
  void Line(const QString& text, framework::LogKind kind);
  void ItemStarted(int position, int count, const QString& label);
  // The engine's progress of the job that runs.
  void Progress(const ripola::RipProgress& progress);
  void Ended(bool succeeded);

 private:
  void StartNext();
  bool StartJob(const Item& item);
  void JobEnded();
  void Finish(bool succeeded);
  void Say(const QString& text, framework::LogKind kind);
  void OnProcess(double percent);
  bool WriteTrackSheet();

  framework::sdk::TYarrowkinSDK& sdk_;
  GrabWords words_;
  bool running_ = false;
  bool cancelled_ = false;
  bool jobActive_ = false;
  bool imageMode_ = false;
  QString error_;
  QString folder_, target_;
  bool targetWasFree_ = false;
  QString label_;
  std::vector<Item> items_;
  size_t next_ = 0;
  GrabSettings settings_;
  DiscTracks disc_;
  bool cdText_ = false;
  QStringList written_;
  std::vector<std::pair<DiscTrack, QString>> saved_;
};

}  // namespace ripola
