// One launcher per user, also when several are started at the same instant: exactly one
// serves, and each of the others hands over to it and ends.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>

#include "framework/welcome_link.h"
#include "tools_test_support.h"

namespace {

TEST(SingleInstanceTest, LaunchersStartedTogetherLeaveExactlyOneServing) {
  QTemporaryDir runtime, profile;
  ASSERT_TRUE(runtime.isValid() && profile.isValid());
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.insert(QStringLiteral("APPDATA"), profile.path());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  // A race lost now and then is still lost: several rounds of several launchers.
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::array<std::unique_ptr<QProcess>, 3> launchers;
    for (auto& launcher : launchers) {
      launcher = std::make_unique<QProcess>();
      launcher->setProcessEnvironment(environment);
      launcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    for (auto& launcher : launchers) launcher->start(QStringLiteral(QUILLMERE_PROGRAM), {});
    const auto ended = [&] {
      return std::count_if(launchers.begin(), launchers.end(), [](const auto& launcher) {
        return launcher->state() == QProcess::NotRunning;
      });
    };
    // Two launchers that both serve never end: the test then fails at its time limit.
    toolstest::RunUntil([&] { return ended() == 2; });
    QProcess* serving = nullptr;
    for (auto& launcher : launchers) {
      if (launcher->state() != QProcess::NotRunning) {
        serving = launcher.get();
        continue;
      }
      EXPECT_EQ(launcher->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(launcher->exitCode(), 0);
    }
    ASSERT_NE(serving, nullptr);
    EXPECT_TRUE(framework::WelcomeLink::AskToShow()) << "the one left serves";
    serving->terminate();
    ASSERT_TRUE(serving->waitForFinished(-1));
    EXPECT_FALSE(framework::WelcomeLink::AskToShow());
  }
  qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
