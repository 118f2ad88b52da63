#include "dialogs/gui_thread.h"

#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/window_frame.h"
#include "platform/library.h"

namespace dialogs {
namespace {

// The end of one dialog call, shared by the caller that waits and the dialog that ends it.
class Ending {
 public:
  // False when the call had ended already.
  bool Finish(int32_t code) {
    {
      std::lock_guard lock(mutex_);
      if (done_) return false;
      done_ = true;
      code_ = code;
    }
    ended_.notify_all();
    return true;
  }
  bool Done() {
    std::lock_guard lock(mutex_);
    return done_;
  }
  int32_t Wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return done_; });
    return code_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  int32_t code_ = kNoDisplay;
};

bool IsSet(const char* name) {
  const char* value = ::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt ends the process when its platform cannot connect, so the display is tried first with the
// same client library that Qt's platform would use, loaded only for the try.
bool CanConnectX() {
  const auto library = platform::Library::Load("libxcb.so.1");
  if (!library) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(library->Symbol("xcb_connect"));
  const auto hasError = reinterpret_cast<HasError>(library->Symbol("xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(library->Symbol("xcb_disconnect"));
  if (!connect || !hasError || !disconnect) return false;
  // A failed connection is a static error object, which xcb_disconnect accepts.
  void* connection = connect(nullptr, nullptr);
  const bool connected = hasError(connection) == 0;
  disconnect(connection);
  return connected;
}

bool CanConnectWayland() {
  const auto library = platform::Library::Load("libwayland-client.so.0");
  if (!library) return false;
  using Connect = void* (*)(const char*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(library->Symbol("wl_display_connect"));
  const auto disconnect = reinterpret_cast<Disconnect>(library->Symbol("wl_display_disconnect"));
  if (!connect || !disconnect) return false;
  void* display = connect(nullptr);
  if (!display) return false;
  disconnect(display);
  return true;
}

// Qt ends the process, too, when the platform it is told to use is not installed.
bool HasPlatformPlugin(const char* file) {
  QStringList folders = QCoreApplication::libraryPaths();
  folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
  for (const QString& folder : folders) {
    if (QFileInfo::exists(folder + "/platforms/" + QLatin1String(file))) return true;
  }
  return false;
}

bool CanUseX() { return IsSet("DISPLAY") && CanConnectX() && HasPlatformPlugin("libqxcb.so"); }

bool CanUseWayland() {
  return IsSet("WAYLAND_DISPLAY") && CanConnectWayland() &&
         HasPlatformPlugin("libqwayland-generic.so");
}

// Whether one of the platforms the caller named ("name[:options]", several parted by ';',
// tried in turn) can be used: X and Wayland only where their display answers, the others as
// they are named.
bool CanUseNamed(const QString& named) {
  for (const QString& entry : named.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    if (name == QLatin1String("xcb")) {
      if (CanUseX()) return true;
    } else if (name.startsWith(QLatin1String("wayland"))) {
      if (CanUseWayland()) return true;
    } else {
      return true;
    }
  }
  return false;
}

// The arguments of the module's own QApplication, or false when no window can be shown. A
// platform the caller named is taken where it can be; else an X display, else a Wayland one,
// that answers.
bool PlatformArguments(std::vector<std::string>& arguments) {
  arguments = {"quillmere"};
  if (IsSet("QT_QPA_PLATFORM"))
    return CanUseNamed(QString::fromLocal8Bit(::getenv("QT_QPA_PLATFORM")));
  if (CanUseX()) return true;
  if (CanUseWayland()) {
    // Qt would try X first outside a Wayland session.
    arguments.insert(arguments.end(), {"-platform", "wayland"});
    return true;
  }
  return false;
}

// Orders the hand-over of a dialog to the GUI thread by a lock of ours: Qt's own queue does
// too, but a thread sanitizer over a Qt built without it cannot see that.
std::mutex handOver;

// Asks `application`'s thread, from another thread, to open the dialog; returns at once. The
// call ends once the GUI thread is back in its loop, after what the dialog's end set going
// there (its deletion) has run: so no window of the call outlives it.
void PostOpen(QApplication* application, const Open& open, const std::shared_ptr<Ending>& ending) {
  std::lock_guard lock(handOver);
  QMetaObject::invokeMethod(
      application,
      [application, open, ending] {
        { std::lock_guard taken(handOver); }
        open([application, ending](int32_t code) {
          QMetaObject::invokeMethod(
              application, [ending, code] { ending->Finish(code); }, Qt::QueuedConnection);
        });
      },
      Qt::QueuedConnection);
}

// On the application's own thread the call can only block by running the events itself.
int32_t RunLocally(const Open& open) {
  const auto ending = std::make_shared<Ending>();
  QEventLoop loop;
  // The first call comes while `loop` lives, since this function waits for it; later ones
  // touch nothing but `ending`.
  open([ending, &loop](int32_t code) {
    if (ending->Finish(code)) loop.quit();
  });
  if (!ending->Done()) loop.exec();
  // A quit of the application ends every loop of its thread, this one too.
  ending->Finish(kNoDisplay);
  return ending->Wait();
}

void StopAtExit();

// The module's own GUI thread, started on the first call made without a host application.
class GuiThread {
 public:
  ~GuiThread() { Stop(); }

  int32_t Run(const Open& open) {
    std::unique_lock lock(mutex_);
    if (state_ == State::Idle) {
      if (QCoreApplication* host = QCoreApplication::instance()) {
        lock.unlock();
        return RunOnHost(host, open);
      }
      if (!Start()) return kNoDisplay;
    }
    // A call that comes while another starts the thread waits with it.
    started_.wait(lock, [this] { return application_ != nullptr || state_ != State::Running; });
    if (state_ != State::Running) return kNoDisplay;
    if (std::this_thread::get_id() == thread_.get_id()) {
      lock.unlock();
      const int32_t code = RunLocally(open);
      StopAtExit();
      return code;
    }
    const auto ending = std::make_shared<Ending>();
    pending_.push_back(ending);
    // Posted under the lock, so that the dialog comes before a quit that Shutdown posts.
    PostOpen(application_, open, ending);
    lock.unlock();
    const int32_t code = ending->Wait();
    lock.lock();
    std::erase(pending_, ending);
    StopAtExit();
    return code;
  }

  void Stop() {
    std::unique_lock lock(mutex_);
    if (state_ == State::Running) state_ = State::Stopped;
    if (application_) {
      // Not quit(): that would first close every window, and a dialog closed so would end its
      // call as though the user had cancelled it.
      QMetaObject::invokeMethod(
          application_, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    std::thread thread = std::move(thread_);
    lock.unlock();
    if (!thread.joinable()) return;
    // The process ends on the GUI thread itself when its display goes away (Qt's platform
    // calls exit there): it cannot wait for itself.
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
      return;
    }
    thread.join();
  }

 private:
  enum class State { Idle, Running, Stopped };

  // A call from another thread than the host's ends with kNoDisplay when the host's application
  // quits or goes before its dialog has ended: its loop would never end the call.
  int32_t RunOnHost(QCoreApplication* host, const Open& open) {
    auto* application = qobject_cast<QApplication*>(host);
    if (!application) return kNoDisplay;
    if (QThread::currentThread() == application->thread()) return RunLocally(open);
    const auto ending = std::make_shared<Ending>();
    {
      std::lock_guard lock(mutex_);
      WatchHost(application);
      hostPending_.push_back(ending);
    }
    PostOpen(application, open, ending);
    const int32_t code = ending->Wait();
    std::lock_guard lock(mutex_);
    std::erase(hostPending_, ending);
    return code;
  }

  // Under mutex_.
  void WatchHost(QApplication* application) {
    if (watchedHost_ == application) return;
    watchedHost_ = application;
    // Direct: both come on the host's thread, whose loop runs no more.
    QObject::connect(
        application, &QCoreApplication::aboutToQuit, application, [this] { EndHostCalls(false); },
        Qt::DirectConnection);
    QObject::connect(application, &QObject::destroyed, [this] { EndHostCalls(true); });
  }

  void EndHostCalls(bool destroyed) {
    std::lock_guard lock(mutex_);
    for (const auto& ending : hostPending_) ending->Finish(kNoDisplay);
    if (destroyed) watchedHost_ = nullptr;
  }

  // Starts the thread, which announces its QApplication on `started_`; false without a display.
  bool Start() {
    if (!PlatformArguments(arguments_)) return false;
    // Qt keeps argc and argv for the application's whole life.
    argc_ = static_cast<int>(arguments_.size());
    for (auto& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    state_ = State::Running;
    thread_ = std::thread([this] { Body(); });
    StopAtExit();
    return true;
  }

  void Body() {
    auto* application = new QApplication(argc_, argv_.data());
    // A dialog that closes is no reason to end: only Shutdown ends this thread.
    application->setQuitOnLastWindowClosed(false);
    // The application is ours, so is its look; a host's application keeps its own.
    ApplyOwnLook();
    {
      std::lock_guard lock(mutex_);
      application_ = application;
    }
    started_.notify_all();
    application->exec();
    std::unique_lock lock(mutex_);
    state_ = State::Stopped;
    application_ = nullptr;
    // Dialogs still open, or never opened, end their calls now: the end of the application
    // would reject them, and a rejected dialog's code could read as an answer of the user.
    for (const auto& ending : pending_) ending->Finish(kNoDisplay);
    lock.unlock();
    delete application;
  }

  std::mutex mutex_;
  std::condition_variable started_;
  State state_ = State::Idle;
  QApplication* application_ = nullptr;
  std::vector<std::string> arguments_;
  int argc_ = 0;
  std::vector<char*> argv_;
  std::vector<std::shared_ptr<Ending>> pending_;
  // The calls waiting for dialogs on a host's application, and the host whose end they watch.
  std::vector<std::shared_ptr<Ending>> hostPending_;
  QApplication* watchedHost_ = nullptr;
  std::thread thread_;
};

GuiThread& TheGuiThread() {
  static GuiThread thread;
  return thread;
}

void StopTheGuiThread() { TheGuiThread().Stop(); }

// The end of the process destroys the objects of Qt's libraries in the reverse order of their
// making, while the GUI thread may still use them; this object came before them. So the thread
// is stopped by a handler of the process's end, entered once when the thread starts and anew
// once after each dialog: the last one runs before every object that the dialogs made Qt
// create.
void StopAtExit() { std::atexit(StopTheGuiThread); }

}  // namespace

int32_t RunModal(const Open& open) { return TheGuiThread().Run(open); }

void Shutdown() { TheGuiThread().Stop(); }

}  // namespace dialogs
