// The twenty entries and how each one starts, through a starter that records instead.
#include "launcher/tool_start.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "launcher/tool_table.h"

namespace launcher {
namespace {

// Stands in for the real starter behind ToolStart: it keeps a copy of each request in the order
// they came and answers with `succeed`, so no process is launched. A refused start is recorded
// too, because the request is stored before the answer is given.
class RecordingStarter final : public Starter {
 public:
  bool Start(const StartRequest& request) override {
    requests.push_back(request);
    return succeed;
  }
  std::vector<StartRequest> requests;
  bool succeed = true;
};

// A folder beside the launcher that holds every program of the suite.
struct ProgramFolder {
  // Entries that share a program, such as the two of "filora", write the same file again, which
  // leaves a single empty file.
  ProgramFolder() {
    for (const ToolEntry& entry : Tools()) Put(QString::fromLatin1(entry.program));
  }
  // An empty file will do, since nothing here runs it. A newly created file has no execute bit, so
  // the owner's is added to the permissions it already has.
  void Put(const QString& name) const {
    QFile file(QDir(folder.path()).filePath(name));
    file.open(QIODevice::WriteOnly);
    file.setPermissions(file.permissions() | QFile::ExeOwner);
  }
  QString Path(const char* name) const { return QDir(folder.path()).filePath(QLatin1String(name)); }
  // Deletes the folder when it is destroyed, so a ProgramFolder has to outlive the starts that
  // look for programs in it.
  QTemporaryDir folder;
};

TEST(ToolTableTest, TwentyEntriesStartTheirProgramsWithTheirArguments) {
  struct Expected {
    const char* program;
    const char* argument;
    Category category;
  };
  using C = Category;
  const Expected expected[] = {
      {"filora", "ISO", C::Data},         {"filora", "BOOT", C::Data},
      {"multova", nullptr, C::Data},      {"replicor", nullptr, C::Data},
      {"scribex", nullptr, C::Data},      {"tunora", nullptr, C::Multimedia},
      {"vidora", "MP3", C::Multimedia},   {"vidora", "DVD", C::Multimedia},
      {"vidora", "AVCHD", C::Multimedia}, {"ripola", nullptr, C::Multimedia},
      {"imprina", nullptr, C::IsoImages}, {"imagent", "ISO", C::IsoImages},
      {"imagent", "BOOT", C::IsoImages},  {"extrava", nullptr, C::IsoImages},
      {"parallo", nullptr, C::IsoImages}, {"blankora", nullptr, C::DiscTools},
      {"probera", nullptr, C::DiscTools}, {"checkora", nullptr, C::DiscTools},
      {"snapora", nullptr, C::DiscTools}, {"salvara", nullptr, C::DiscTools},
  };
  // The loop below indexes the table by the positions of `expected`, so a difference in length
  // must end the test here.
  ASSERT_EQ(Tools().size(), std::size(expected));
  ProgramFolder programs;
  RecordingStarter starter;
  // No terminal is given: all entries but the console one must start without it.
  ToolStart start(programs.folder.path(), starter, std::nullopt);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ToolEntry& entry = Tools()[i];
    SCOPED_TRACE(entry.caption.english);
    EXPECT_EQ(entry.category, expected[i].category);
    EXPECT_STREQ(entry.program, expected[i].program);
    if (entry.console) continue;  // the console burner opens in a terminal, below
    // Emptied for each entry, so that the count of one below belongs to this start alone.
    starter.requests.clear();
    ASSERT_EQ(start.Start(entry), StartOutcome::Started);
    ASSERT_EQ(starter.requests.size(), 1u);
    EXPECT_EQ(starter.requests[0].program, programs.Path(expected[i].program));
    // No argument means an empty list, not a list with an empty string: "filora" with "ISO"
    // expects {"ISO"}, "multova" expects {}.
    const QStringList arguments = expected[i].argument != nullptr
                                      ? QStringList{QString::fromLatin1(expected[i].argument)}
                                      : QStringList{};
    EXPECT_EQ(starter.requests[0].arguments, arguments);
  }
  // Five to a category, in every view.
  for (int c = 0; c < kCategories; ++c) {
    EXPECT_EQ(std::count_if(Tools().begin(), Tools().end(),
                            [c](const ToolEntry& e) { return static_cast<int>(e.category) == c; }),
              kEntriesPerCategory);
  }
}

TEST(ToolStartTest, AMissingOrFailingProgramIsReportedAndNothingRunsInItsPlace) {
  QTemporaryDir empty;
  RecordingStarter starter;
  // A terminal is supplied so that the console entry, too, has only its missing program as a
  // reason not to start.
  ToolStart missing(empty.path(), starter, Terminal{QStringLiteral("/usr/bin/xterm"), {}});
  for (const ToolEntry& entry : Tools()) EXPECT_EQ(missing.Start(entry), StartOutcome::Missing);
  // For the console entry this also shows that no terminal was opened on a program that does not
  // exist.
  EXPECT_TRUE(starter.requests.empty());

  ProgramFolder programs;
  // All programs are present now, so Failed can only come from the starter's answer.
  starter.succeed = false;
  ToolStart failing(programs.folder.path(), starter,
                    Terminal{QStringLiteral("/usr/bin/xterm"), {}});
  for (const ToolEntry& entry : Tools()) EXPECT_EQ(failing.Start(entry), StartOutcome::Failed);
}

TEST(ToolStartTest, TheConsoleBurnerOpensInATerminalWithAShellThatFindsIt) {
  ProgramFolder programs;
  RecordingStarter starter;
  // Starts out empty and gets a known PATH, so the result does not depend on the machine's own
  // environment.
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
  // The fifth entry is "scribex" in the table above; the assertion catches a reordered table
  // before the wrong entry is tested.
  const ToolEntry& console = Tools()[4];
  ASSERT_TRUE(console.console);

  // The program exists, yet without a terminal the starter is not even asked.
  ToolStart none(programs.folder.path(), starter, std::nullopt, environment);
  EXPECT_EQ(none.Start(console), StartOutcome::NoTerminal);
  EXPECT_TRUE(starter.requests.empty());

  ToolStart start(programs.folder.path(), starter,
                  Terminal{QStringLiteral("/usr/bin/gnome-terminal"), {QStringLiteral("--")}},
                  environment);
  ASSERT_EQ(start.Start(console), StartOutcome::Started);
  ASSERT_EQ(starter.requests.size(), 1u);
  const StartRequest& request = starter.requests[0];
  EXPECT_EQ(request.program, QStringLiteral("/usr/bin/gnome-terminal"));
  // The terminal's one prefix word, then "/bin/sh", "-c", the script and the program's path make
  // five; the indexes below rely on it.
  ASSERT_EQ(request.arguments.size(), 5);
  EXPECT_EQ(request.arguments.mid(0, 3),
            (QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
  // The program's path is an argument of the fixed script, never part of its text.
  EXPECT_FALSE(request.arguments[3].contains(programs.folder.path()));
  // With "sh -c", the first word after the script becomes its $0, so the shell does not parse the
  // folder's name as script text.
  EXPECT_EQ(request.arguments[4], programs.Path("scribex"));
  // The program folder goes in front, so the shell finds the suite's programs before others of the
  // same name.
  EXPECT_EQ(request.environment.value(QStringLiteral("PATH")),
            programs.folder.path() + QStringLiteral(":/usr/bin"));
}

TEST(ToolStartTest, TheTerminalIsTheUsersChoiceThenTheDesktopsThenACommonOne) {
  struct Case {
    const char* terminalVariable;
    QStringList installed;
    const char* program;  // nullptr: none found
    QStringList prefix;
  };
  // "nonesuch" is set but not installed, so the search moves on to the desktop's choice. In the
  // third case "gnome-terminal" wins although "xterm" is listed first: the order is
  // FindTerminal's, not that of the installed list. The prefix is what each terminal needs before
  // a command, and "foot" needs nothing.
  const Case cases[] = {
      {"kitty", {"kitty", "x-terminal-emulator", "xterm"}, "kitty", {"-e"}},
      {"nonesuch", {"x-terminal-emulator", "xterm"}, "x-terminal-emulator", {"-e"}},
      {nullptr, {"xterm", "gnome-terminal"}, "gnome-terminal", {"--"}},
      {nullptr, {"xfce4-terminal"}, "xfce4-terminal", {"-x"}},
      {nullptr, {"foot"}, "foot", {}},
      {nullptr, {}, nullptr, {}},
  };
  for (const Case& c : cases) {
    QProcessEnvironment environment;
    if (c.terminalVariable != nullptr) {
      environment.insert(QStringLiteral("TERMINAL"), QString::fromLatin1(c.terminalVariable));
    }
    // The lookup is passed in, so only the case's list decides what is installed; an empty string
    // means not found.
    const auto found = FindTerminal(environment, [&](const QString& name) {
      return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    });
    SCOPED_TRACE(c.program != nullptr ? c.program : "none");
    ASSERT_EQ(found.has_value(), c.program != nullptr);
    // In the last case finding nothing is the right result, and there is no terminal to read.
    if (!found) continue;
    EXPECT_EQ(found->program, QStringLiteral("/usr/bin/") + QLatin1String(c.program));
    EXPECT_EQ(found->prefix, c.prefix);
  }
}

}  // namespace
}  // namespace launcher
