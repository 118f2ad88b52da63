#include "console_burner.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <optional>

#include "framework/desktop.h"
#include "framework/host_paths.h"
#include "framework/job_runner.h"
#include "platform/console.h"
#include "platform/files.h"

namespace console {
namespace {

using framework::sdk::TFileAttribute;
using framework::sdk::TMediumTypeCode;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using framework::sdk::TUDFVersion;

constexpr int kFirstRecorder = 1;
constexpr int kProgressMilliseconds = 500;
// The device selector of the first selected burn device.
constexpr int kFirstBurnDevice = 0;

enum class SourceKind { Missing, Folder, File };

SourceKind KindOf(const QString& path) {
  const auto status = platform::files::GetStatus(framework::ToHostPath(path).toStdString());
  if (!status) return SourceKind::Missing;
  switch (status->kind) {
    case platform::files::Kind::Folder:
      return SourceKind::Folder;
    case platform::files::Kind::File:
      return SourceKind::File;
    case platform::files::Kind::Other:
      break;
  }
  return SourceKind::Missing;
}

// The path from the root, so that "." and "Photos/" name their folder as the disc shows it.
QString Absolute(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
  const auto current = platform::files::CurrentFolder();
  const QString folder =
      current ? framework::FromHostPath(QByteArray::fromStdString(*current)) : QString();
  return QDir::cleanPath(folder + QLatin1Char('/') + path);
}

QString LastComponent(const QString& path) { return path.section(QLatin1Char('/'), -1); }

void PrintUsage(Output& out) {
  out.Say(QStringLiteral("Usage: scribex <file_or_folder_path> <disc_label>"));
  out.Say(QStringLiteral("Add * to copy folder contents to root directory (e.g. 'Photos/*')"));
}

}  // namespace

void Output::Write(const QString& text) {
  if (closed_) return;
  closed_ = !platform::console::Write(framework::ToHostPath(text).toStdString());
}

BurnRequest RequestOf(QString path, const QString& label, bool typed) {
  if (typed) {
    path = path.trimmed();
    const bool quoted = path.size() >= 2 && path.front() == path.back() &&
                        (path.front() == QLatin1Char('\'') || path.front() == QLatin1Char('"'));
    if (quoted) path = path.mid(1, path.size() - 2);
    if (path.startsWith(QStringLiteral("~/"))) {
      path = framework::FromHostPath(qgetenv("HOME")) + path.mid(1);
    }
  }
  BurnRequest request;
  request.label = label;
  if (path.endsWith(QLatin1Char('*'))) {
    request.copyContents = true;
    path.chop(1);
  }
  request.path = path;
  return request;
}

ConsoleBurner::ConsoleBurner(QStringList arguments, QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)) {}

int ConsoleBurner::Run() {
  platform::console::KeepRunningWhenOutputCloses();
  Say(QStringLiteral("Quillmere Stratelle v19.4 (Console Burner)"));
  Say();
  Say(QStringLiteral("Scanning drives, please wait..."));
  BurnRequest request;
  // The disc is looked for before the path, so that without a disc a mistyped path is told as
  // the missing disc. A burn is not begun once nobody reads what it would tell.
  const bool burned =
      Scan() && Ask(request) && CheckMedium() && Compile(request) && !out_.Closed() && BurnDisc();
  Close();
  return burned && succeeded_ && !out_.Closed() && !promptInterrupted_ ? 0 : 1;
}

bool ConsoleBurner::Failed(const QString& line) {
  Say(line);
  return false;
}

bool ConsoleBurner::EngineFailed() {
  return Failed(QStringLiteral("Error: ") + burner_.LastErrorText());
}

bool ConsoleBurner::Scan() {
  burner_.SetBurningDevicesOnly(true);
  burner_.SetActive(true);
  if (burner_.LastError() != 0 || !burner_.Active()) {
    return Failed(QStringLiteral("Error: Unable to initialize SDK!"));
  }
  // With no recorder at all nothing can be burned: said here, not as a missing disc later.
  if (!burner_.GetDevices() || burner_.DeviceCount() == 0) {
    return Failed(QStringLiteral("Unable to detect recorders (error 452)."));
  }
  Say(burner_.GetDevicesEntry(kFirstRecorder));
  burner_.SetBurnDevice(kFirstRecorder);
  Say();
  return true;
}

bool ConsoleBurner::Ask(BurnRequest& request) {
  // An unquoted "Photos/*" reaches us as every file in it: the second would become the label
  // and only the first be burned.
  if (arguments_.size() > 2) {
    Say(QStringLiteral("Error: too many arguments (%1). Put a path that holds spaces or * in "
                       "quotes.")
            .arg(arguments_.size()));
    PrintUsage(out_);
    return false;
  }
  if (!arguments_.isEmpty()) {
    request = RequestOf(arguments_[0], arguments_.value(1), false);
  } else {
    PrintUsage(out_);
    Say();
    out_.Write(QStringLiteral("Please enter a file or directory path: "));
    if (out_.Closed()) return false;
    const auto typed = platform::console::ReadLine();
    request =
        RequestOf(typed ? framework::FromHostPath(QByteArray::fromStdString(*typed)) : QString(),
                  QString(), true);
  }
  // A lone "*" asks for the contents of the current folder.
  return !request.path.isEmpty() || request.copyContents;
}

bool ConsoleBurner::Compile(const BurnRequest& request) {
  const QString source = Absolute(request.path);
  const SourceKind kind = KindOf(source);
  if (kind == SourceKind::Missing) {
    Say(QStringLiteral("The path does not exist."));
    if (request.path.startsWith(QLatin1Char('-'))) {
      Say();
      PrintUsage(out_);
    }
    return false;
  }

  burner_.SetProjectType(TProjectType::ptUDFDVD);
  if (burner_.LastError() != 0) return EngineFailed();
  framework::sdk::TUDFOptions udf = burner_.UDFOptions();
  udf.Version = TUDFVersion::uv201;
  burner_.SetUDFOptions(udf);
  if (burner_.LastError() != 0) return EngineFailed();
  framework::sdk::TBurningOptions options = burner_.Options();
  options.VolumeLabel = request.label.isEmpty()
                            ? QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                            : request.label;
  burner_.SetOptions(options);
  if (burner_.LastError() != 0) return EngineFailed();

  if (kind == SourceKind::Folder) {
    Say(QStringLiteral("Adding folder: ") + request.path);
    const TSavePath savePath =
        request.copyContents ? TSavePath::spDontSavePath : TSavePath::spParentDirOnly;
    if (!burner_.AddDir(source, QStringLiteral("\\"), QStringLiteral("*.*"),
                        {TFileAttribute::ftAll}, true, savePath)) {
      return EngineFailed();
    }
  } else {
    Say(QStringLiteral("Adding file: ") + LastComponent(source));
    if (!burner_.AddFile(source, QStringLiteral("\\"), LastComponent(source), false,
                         TSavePath::spDontSavePath)) {
      return EngineFailed();
    }
  }
  Say(QStringLiteral("Preparing compilation..."));
  if (!burner_.Prepare()) return EngineFailed();
  return true;
}

bool ConsoleBurner::CheckMedium() {
  Say(QStringLiteral("Gathering information, please wait..."));
  if (!burner_.GetMediumInformation(kFirstBurnDevice) ||
      burner_.MediumInformation().MediumTypeCode == TMediumTypeCode::mtcUnknown) {
    return Failed(QStringLiteral("There is no disc in the drive."));
  }
  return true;
}

// The job runs through the suite's job runner: the start on a worker, the events stored on this
// thread, and the end at the engine's JobDone, after which the recorder is free again. Esc (or
// an interrupt) asks the job to stop, and the job's end is still waited for: the engine's word
// on it is the run's one ending, since a stop that comes too late leaves a finished disc.
bool ConsoleBurner::BurnDisc() {
  const auto desktop = framework::MakeSessionDesktop(QStringLiteral("quillmere-scribex"));
  framework::JobRunner runner(*desktop, [this] { burner_.Abort(); });
  runner.Attach(burner_);
  bool closing = false;
  bool progressLine = false;  // a progress line waits for its line end
  // A stopped job closes its track too, but its progress did not reach 100%.
  connect(&burner_, &framework::sdk::TYarrowkinSDK::OnFinalize, &runner, [&] {
    if (!interrupted_) {
      out_.Write(QStringLiteral("\rProgress: 100%    "));
      Say();
      progressLine = false;
    }
    Say(QStringLiteral("Closing track, please wait..."));
    closing = true;
  });
  connect(&burner_, &framework::sdk::TYarrowkinSDK::OnBurnDone, &runner, [&](const QString& error) {
    burnFinished_ = true;
    Ending(error);
  });

  QTimer progress;
  progress.setInterval(kProgressMilliseconds);
  connect(&progress, &QTimer::timeout, &runner, [&] {
    const float percent = runner.Progress().percent;
    if (closing || interrupted_ || burnFinished_ || percent >= 100) return;
    out_.Write(QStringLiteral("\rProgress: ") + QLocale::system().toString(percent, 'f', 2) +
               QLatin1Char('%'));
    progressLine = true;
  });

  platform::console::KeyWatch keys;
  // Once the engine has told the job's end there is nothing left to stop.
  const auto interrupt = [&] {
    if (interrupted_ || burnFinished_) return;
    interrupted_ = true;
    if (progressLine) Say();
    progressLine = false;
    Say(QStringLiteral("Stopping the burn, please wait..."));
    runner.Cancel();
  };
  std::unique_ptr<QSocketNotifier> input;
  if (keys.InputDescriptor() >= 0) {
    input = std::make_unique<QSocketNotifier>(keys.InputDescriptor(), QSocketNotifier::Read);
    connect(input.get(), &QSocketNotifier::activated, &runner, [&] {
      const auto read = keys.ReadKeys();
      if (read.endOfInput) input->setEnabled(false);
      if (read.escape) interrupt();
    });
  }
  QSocketNotifier caught(keys.InterruptDescriptor(), QSocketNotifier::Read);
  connect(&caught, &QSocketNotifier::activated, &runner, [&] {
    if (keys.TakeInterrupt()) interrupt();
  });

  QEventLoop loop;
  bool started = false;
  connect(&runner, &framework::JobRunner::Started, &runner, [&] { progress.start(); });
  connect(&runner, &framework::JobRunner::Finished, &runner,
          [&](const framework::JobResult& result) {
            started = result.started;
            burnStarted_ = result.started;
            succeeded_ = burnFinished_ && result.Succeeded();
            loop.quit();
          });
  Say(QStringLiteral("Burning disc..."));
  runner.Start([this] {
    burner_.Burn();
    return burner_.LastError();
  });
  loop.exec();
  if (!started) return EngineFailed();
  return true;
}

// A burn that was asked to stop and did not finish its disc is the user's interruption; one
// that finished anyway is a finished burn.
void ConsoleBurner::Ending(const QString& error) {
  Say();
  if (error.isEmpty()) {
    Say(QStringLiteral("Process completed successfully!"));
  } else if (interrupted_) {
    stopped_ = true;
    Say(QStringLiteral("Process interrupted by user."));
  } else {
    Say(QStringLiteral("Process failed: ") + error);
  }
}

// The end of input counts as Enter; an interrupt there ends the prompt as the user's
// interruption. Without output nobody sees the prompt, so it is not waited for. The tray is
// unlocked after every burn the engine took; the disc comes out unless its burn was stopped or
// the prompt interrupted. The prompt's watch is set before the prompt is shown, so that an
// interrupt as soon as it is seen is the prompt's.
void ConsoleBurner::Close() {
  std::optional<platform::console::KeyWatch> prompt;
  if (!out_.Closed()) prompt.emplace(platform::console::KeyWatch::Input::Lines);
  Say();
  Say(QStringLiteral("Press Enter to close the program."));
  if (prompt && !out_.Closed()) promptInterrupted_ = prompt->ReadLine().interrupted;
  prompt.reset();
  if (burnStarted_) burner_.UnlockDevice(kFirstRecorder);
  if (burnFinished_ && !stopped_ && !promptInterrupted_) burner_.EjectDevice(kFirstRecorder);
}

}  // namespace console
