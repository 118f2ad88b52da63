#include "framework/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <iterator>

namespace framework {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalExitBase = 128;  // a shell's status for a program ended by a signal

// The pipe from the handler to the event loop; written before the handlers are installed.
int signalRead = -1;
int signalWrite = -1;
struct sigaction previous[std::size(kQuitSignals)] = {};

// Only async-signal-safe calls: the signal's number goes through the pipe. SA_RESETHAND has
// put the default back, so the same signal again ends the program at once.
void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(signalWrite, &number, 1);
  errno = saved;
}

QtMessageHandler previousHandler = nullptr;
bool headless = false;

// What the offscreen platform says of every window it cannot size or fade, and that no session
// folder is named, are no news to whoever reads an unattended run's standard error.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      (message.startsWith(QLatin1String("This plugin does not support")) ||
       message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))) {
    return;
  }
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

}  // namespace

void PrintToolError(const QString& text) {
  std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
               text.toLocal8Bit().constData());
  std::fflush(stderr);
}

void ChoosePlatform(bool unattended) {
  if (!unattended) return;
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    headless = qgetenv("QT_QPA_PLATFORM") == "offscreen";
    return;
  }
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  previousHandler = qInstallMessageHandler(QuietOffscreen);
  headless = true;
}

bool Headless() { return headless; }

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
  int pipe[2] = {-1, -1};
  if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalRead = pipe[0];
  signalWrite = pipe[1];
  notifier_ = new QSocketNotifier(signalRead, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::Caught);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    ::sigaction(kQuitSignals[i], &action, &previous[i]);
  }
}

QuitOnSignals::~QuitOnSignals() {
  if (signalRead < 0) return;
  for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
    ::sigaction(kQuitSignals[i], &previous[i], nullptr);
  }
  delete notifier_;
  ::close(signalRead);
  ::close(signalWrite);
  signalRead = signalWrite = -1;
}

void QuitOnSignals::Caught() {
  unsigned char number = 0;
  if (::read(signalRead, &number, 1) != 1) return;
  // From here on any of them ends the program: the user insists.
  for (const int signal : kQuitSignals) ::signal(signal, SIG_DFL);
  QCoreApplication::exit(kSignalExitBase + number);
}

}  // namespace framework
