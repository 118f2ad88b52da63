// One launcher per user: a second one, or a tool, reaches the running one through its socket.
#include "framework/welcome_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>

#include "tools_test_support.h"

namespace framework {
namespace {

TEST(WelcomeLinkTest, SecondLauncherAsksTheFirstToShow) {
  QTemporaryDir runtime;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  // A socket file left behind by a launcher that ended is no launcher.
  toolstest::WriteFile(WelcomeLink::ServerName(), "");
  EXPECT_FALSE(WelcomeLink::AskToShow());
  {
    WelcomeServer first;
    int shown = 0;
    QObject::connect(&first, &WelcomeServer::ShowRequested, [&] { ++shown; });
    ASSERT_TRUE(first.Listen());
    bool asked = false;
    std::thread second([&] {
      WelcomeServer other;
      asked = !other.Listen();
    });
    toolstest::RunUntil([&] { return shown == 1; });
    second.join();
    EXPECT_TRUE(asked);
  }
  EXPECT_FALSE(WelcomeLink::AskToShow());
  qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace framework
