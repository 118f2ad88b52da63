// The media tool's command line: the mode word, the paths, the burn and close options, and the
// refusals that end with the usage.
#include "command_line.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "program_run.h"

namespace vidora {
namespace {

using toolstest::Args;

// Parse reports a refusal through the error text and not by failing, so a caller must look at
// error before it uses the other fields.
TEST(CommandLine, Forms) {
  const CommandLine none = CommandLine::Parse({});
  EXPECT_EQ(none.mode, Mode::Dvd);
  EXPECT_TRUE(none.error.isEmpty());
  EXPECT_EQ(CommandLine::Parse(Args({"avchd"})).mode, Mode::Avchd);

  // The paths keep their order and the space inside "/b c". The mode word is taken in lower case
  // too.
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
  // The last three rows fix the option rules: -Q is unknown, -X is refused though -x is taken, so
  // letter case counts, and a path may not follow an option. The first two rows show that the
  // first word must be a mode, even where a path is meant.
  for (const auto& args : {Args({"BDMV"}), Args({"/music/a.mp3"}), Args({"MP3", "-Q"}),
                           Args({"MP3", "/a", "-X"}), Args({"DVD", "-B", "/a"})}) {
    EXPECT_FALSE(CommandLine::Parse(args).error.isEmpty()) << args.join(' ').toStdString();
  }
}

TEST(CommandLine, TheProgramRefusesAnUnknownModeWithTheUsage) {
  const QTemporaryDir folder;
  // Runs the program itself, since Parse alone shows neither the exit code nor the text on the
  // error output.
  const toolstest::ProgramRun run =
      toolstest::RunProgram(QStringLiteral("vidora"), Args({"bluray"}), folder.path(), 60000);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("bluray"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vidora"))) << run.err.toStdString();
}

}  // namespace
}  // namespace vidora
