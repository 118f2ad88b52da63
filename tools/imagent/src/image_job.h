#pragma once
// One image made from the compilation: the engine project of the mode and file system, the
// settings pushed into the component, the preparation (which the window runs: it adds the
// compilation to the project and lays it out), then the write to the image recorder through
// the job runner, and the summary at the end. The job only keeps and reports; the window shows
// its log lines and its progress.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "burn_settings.h"
#include "framework/job_runner.h"
#include "framework/tool_log.h"
#include "imagent_settings.h"

namespace framework {
class Desktop;
namespace sdk {
class TYarrowkinSDK;
}
}  // namespace framework

namespace imagent {

// The words of the main window's texts that the job's lines are built from.
struct JobWords {
  QString files = QStringLiteral("files");
  QString mb = QStringLiteral("MB");
  QString gb = QStringLiteral("GB");
  QString of = QStringLiteral("of");
  QString written = QStringLiteral("MB written");
  QString start = QStringLiteral("Build process started");
  QString totalTime = QStringLiteral("Total time:");
  QString cancelling = QStringLiteral("Cancelling");
  // The words of a test write, of the engine's processing, of a track being closed and of
  // speeds: an image job shows none of them, but they are texts of the window and are
  // translated with the others.
  QString testStart = QStringLiteral("Simulate process started");
  QString processing = QStringLiteral("Processing");
  QString closing = QStringLiteral("Closing track");
  QString kbs = QStringLiteral("KB/s");
};

struct ImageRequest {
  ImagentSettings settings;
  ImageMode mode = ImageMode::Plain;
  ImageFileSystem fileSystem = ImageFileSystem::ISOUDF;
  QString label;      // the volume label
  QString target;     // the image file
  QString caption;    // the window's caption, logged first
  int64_t files = 0;  // the compilation's file count, for the first progress line
};

// What the progress page shows. Once the job has ended it reads as its end
// (framework::JobEndViewOf): whole after a success, stopped where it was otherwise.
struct JobView {
  QString caption;  // the window's caption: the job's percentage and the request's caption
  int percent = 0;
  QString action;     // the action line
  QString elapsed;    // "hh:mm:ss"
  QString remaining;  // "hh:mm:ss" or "..."
  QString written;    // "12 of 700 MB written"
};

class ImageJob : public QObject {
  Q_OBJECT

 public:
  using LogSink = std::function<void(const QString& line, framework::LogKind kind)>;

  ImageJob(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner,
           framework::Desktop& desktop, LogSink log, QObject* parent = nullptr);

  void SetWords(const JobWords& words) { words_ = words; }

  // Readies the engine for `request`: deletes an existing image file, names the image file,
  // sets the project type and the settings and logs the job's head. False, with the job
  // ended, when the settings cannot make an image. Then the caller runs the preparation with
  // MaxNameLength and reports its end to Prepared.
  bool Begin(const ImageRequest& request);
  int MaxNameLength() const { return maxNameLength_; }
  // After the preparation: cancelled, failed (`errors` counted by it, or the engine's code
  // in the component) or on to the write.
  void Prepared(bool cancelled, int errors);

  // Asks the running write to stop (the user confirmed); its end comes as usual.
  void Cancel();
  bool Running() const { return running_; }
  const JobView& View() const { return view_; }

  // The text of a failed preparation's engine code.
  static QString PrepareFailureReason(int code, const QString& engineText);

 signals:
  // The progress page changed.
  void ViewChanged();
  // The job is over; `succeeded` when the image was made.
  void Ended(bool succeeded);

 private:
  void Log(const QString& text, framework::LogKind kind = framework::LogKind::Information);
  void Stamped(const QString& text, framework::LogKind kind = framework::LogKind::Information);
  void SetAction(const QString& text);
  void OnFinished(const framework::JobResult& result);
  void Finish(bool succeeded);
  void Tick();
  QString SizeText(double bytes) const;

  framework::sdk::TYarrowkinSDK& sdk_;
  framework::JobRunner& runner_;
  framework::Desktop& desktop_;
  LogSink log_;
  JobWords words_;
  ImageRequest request_;
  int maxNameLength_ = 0;
  bool running_ = false;
  bool firstProgressSeen_ = false;
  bool cancelling_ = false;
  QString writing_;
  JobView view_;
  QTimer ticker_;
  QElapsedTimer elapsed_;
  // When 10,000,000 bytes were first seen written; the estimate of the time left runs from
  // there, past the slow start.
  QElapsedTimer transfer_;
};

using framework::ClockText;

}  // namespace imagent
