#include "console_burner.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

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

void Write(const QString& text) {
  platform::console::Write(framework::ToHostPath(text).toStdString());
}
void Say(const QString& line = {}) { Write(line + QLatin1Char('\n')); }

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

void PrintUsage() {
  Say(QStringLiteral("Usage: scribex <file_or_folder_path> <disc_label>"));
  Say(QStringLiteral("Add * to copy folder contents to root directory (e.g. 'Photos/*')"));
}

}  // namespace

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
  Say(QStringLiteral("Quillmere Stratelle v19.4 (Console Burner)"));
  Say();
  Say(QStringLiteral("Scanning drives, please wait..."));
  BurnRequest request;
  const bool burned = Scan() && Ask(request) && Compile(request) && BurnDisc();
  Close();
  return burned && succeeded_ ? 0 : 1;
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
    PrintUsage();
    return false;
  }
  if (!arguments_.isEmpty()) {
    request = RequestOf(arguments_[0], arguments_.value(1), false);
  } else {
    PrintUsage();
    Say();
    Write(QStringLiteral("Please enter a file or directory path: "));
    const auto typed = platform::console::ReadLine();
    request =
        RequestOf(typed ? framework::FromHostPath(QByteArray::fromStdString(*typed)) : QString(),
                  QString(), true);
  }
  // A lone "*" asks for the contents of the current folder.
  return !request.path.isEmpty() || request.copyContents;
}

// The path is checked before the disc, so that a mistyped path is told at once, with or
// without a disc in the drive.
bool ConsoleBurner::Compile(const BurnRequest& request) {
  const QString source = Absolute(request.path);
  const SourceKind kind = KindOf(source);
  if (kind == SourceKind::Missing) {
    Say(QStringLiteral("The path does not exist."));
    if (request.path.startsWith(QLatin1Char('-'))) {
      Say();
      PrintUsage();
    }
    return false;
  }
  if (!CheckMedium()) return false;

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
// an interrupt) asks the job to stop, and the job's end is still waited for.
bool ConsoleBurner::BurnDisc() {
  const auto desktop = framework::MakeSessionDesktop(QStringLiteral("quillmere-scribex"));
  framework::JobRunner runner(*desktop, [this] { burner_.Abort(); });
  runner.Attach(burner_);
  bool closing = false;
  // A stopped job closes its track too, but its progress did not reach 100%.
  connect(&burner_, &framework::sdk::TYarrowkinSDK::OnFinalize, &runner, [&] {
    if (!interrupted_) {
      Write(QStringLiteral("\rProgress: 100%    "));
      Say();
    }
    Say(QStringLiteral("Closing track, please wait..."));
    closing = true;
  });
  connect(&burner_, &framework::sdk::TYarrowkinSDK::OnBurnDone, &runner, [&](const QString& error) {
    burnFinished_ = true;
    Say();
    Say(error.isEmpty() ? QStringLiteral("Process completed successfully!")
                        : QStringLiteral("Process failed: ") + error);
  });

  QTimer progress;
  progress.setInterval(kProgressMilliseconds);
  connect(&progress, &QTimer::timeout, &runner, [&] {
    const float percent = runner.Progress().percent;
    if (closing || interrupted_ || burnFinished_ || percent >= 100) return;
    Write(QStringLiteral("\rProgress: ") + QLocale::system().toString(percent, 'f', 2) +
          QLatin1Char('%'));
  });

  platform::console::KeyWatch keys;
  // Once the engine has told the job's end there is nothing left to stop.
  const auto interrupt = [&] {
    if (interrupted_ || burnFinished_) return;
    interrupted_ = true;
    Say();
    Say(QStringLiteral("Process interrupted by user."));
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

void ConsoleBurner::Close() {
  Say();
  Say(QStringLiteral("Press Enter to close the program."));
  platform::console::ReadLine();
  // A stopped burn leaves its disc in the drive, free to be taken out.
  if (burnFinished_) {
    burner_.UnlockDevice(kFirstRecorder);
    if (!interrupted_) burner_.EjectDevice(kFirstRecorder);
  }
}

}  // namespace console
