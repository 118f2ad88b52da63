#pragma once
// The steps of a DVD-Video conversion as plain classes, so that each is tested without a
// window: the titles and their outputs, the authoring description, the two dvdauthor runs, the
// conversion of the sources on a worker, and the job that runs them one after the other and
// judges the result.
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/tool_log.h"
#include "platform/video.h"
#include "vidora/dvd_conversion.h"

namespace vidora {

// One title: a source and the program stream it becomes, "dvdN.mpg" in the conversion folder.
struct DvdTitle {
  QString source;
  QString output;
};

// The titles of the sources in order, or none with the reason: no source at all, or more than
// a DVD-Video holds.
std::vector<DvdTitle> MakeTitles(const QStringList& sources, const QString& folder,
                                 QString* reason);

// The module's settings of a standard of the DVD-Video mode (any unknown one is PAL 16:9).
platform::video::Settings VideoSettings(int standard);
bool IsPal(int standard);

// "&", "<", ">", '"' and "'" as the entities of XML, "&" first.
QString XmlEscape(const QString& text);
// The authoring description of the program streams `files` (blank entries skipped): UTF-8 with
// a byte-order mark and CR LF lines, one title each, each but the last jumping to the next.
// `destination` is the folder that receives VIDEO_TS. Empty when no file is named.
QByteArray DvdAuthorXml(const QString& destination, const QStringList& files);
// Writes it to `xmlPath`; false with the reason ("No video files.", or why the file could not
// be written).
bool WriteDvdAuthorXml(const QString& xmlPath, const QString& destination, const QStringList& files,
                       QString* reason);

// The texts of the job's log lines and of its reasons that the user reads.
struct DvdTexts {
  QString converting = QStringLiteral("Converting");
  QString mb = QStringLiteral("MB");
  QString preparing = QStringLiteral("Preparing DVD table of contents");
  QString cancelled = QStringLiteral("Operation cancelled by user");
};

// "#,0 KB" up to 1 MiB, else "#,0.00 MB", in the locale's separators.
QString WrittenSizeText(qint64 bytes, const QString& mb);
// A file's size in whole MiB, rounded, "#,0".
QString MegabytesText(qint64 bytes);
// The remaining time of the current file after `fileSeconds` at `percent`: the calculation text
// for the first five seconds, then "N/A" while nothing is converted, then "hh:mm:ss".
QString RemainingText(int fileSeconds, int percent, const QString& calculation);

// The two runs of dvdauthor: the title set from dvd.xml, then the table of contents, each with
// VIDEO_FORMAT of the standard in its environment and its output in the log. dvdauthor is the
// program of that name on PATH; it is started with an argument vector, never through a shell.
// Signals arrive on the object's thread.
class DvdAuthoring : public QObject {
  Q_OBJECT

 public:
  explicit DvdAuthoring(QObject* parent = nullptr);
  ~DvdAuthoring() override;

  // Writes `folder`/dvd.xml for `outputs` and starts the first run.
  void Start(const QString& folder, const QStringList& outputs, bool pal);
  // Kills the running dvdauthor; Finished follows, not ok.
  void Cancel();
  bool Running() const { return step_ != Step::Idle; }

 signals:
  void Line(const QString& text, framework::LogKind kind);
  // ok: both runs exited with 0 and VIDEO_TS/VIDEO_TS.IFO is there.
  void Finished(bool ok, const QString& reason);

 private:
  enum class Step { Idle, TitleSet, Contents };
  void Run(const QStringList& arguments);
  void Read();
  void Exited(int code, QProcess::ExitStatus status);
  void Failed(QProcess::ProcessError error);
  void End(bool ok, const QString& reason);

  QProcess process_;
  QString program_;
  QString folder_;
  QByteArray pending_;
  QString lastLine_;
  Step step_ = Step::Idle;
  bool cancelled_ = false;
};

// The conversion of every title, one after the other, on a worker thread through the video
// module. The first title that fails ends it. Signals are queued to the object's thread.
class DvdConversion : public QObject {
  Q_OBJECT

 public:
  DvdConversion(std::vector<DvdTitle> titles, int standard,
                std::string module = platform::video::kModule, QObject* parent = nullptr);
  // Cancels and waits for the worker.
  ~DvdConversion() override;

  void Start();
  // The running conversion stops at its next picture or packet; Finished follows, not ok.
  void Cancel() { cancel_ = true; }

 signals:
  void FileStarted(int index);
  // The current file's percent, when it changes, and the size of its output then.
  void Progress(int percent, qint64 bytes);
  void FileDone(int index, qint64 bytes);
  // ok: every title converted. Else `failed` is the title that failed (-1: the module could
  // not be loaded) and `reason` the cause, naming the file.
  void Finished(bool ok, int failed, const QString& reason);

 private:
  void Work();

  std::vector<DvdTitle> titles_;
  int standard_;
  std::string module_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

// A whole conversion: the titles checked, the folder emptied, the sources converted, VIDEO_TS
// authored and judged. Log lines go to the log as they come; Ended comes once, with Result set.
// A result that is not ok leaves neither program streams nor VIDEO_TS behind.
class DvdJob : public QObject {
  Q_OBJECT

 public:
  DvdJob(DvdRequest request, DvdTexts texts, DvdLog log, QObject* parent = nullptr);
  ~DvdJob() override;

  // The video module's file; tests name one that is not there.
  void SetModule(std::string module) { module_ = std::move(module); }
  void Start();
  // Stops the conversion or kills dvdauthor (before Start: nothing starts); Ended follows
  // with the cancel as the reason.
  void Cancel();
  bool Finished() const { return ended_; }
  bool Cancelled() const { return cancelled_; }
  const DvdResult& Result() const { return result_; }
  int Count() const { return static_cast<int>(request_.sources.size()); }

 signals:
  void FileStarted(int index, const QString& name);
  void Progress(int percent, qint64 bytes);
  void AuthoringStarted();
  void Ended();

 private:
  void Converted(bool ok, int failed, const QString& reason);
  void Authored(bool ok, const QString& reason);
  void Fail(const QString& reason, bool logged = false);

  DvdRequest request_;
  DvdTexts texts_;
  DvdLog log_;
  std::string module_ = platform::video::kModule;
  std::vector<DvdTitle> titles_;
  std::unique_ptr<DvdConversion> conversion_;
  DvdAuthoring authoring_;
  DvdResult result_;
  bool started_ = false;
  bool cancelled_ = false;
  bool ended_ = false;
};

}  // namespace vidora
