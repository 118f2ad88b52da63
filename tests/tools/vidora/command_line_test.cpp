// The media tool's command line: the mode word, the paths, the burn and close options, and the
// refusals that end with the usage.
#include "command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace vidora {
namespace {

QStringList Args(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* a : list) out << QString::fromUtf8(a);
  return out;
}

TEST(CommandLine, Forms) {
  const CommandLine none = CommandLine::Parse({});
  EXPECT_EQ(none.mode, Mode::Dvd);
  EXPECT_TRUE(none.error.isEmpty());
  EXPECT_EQ(CommandLine::Parse(Args({"avchd"})).mode, Mode::Avchd);

  const CommandLine full = CommandLine::Parse(Args({"mp3", "/a", "/b c", "-B", "-x"}));
  EXPECT_EQ(full.mode, Mode::Mp3);
  EXPECT_EQ(full.paths, Args({"/a", "/b c"}));
  EXPECT_TRUE(full.burnAtOnce);
  EXPECT_TRUE(full.exitAfterJob);
  EXPECT_TRUE(full.error.isEmpty());

  const CommandLine burn = CommandLine::Parse(Args({"-B"}));
  EXPECT_EQ(burn.mode, Mode::Dvd);
  EXPECT_TRUE(burn.burnAtOnce);
  EXPECT_FALSE(burn.exitAfterJob);
}

TEST(CommandLine, Refusals) {
  for (const auto& args : {Args({"BDMV"}), Args({"/music/a.mp3"}), Args({"MP3", "-Q"}),
                           Args({"MP3", "/a", "-X"}), Args({"DVD", "-B", "/a"})}) {
    EXPECT_FALSE(CommandLine::Parse(args).error.isEmpty()) << args.join(' ').toStdString();
  }
}

TEST(CommandLine, TheProgramRefusesAnUnknownModeWithTheUsage) {
  QProcess program;
  program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/vidora"),
                Args({"bluray"}));
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 1);
  const QString error = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_TRUE(error.contains(QStringLiteral("bluray"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("Usage: vidora"))) << error.toStdString();
}

}  // namespace
}  // namespace vidora
