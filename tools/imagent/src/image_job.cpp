/*
 * Takes one image from request to summary: Begin configures the engine, the caller then runs the
 * preparation, Prepared hands the write to the runner, and OnFinished receives its result.
 * Success, failure and a cancelled preparation all end in Finish, which stops the ticker, clears
 * an active engine and emits Ended. running_ is true only from the start of the write until
 * Finish; it gates Cancel, OnFinished and the progress part of Tick. The page reads its texts from
 * view_ after ViewChanged.
 */
#include "image_job.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "framework/desktop.h"
#include "framework/job_end.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace imagent {
namespace {

using framework::GetLangText;
using framework::LogKind;
using framework::ToolLog;
using framework::sdk::TYarrowkinSDK;

constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;
// The estimate of the time left starts once this much is written.
constexpr double kEstimateFrom = 10'000'000.0;
constexpr int kTickMs = 100;

// The engine's codes that a failed preparation explains in words.
constexpr int kTooMuchData = 145;  // VX_TOO_MUCH_DATA
constexpr int kFileTooBig = 172;   // VX_FILE_TOO_BIG

// The literals are decoded as Latin-1, so a UTF-8 character beyond ASCII in one of them would come
// out garbled.
QString Lang(const char* section, const char* key, const char* english) {
  return GetLangText(QString::fromLatin1(section), QString::fromLatin1(key),
                     QString::fromLatin1(english));
}

// Rounds to a whole number and writes it with the default locale's separators: 1234.5 becomes
// "1,235" in an English one.
QString Grouped(double value) { return QLocale().toString(std::llround(value)); }

}  // namespace

// The engine, runner and desktop are kept as references and must outlive the job. `log` must hold
// a callable, since Log and Stamped call it unchecked.
ImageJob::ImageJob(TYarrowkinSDK& sdk, framework::JobRunner& runner, framework::Desktop& desktop,
                   LogSink log, QObject* parent)
    : QObject(parent), sdk_(sdk), runner_(runner), desktop_(desktop), log_(std::move(log)) {
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, &ImageJob::Tick);
  connect(&runner_, &framework::JobRunner::Finished, this, &ImageJob::OnFinished);
}

void ImageJob::Log(const QString& text, LogKind kind) { log_(text, kind); }

void ImageJob::Stamped(const QString& text, LogKind kind) { log_(ToolLog::Stamp(text), kind); }

// Emits at once, so other fields of view_ that belong to the same change are set before the call.
void ImageJob::SetAction(const QString& text) {
  view_.action = text;
  emit ViewChanged();
}

QString ImageJob::PrepareFailureReason(int code, const QString& engineText) {
  switch (code) {
    case kFileTooBig:
      return Lang("v17.7", "BigSize",
                  "ISO file system cannot handle any file with size more than 2GB. Switch to UDF "
                  "only (without ISO9660).");
    case kTooMuchData:
      return Lang("Messages", "NotEnough", "There is not enough space on the disc");
    default:
      return QString::number(code) + QLatin1Char(' ') + engineText;
  }
}

// Units are binary and the comparison is strict: 1,610,612,736 bytes give "1.50 GB", while exactly
// 1 GiB still reads as 1024 MB, grouped.
QString ImageJob::SizeText(double bytes) const {
  if (bytes > kGiB) {
    return QLocale().toString(bytes / kGiB, 'f', 2) + QLatin1Char(' ') + words_.gb;
  }
  return Grouped(bytes / kMiB) + QLatin1Char(' ') + words_.mb;
}

// When this returns false, Finish has already run and Ended has been emitted, so Prepared must not
// follow. After true the ticker keeps running, and the job stays open until Prepared is called.
bool ImageJob::Begin(const ImageRequest& request) {
  request_ = request;
  firstProgressSeen_ = false;
  cancelling_ = false;
  // An invalid timer means that the estimate's threshold is not reached yet; Tick starts it there.
  transfer_.invalidate();
  view_ = {};
  view_.caption = request.caption;
  view_.elapsed = ClockText(0);
  view_.remaining = Lang("v3.0", "Calculation", "calculation") + QStringLiteral("...");
  view_.action = Lang("Messages", "Prepare", "Preparing compilation") + QStringLiteral("...");
  // Looked up once per job, because Tick builds the action line from it ten times a second.
  writing_ = Lang("v3.0", "WritingImage", "Writing to image") + QStringLiteral("...");
  elapsed_.start();
  ticker_.start();
  emit ViewChanged();

  // The image file goes first, so that a failed job leaves no stale image behind.
  if (QFileInfo::exists(request.target)) QFile::remove(request.target);

  // Set before the records are read, so that `current` is what the component holds under the new
  // type.
  sdk_.SetProjectType(ProjectTypeFor(request.mode, request.fileSystem));
  const EngineRecords current{sdk_.Options(), sdk_.ISOInfo(), sdk_.BootInfo(), sdk_.UDFOptions()};
  BurnSettings settings =
      ApplyBurnSettings(request.settings, request.mode, request.fileSystem, current);
  // The request's label replaces whatever the settings gave; this has to happen before SetOptions
  // below.
  settings.records.options.VolumeLabel = request.label;
  maxNameLength_ = settings.maxNameLength;

  Log(request.caption);
  Log(request.target);
  Log(FileSystemText(request.mode, request.fileSystem, settings.records));
  Log(QString());
  desktop_.SetTaskbarProgress(framework::TaskbarStyle::Normal, 0);

  QString failure = settings.error;
  if (failure.isEmpty()) {
    sdk_.SetOptions(settings.records.options);
    sdk_.SetISOInfo(settings.records.isoInfo);
    sdk_.SetUDFOptions(settings.records.udfOptions);
    if (request.mode == ImageMode::Boot) sdk_.SetBootInfo(settings.records.bootInfo);
    if (sdk_.ProjectType() == framework::sdk::TProjectType::ptNone ||
        !sdk_.SetImageFilePath(request.target)) {
      // The number and the space keep `failure` non-empty even when the engine has no text, so the
      // branch below is still taken.
      failure = QString::number(sdk_.LastError()) + QLatin1Char(' ') + sdk_.LastErrorText();
    }
  }
  if (!failure.isEmpty()) {
    const QString text = Lang("v3.0", "PrepareFailed", "Prepare process failed");
    Stamped(text + QStringLiteral(" (") + failure + QLatin1Char(')'), LogKind::Error);
    SetAction(text);
    Finish(false);
    return false;
  }
  Stamped(Lang("v8.0", "ApplySettings", "Applying settings"));
  return true;
}

// A cancellation is tested first, so it is reported as such even if errors were counted too. The
// engine's code comes last and is the only case whose log line carries a reason in brackets.
void ImageJob::Prepared(bool cancelled, int errors) {
  QString failure;
  if (cancelled) {
    failure = Lang("Captions4", "Cancelled", "Operation cancelled by user");
    Stamped(failure, LogKind::Error);
  } else if (errors > 0) {
    failure = Lang("v3.0", "PrepareFailed", "Prepare process failed");
    Stamped(failure, LogKind::Error);
  } else if (sdk_.LastError() != 0) {
    failure = Lang("v3.0", "PrepareFailed", "Prepare process failed");
    Stamped(failure + QStringLiteral(" (") +
                PrepareFailureReason(sdk_.LastError(), sdk_.LastErrorText()) + QLatin1Char(')'),
            LogKind::Error);
  }
  if (!failure.isEmpty()) {
    SetAction(failure);
    Finish(false);
    return;
  }
  // Set before Start: a Finished emitted from within Start would otherwise be dropped by
  // OnFinished, and the job would never end.
  running_ = true;
  // Passed on when false too, so that the choice of an earlier job does not linger in the runner.
  runner_.SetKeepAwake(request_.settings.keepAwake);
  if (request_.settings.keepAwake) {
    Stamped(Lang("v10.5", "NoSleep", "Anti-sleep mode activated"));
  }
  TYarrowkinSDK* sdk = &sdk_;
  // The work captures only the component, no member of the job, and turns the engine's exception
  // into a code, the form in which a failed Burn is reported as well.
  runner_.Start([sdk] {
    try {
      sdk->Burn();
      return sdk->LastError();
    } catch (const framework::sdk::EYarrowkinSDK&) {
      return static_cast<int>(framework::sdk::kSdkNotInitialized);
    }
  });
}

// Only a request: running_ stays true until the runner reports the end. cancelling_ makes a second
// call do nothing and keeps Tick from overwriting the texts set here.
void ImageJob::Cancel() {
  if (!running_ || cancelling_) return;
  cancelling_ = true;
  Stamped(words_.cancelling, LogKind::Error);
  view_.remaining = QStringLiteral("...");
  view_.written.clear();
  SetAction(words_.cancelling + QStringLiteral("..."));
  runner_.Cancel();
}

// Before the write starts only the clock moves; the rest waits for running_ and the runner's first
// progress.
void ImageJob::Tick() {
  view_.elapsed = ClockText(elapsed_.elapsed() / 1000);
  const framework::JobProgress& progress = runner_.Progress();
  if (running_ && progress.seen && !firstProgressSeen_) {
    firstProgressSeen_ = true;
    Stamped(QString::number(request_.files) + QLatin1Char(' ') + words_.files +
            QStringLiteral(" (") + SizeText(progress.imageSize) + QLatin1Char(')'));
    Stamped(words_.start);
  }
  if (running_ && progress.seen && !cancelling_) {
    const long p = std::lround(progress.percent);
    // A percentage outside 0 to 100 is ignored and the last good one stays.
    if (p >= 0 && p <= 100) {
      view_.percent = static_cast<int>(p);
      view_.caption = QString::number(p) + QStringLiteral("% ") + request_.caption;
      view_.action = writing_ + QLatin1Char(' ') + QString::number(p) + QLatin1Char('%');
      desktop_.SetTaskbarProgress(framework::TaskbarStyle::Normal, view_.percent);
    }
    const double written = progress.bytesWritten;
    if (written >= kEstimateFrom) {
      if (!transfer_.isValid()) transfer_.start();
      const double n = static_cast<double>(transfer_.elapsed() / 1000);
      if (n > 0 && written > kEstimateFrom) {
        // Projects the whole time from the rate since the threshold, then takes off the time
        // spent. With 700,000,000 bytes in all, 110,000,000 written and n = 10: 700 / 100 * 10 -
        // 10 = 60 seconds left. The test above keeps the divisor from being zero.
        const double left = progress.imageSize / (written - kEstimateFrom) * n - n;
        if (std::isfinite(left)) view_.remaining = ClockText(std::llround(left));
      }
    }
    // Once more is written than the stated size, the last text stays instead of showing more than
    // the total.
    if (written <= progress.imageSize) {
      view_.written = Grouped(written / kMiB) + QLatin1Char(' ') + words_.of + QLatin1Char(' ') +
                      Grouped(progress.imageSize / kMiB) + QLatin1Char(' ') + words_.written;
    }
  }
  emit ViewChanged();
}

// Results that arrive while this job is not writing are ignored.
void ImageJob::OnFinished(const framework::JobResult& result) {
  if (!running_) return;
  // One last pass while running_ is still true: it takes over the final percentage, which Finish
  // needs, and logs the start lines if the write ended between two ticks.
  Tick();
  view_.written.clear();
  const QString failed = Lang("v3.0", "WriteFailed", "Build process failed");
  QString error = result.error;
  if (!result.started) {
    error = QString::number(result.startCode) + QLatin1Char(' ') + sdk_.LastErrorText();
  }
  if (!error.isEmpty()) {
    Stamped(failed + QStringLiteral(" (") + error + QLatin1Char(')'), LogKind::Error);
    view_.action = Lang("Messages", "Failed", "Process failed");
    desktop_.PlaySound(framework::Sound::Failure);
  } else {
    view_.action = Lang("Messages", "Success", "Process completed successfully");
    Stamped(Lang("v3.0", "WriteProcess", "Build process completed successfully"), LogKind::Success);
    desktop_.PlaySound(framework::Sound::Success);
  }
  Finish(error.isEmpty());
}

// Logs no reason for a failure; the callers do that first, while the engine's error can still be
// read.
void ImageJob::Finish(bool succeeded) {
  running_ = false;
  cancelling_ = false;
  ticker_.stop();
  view_.elapsed = ClockText(elapsed_.elapsed() / 1000);
  const framework::JobEndView end =
      framework::JobEndViewOf(succeeded, request_.caption, view_.percent);
  view_.caption = end.caption;
  if (end.percent) view_.percent = *end.percent;
  view_.remaining = end.remaining;
  desktop_.SetTaskbarProgress(end.taskbar, end.taskbarPercent);
  if (sdk_.Active()) sdk_.ClearAll();
  Log(QString());
  const QFileInfo image(request_.target);
  // Without an image file the summary says 0 MB, and so it does for one under half a MiB.
  const double size = image.isFile() ? static_cast<double>(image.size()) : 0.0;
  Log(Lang("Captions4", "ImageSize", "Image file size:") + QLatin1Char(' ') + Grouped(size / kMiB) +
          QLatin1Char(' ') + words_.mb,
      LogKind::Summary);
  Log(words_.totalTime + QLatin1Char(' ') + view_.elapsed, LogKind::Summary);
  emit ViewChanged();
  // Emitted last, so that a handler finds Running() false and the final View.
  emit Ended(succeeded);
}

}  // namespace imagent
