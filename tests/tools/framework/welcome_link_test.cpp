// One launcher per user: a second one, or a tool, reaches the running one through its socket.
#include "framework/welcome_link.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QFile>
#include <QFileInfo>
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

// A runtime folder that others may enter is not used for the socket: the socket then lies in
// a folder of the user's own that nobody else can reach.
TEST(WelcomeLinkTest, SocketLiesInAFolderOnlyTheUserReaches) {
  QTemporaryDir runtime;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  for (const bool open : {false, true}) {
    QFile::setPermissions(
        runtime.path(),
        open ? QFile::Permissions(0x7755) : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo socket(WelcomeLink::ServerName());
    SCOPED_TRACE(open ? "open runtime folder" : "private runtime folder");
    EXPECT_EQ(socket.absolutePath() == QFileInfo(runtime.path()).absoluteFilePath(), !open);
    const QFileInfo folder(socket.absolutePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    WelcomeServer server;
    EXPECT_TRUE(server.Listen());
    EXPECT_TRUE(server.Listening());
  }
  qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace framework
