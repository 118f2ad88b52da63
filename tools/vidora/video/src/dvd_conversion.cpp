// The conversion of the titles on a worker, and the job that runs a whole conversion.
#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <map>
#include <mutex>

#include "vidora/dvd_steps.h"

namespace vidora {
namespace {

using framework::LogKind;
using framework::ToolLog;
namespace video = platform::video;

// A module is bound once and stays loaded until the process ends: its libraries keep state
// of their own that unloading would strand.
const video::Binding& Module(const std::string& name) {
  // The map is shared by every caller, so the lock covers lookup and binding together: two threads
  // asking for one name cannot bind it twice. Each binding is allocated once and not deleted, so
  // the returned reference stays valid after the lock is released. A binding that failed to load
  // is kept too, and later calls get the same error.
  static std::mutex lock;
  static std::map<std::string, const video::Binding*> bindings;
  std::lock_guard guard(lock);
  auto& binding = bindings[name];
  if (!binding) binding = new video::Binding(video::Binding::Bind(name));
  return *binding;
}

// Gives 0 when the file cannot be examined, for instance while the output has not been created
// yet.
qint64 FileSize(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? qint64(status.st_size) : 0;
}

// What the module's progress callback reaches: the flag to stop and the last percent sent.
struct Watch {
  DvdConversion* conversion;
  const std::atomic<bool>* cancel;
  std::string output;
  // Starts below any real percent, so that a first report of 0 counts as a change and is sent.
  int percent = -1;
};

}  // namespace

DvdConversion::DvdConversion(std::vector<DvdTitle> titles, int standard, std::string module,
                             QObject* parent)
    : QObject(parent),
      titles_(std::move(titles)),
      standard_(standard),
      module_(std::move(module)) {}

// The worker reads this object's titles and flag, so it must be joined before the members go.
// Destroying a thread that is still joinable would also end the process.
DvdConversion::~DvdConversion() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

// The thread is joined only in the destructor, so it stays joinable even after the work is done:
// an object runs one conversion and ignores further calls.
void DvdConversion::Start() {
  if (worker_.joinable()) return;
  worker_ = std::thread([this] { Work(); });
}

void DvdConversion::Work() {
  // Posted to the object's thread like the other signals, so Finished arrives after every
  // FileStarted, Progress and FileDone posted before it.
  const auto finish = [this](bool ok, int failed, const QString& reason) {
    QMetaObject::invokeMethod(
        this, [this, ok, failed, reason] { emit Finished(ok, failed, reason); },
        Qt::QueuedConnection);
  };
  const video::Binding& module = Module(module_);
  if (!module.Loaded()) return finish(false, -1, QString::fromStdString(module.error));
  const video::Settings settings = VideoSettings(standard_);
  for (size_t i = 0; i < titles_.size(); ++i) {
    if (cancel_) return finish(false, int(i), QStringLiteral("cancelled"));
    const DvdTitle& title = titles_[i];
    const int index = int(i);
    // A missing source is not begun: its failure is all that is said of it.
    if (!QFileInfo::exists(title.source)) {
      return finish(false, index, title.source + QStringLiteral(": the file does not exist"));
    }
    QMetaObject::invokeMethod(
        this, [this, index] { emit FileStarted(index); }, Qt::QueuedConnection);
    Watch watch{this, &cancel_, QFile::encodeName(title.output).toStdString()};
    // Captures nothing, so that it converts to the plain function pointer the module takes; its
    // state comes through `context`. It runs while convert is still busy, and returning 1 asks the
    // module to stop.
    const auto progress = [](void* context, int32_t percent) -> int32_t {
      auto* seen = static_cast<Watch*>(context);
      if (percent != seen->percent) {
        seen->percent = percent;
        const qint64 bytes = FileSize(seen->output);
        // The values are copied into the posted call because the watch lives on the worker's stack
        // and may be gone when the call is delivered.
        QMetaObject::invokeMethod(
            seen->conversion,
            [conversion = seen->conversion, percent, bytes] {
              emit conversion->Progress(percent, bytes);
            },
            Qt::QueuedConnection);
      }
      return *seen->cancel ? 1 : 0;
    };
    char message[512] = {};
    const int32_t status =
        module.convert(QFile::encodeName(title.source).constData(), watch.output.c_str(), &settings,
                       progress, &watch, message, sizeof message);
    // The flag is tested beside the status, so a cancel that arrives just as a file completes
    // still counts: with three titles and a cancel during the second, this reports index 1 even if
    // convert returned kOk.
    if (status == video::kCancelled || cancel_) {
      return finish(false, index, QStringLiteral("cancelled"));
    }
    if (status != video::kOk) {
      return finish(false, index, title.source + QStringLiteral(": ") + QString::fromUtf8(message));
    }
    const qint64 bytes = FileSize(watch.output);
    QMetaObject::invokeMethod(
        this, [this, index, bytes] { emit FileDone(index, bytes); }, Qt::QueuedConnection);
  }
  finish(true, -1, {});
}

DvdJob::DvdJob(DvdRequest request, DvdTexts texts, DvdLog log, QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      texts_(std::move(texts)),
      log_(std::move(log)) {
  // Connected once here because the authoring object is a member; the conversion is made and
  // connected in Start.
  connect(&authoring_, &DvdAuthoring::Line, this,
          [this](const QString& line, LogKind kind) { log_(line, kind); });
  connect(&authoring_, &DvdAuthoring::Finished, this, &DvdJob::Authored);
}

// Members go in reverse order of declaration: authoring_ kills its process first, then conversion_
// joins its worker, while the titles and the log they use still exist.
DvdJob::~DvdJob() = default;

void DvdJob::Start() {
  if (started_) return;
  started_ = true;
  QString reason;
  titles_ = MakeTitles(request_.sources, request_.folder, &reason);
  // Refused sources end the job before the folder is touched, and Fail leaves it alone as well
  // because titles_ is empty.
  if (titles_.empty()) return Fail(reason);
  // A folder that does not exist counts as emptied and is then created.
  if (!EmptyDvdFolder(request_.folder) || !QDir().mkpath(request_.folder))
    return Fail(request_.folder + QStringLiteral(": the folder cannot be emptied"));
  // The conversion gets its own copy of the titles, so the worker and the handlers below do not
  // share a list.
  conversion_ = std::make_unique<DvdConversion>(titles_, request_.standard, module_);
  connect(conversion_.get(), &DvdConversion::FileStarted, this, [this](int index) {
    const DvdTitle& title = titles_[size_t(index)];
    const QString name = QFileInfo(title.source).fileName();
    log_(texts_.converting + QStringLiteral("... ") + name + QStringLiteral(" (") +
             MegabytesText(QFileInfo(title.source).size()) + QLatin1Char(' ') + texts_.mb +
             QLatin1Char(')'),
         LogKind::Information);
    emit FileStarted(index, name);
  });
  connect(conversion_.get(), &DvdConversion::Progress, this, &DvdJob::Progress);
  connect(conversion_.get(), &DvdConversion::FileDone, this, [this](int index, qint64 bytes) {
    log_(QFileInfo(titles_[size_t(index)].output).fileName() + QStringLiteral("... OK (") +
             MegabytesText(bytes) + QLatin1Char(' ') + texts_.mb + QLatin1Char(')'),
         LogKind::Success);
  });
  connect(conversion_.get(), &DvdConversion::Finished, this, &DvdJob::Converted);
  conversion_->Start();
}

// Normally this only asks for the stop; the job ends later, when Converted or Authored sees
// cancelled_. A second call does nothing, so the cancel is logged once.
void DvdJob::Cancel() {
  if (ended_ || cancelled_) return;
  cancelled_ = true;
  log_(ToolLog::Stamp(texts_.cancelled), LogKind::Error);
  if (!started_) {
    // Marks the job as started so that a Start still to come returns at once.
    started_ = true;
    return Fail(texts_.cancelled, true);
  }
  // Both can be told without knowing which step runs: an idle DvdAuthoring ignores the call.
  if (conversion_) conversion_->Cancel();
  authoring_.Cancel();
}

void DvdJob::Converted(bool ok, int, const QString& reason) {
  // Tested before `ok`, because the conversion may have finished well with its signal still queued
  // when the user cancelled; dvdauthor must not be started then.
  if (cancelled_) return Fail(texts_.cancelled, true);
  if (!ok) return Fail(reason);
  log_(texts_.preparing, LogKind::Information);
  // Sent before Start, which can fail within the call and so bring the job to Ended before it
  // returns.
  emit AuthoringStarted();
  QStringList outputs;
  for (const DvdTitle& title : titles_) outputs.push_back(title.output);
  authoring_.Start(request_.folder, outputs, IsPal(request_.standard));
}

void DvdJob::Authored(bool ok, const QString& reason) {
  if (cancelled_) return Fail(texts_.cancelled, true);
  if (!ok) return Fail(reason);
  const QString videoTs = QDir::cleanPath(request_.folder) + QStringLiteral("/VIDEO_TS");
  if (request_.folderCheck && !request_.folderCheck(videoTs))
    return Fail(videoTs + QStringLiteral(": no valid DVD-Video folder"));
  // Result and flag are set before the signal, since a slot of Ended reads both.
  result_ = {true, videoTs, {}};
  ended_ = true;
  emit Ended();
}

// `logged` is true for a cancel, whose line Cancel has already written. The guard on ended_ keeps
// Ended to a single emission.
void DvdJob::Fail(const QString& reason, bool logged) {
  if (ended_) return;
  if (!logged) log_(ToolLog::Stamp(reason), LogKind::Error);
  // Nothing half made stays for a later step to take: no program stream and no VIDEO_TS.
  if (started_ && !titles_.empty()) EmptyDvdFolder(request_.folder);
  result_ = {false, {}, reason};
  ended_ = true;
  emit Ended();
}

}  // namespace vidora
