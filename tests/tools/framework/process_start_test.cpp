// A signal that would end a tool ends its event loop instead, so that the tool's clean-up runs,
// and the loop's result tells which signal it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QTimer>

#include "framework/process_start.h"

namespace {

TEST(QuitOnSignals, EachEndsTheEventLoopWithItsShellStatus) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    // What the program had before the watch comes back after it.
    ::signal(signal, SIG_IGN);
    {
      framework::QuitOnSignals quit;
      QTimer::singleShot(0, [signal] { ::raise(signal); });
      EXPECT_EQ(QCoreApplication::exec(), 128 + signal);
      // Once one came, another one ends the program as the signal does: the user insists.
      struct sigaction now = {};
      ::sigaction(signal, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
    struct sigaction after = {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::signal(signal, SIG_DFL);
  }
}

}  // namespace
