#include "dialogs/gui_thread.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

using dialogs::Done;
using dialogs::kNoDisplay;
using dialogs::RunModal;

// A dialog whose end ends the call.
QDialog* OpenDialog(const Done& done) {
  auto* dialog = new QDialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result); });
  dialog->open();
  return dialog;
}

// A dialog that a timer closes with `code`, once it is shown on the application's thread.
int32_t RunClosedByTimer(int32_t code) {
  return RunModal([code](const Done& done) {
    QDialog* dialog = OpenDialog(done);
    const bool ownThread = QThread::currentThread() == qApp->thread();
    QTimer::singleShot(0, dialog, [dialog, code, ownThread] {
      dialog->done(dialog->isVisible() && ownThread ? code : -1);
    });
  });
}

class OwnGuiThread : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

TEST_F(OwnGuiThread, ADialogFromAWorkerEndsWithItsCode) {
  int32_t code = 0;
  std::thread worker([&] { code = RunClosedByTimer(7); });
  worker.join();
  EXPECT_EQ(code, 7);
  // The main thread of a program without an application object is not the GUI thread either.
  EXPECT_EQ(RunClosedByTimer(8), 8);
}

// A call made on the GUI thread itself, from a dialog, blocks there until its own dialog ends.
TEST_F(OwnGuiThread, ACallOnTheGuiThreadBlocksUntilItsDialogEnds) {
  const int32_t code = RunModal([](const Done& done) {
    QDialog* outer = OpenDialog(done);
    QTimer::singleShot(0, outer, [outer] { outer->done(10 + RunClosedByTimer(2)); });
  });
  EXPECT_EQ(code, 12);
}

// Dialog A is closed only once both are open, and B only once A's caller has returned: were a
// dialog's wait a loop nested in the other's, A's caller could not return before B closed.
TEST_F(OwnGuiThread, TwoDialogsOfTwoThreadsAreOpenAtOnceAndEndApart) {
  QDialog* first = nullptr;  // used on the GUI thread only
  QDialog* second = nullptr;
  auto closeFirstOnceBothOpen = [&] {
    if (first && second) first->done(11);
  };
  int32_t firstCode = 0, secondCode = 0;
  std::thread a([&] {
    firstCode = RunModal([&](const Done& done) {
      first = OpenDialog(done);
      closeFirstOnceBothOpen();
    });
    QMetaObject::invokeMethod(
        qApp, [&] { second->done(22); }, Qt::QueuedConnection);
  });
  std::thread b([&] {
    secondCode = RunModal([&](const Done& done) {
      second = OpenDialog(done);
      closeFirstOnceBothOpen();
    });
  });
  a.join();
  b.join();
  EXPECT_EQ(firstCode, 11);
  EXPECT_EQ(secondCode, 22);
}

// The cases below each need a process of their own, in which Qt has done nothing yet.
class ChildProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void Report(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::string N(int32_t value) { return std::to_string(value); }

// A host's application. A host has its own window; this one has none, and a closing dialog
// would end its loop.
struct HostApplication {
  HostApplication() { application.setQuitOnLastWindowClosed(false); }
  int argc = 1;
  char name[5] = "host";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
};

// A host application on the main thread: a call from another thread and a call from the host's
// own thread (which blocks in a local loop) are both served there.
void HostServesBothThreads() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  HostApplication hostApplication;
  QApplication& host = hostApplication.application;
  int32_t fromWorker = 0, fromHost = 0;
  std::thread worker([&] {
    fromWorker = RunClosedByTimer(5);
    QMetaObject::invokeMethod(
        &host,
        [&] {
          fromHost = RunClosedByTimer(6);
          host.quit();
        },
        Qt::QueuedConnection);
  });
  host.exec();
  worker.join();
  Report("worker=" + N(fromWorker) + " host=" + N(fromHost));
}

TEST_F(ChildProcess, AHostApplicationShowsTheDialogsOnItsThread) {
  EXPECT_EXIT(
      {
        HostServesBothThreads();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "worker=5 host=6");
}

// A host that ends its loop while the dialog of a worker's call is open: the call ends with the
// code instead of waiting for a loop that runs no more.
void HostQuitsDuringADialog() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  HostApplication hostApplication;
  QApplication& host = hostApplication.application;
  bool shown = false;
  int32_t code = 0;
  std::thread worker([&] {
    code = RunModal([&](const Done& done) {
      shown = OpenDialog(done)->isVisible();
      // Not quit(): that would first close the dialog, which would end the call itself.
      QCoreApplication::exit(0);
    });
  });
  host.exec();
  worker.join();
  Report("shown=" + N(shown) + " code=" + N(code));
}

TEST_F(ChildProcess, AHostThatQuitsEndsTheCallsWaitingOnIt) {
  EXPECT_EXIT(
      {
        HostQuitsDuringADialog();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "shown=1 code=" + N(kNoDisplay));
}

// Shutdown ends a dialog still open with the code, and joins the GUI thread, whose
// thread-local objects are gone by then; later calls answer the code and open nothing.
std::atomic<bool> guiThreadEnded{false};
struct ThreadEndMark {
  ~ThreadEndMark() { guiThreadEnded = true; }
};

void ShutdownJoins() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int32_t first = RunModal([](const Done& done) {
    thread_local ThreadEndMark mark;
    (void)mark;
    done(3);
  });
  std::mutex mutex;
  std::condition_variable opened;
  bool isOpen = false;
  int32_t left = 0;
  std::thread worker([&] {
    left = RunModal([&](const Done& done) {
      OpenDialog(done);
      std::lock_guard lock(mutex);
      isOpen = true;
      opened.notify_all();
    });
  });
  {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return isOpen; });
  }
  dialogs::Shutdown();
  worker.join();
  bool called = false;
  const int32_t after = RunModal([&](const Done& done) {
    called = true;
    done(0);
  });
  Report("first=" + N(first) + " left=" + N(left) + " joined=" + N(guiThreadEnded) +
         " application=" + N(QCoreApplication::instance() != nullptr) + " after=" + N(after) +
         " called=" + N(called));
}

TEST_F(ChildProcess, ShutdownJoinsTheGuiThread) {
  const std::string no = N(kNoDisplay);
  EXPECT_EXIT(
      {
        ShutdownJoins();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "first=3 left=" + no + " joined=1 application=0 after=" + no + " called=0");
}

// A display that goes away ends the process from the GUI thread itself (Qt's platform calls
// exit there): the end of the process must not wait for that thread.
TEST_F(ChildProcess, AnExitOnTheGuiThreadEndsTheProcessWithItsCode) {
  EXPECT_EXIT(
      {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        RunModal([](const Done&) { QTimer::singleShot(0, qApp, [] { std::exit(3); }); });
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

// Where no window can be shown, the call answers the code and the process goes on.
void NoWindow(const char* platform, const char* x, const char* wayland, bool coreHost) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
  if (platform) ::setenv("QT_QPA_PLATFORM", platform, 1);
  if (x) ::setenv("DISPLAY", x, 1);
  if (wayland) ::setenv("WAYLAND_DISPLAY", wayland, 1);
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> host;
  if (coreHost) host = std::make_unique<QCoreApplication>(argc, argv);
  bool called = false;
  const int32_t code = RunModal([&](const Done& done) {
    called = true;
    done(0);
  });
  Report("code=" + N(code) + " called=" + N(called));
}

TEST_F(ChildProcess, WithoutAWindowTheCallAnswersTheCode) {
  struct Case {
    const char* what;
    const char* platform;
    const char* x;
    const char* wayland;
    bool coreHost;
  };
  const Case cases[] = {
      {"no display at all", nullptr, nullptr, nullptr, false},
      {"displays that do not answer", nullptr, ":4711", "quillmere-none", false},
      {"a host without widgets", "offscreen", nullptr, nullptr, true},
      // Qt would end the process when a platform named cannot connect.
      {"X named, no X server", "xcb", ":4711", nullptr, false},
      {"X named with options, no display", "xcb:nomitshm", nullptr, nullptr, false},
      {"Wayland named, none answers", "wayland", nullptr, "quillmere-none", false},
      {"X then Wayland named, neither answers", "xcb;wayland", ":4711", "quillmere-none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          NoWindow(c.platform, c.x, c.wayland, c.coreHost);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "code=" + N(kNoDisplay) + " called=0");
  }
}

}  // namespace
