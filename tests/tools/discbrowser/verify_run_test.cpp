// Reading back rows of a disc in a simulated drive: the log, the counts, and how a run that
// failed or was cancelled ends.
#include "discbrowser/verify_run.h"

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace discbrowser {
namespace {

using discbrowsertest::DiscTree;
using toolstest::RunUntil;

bool RunToEnd(VerifyRun& run, std::vector<ExtractRow> rows) {
  std::optional<bool> failed;
  QObject context;
  QObject::connect(&run, &VerifyRun::Finished, &context, [&](bool f) { failed = f; });
  EXPECT_TRUE(run.Start(std::move(rows)));
  RunUntil([&] { return failed.has_value(); });
  return *failed;
}

std::vector<QString> Texts(const VerifyRun& run, VerifyLine::Kind kind) {
  std::vector<QString> texts;
  for (const VerifyLine& line : run.Lines()) {
    if (line.kind == kind) texts.push_back(line.text);
  }
  return texts;
}

std::vector<ExtractRow> Rows() {
  return {DiscTree::Parent(), DiscTree::Row(QStringLiteral("\\readme.txt")),
          DiscTree::Row(QStringLiteral("\\.hidden"), false),
          DiscTree::Row(QStringLiteral("\\data"), true, true)};
}

TEST(VerifyRunTest, FilesComeUnderTheirFoldersAndUnreadableOnesAreErrors) {
  DiscTree disc(true);
  VerifyRun run(disc.sdk);
  EXPECT_TRUE(RunToEnd(run, Rows()));
  EXPECT_EQ(run.Errors(), 1);
  EXPECT_EQ(Texts(run, VerifyLine::Kind::Heading),
            (std::vector<QString>{QStringLiteral("data\\"), QStringLiteral("data\\sub\\")}));
  const auto errors = Texts(run, VerifyLine::Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("data\\b.bin... "))) << errors[0].toStdString();
  // Each file is good or an error, never both.
  EXPECT_EQ(Texts(run, VerifyLine::Kind::Good),
            (std::vector<QString>{QStringLiteral("readme.txt... OK"), QString(),
                                  QStringLiteral("a.bin... OK"), QString(),
                                  QStringLiteral("c.txt... OK")}));
  // Files the engine read, the one that failed among them.
  EXPECT_EQ(run.Files(), 4);
  // A file at the root has no heading: the log begins with it.
  EXPECT_EQ(run.Lines().front().text, QStringLiteral("readme.txt... OK"));
  EXPECT_EQ(run.Lines().back().text, QStringLiteral("Done."));
  EXPECT_EQ(run.Current(), QStringLiteral("Done."));
}

TEST(VerifyRunTest, NoRunThatFailedReadsAsGood) {
  struct Case {
    const char* what;
    std::function<void(DiscTree&)> spoil;
  };
  for (const Case& c : {Case{"no session open", [](DiscTree& d) { d.sdk.SetDiskSession(-1); }},
                        Case{"the disc taken out", [](DiscTree& d) {
                               toolstest::WriteFile(d.drive + QStringLiteral("/drive.ini"),
                                                    "[disc]\ntype = none\n");
                             }}}) {
    SCOPED_TRACE(c.what);
    DiscTree disc;
    c.spoil(disc);
    VerifyRun run(disc.sdk);
    EXPECT_TRUE(RunToEnd(run, Rows()));
    // Each of the two rows is an error, whether its start was refused or its job failed.
    EXPECT_EQ(run.Errors(), 2);
    EXPECT_EQ(run.Files(), 0);
    EXPECT_EQ(Texts(run, VerifyLine::Kind::Error).size(), 2u);
  }
}

TEST(VerifyRunTest, ACancelledRunDoesNotEndDone) {
  DiscTree disc;
  VerifyRun run(disc.sdk);
  QObject context;
  QObject::connect(&run.Queue(), &RowJobQueue::RowStarted, &context, [&] { run.Cancel(); });
  EXPECT_TRUE(RunToEnd(run, Rows()));
  EXPECT_TRUE(run.Cancelled());
  EXPECT_EQ(run.Current(), QStringLiteral("Cancelled."));
  // The selected rows but "..": the second is never begun.
  ASSERT_EQ(run.Queue().Results().size(), 2u);
  EXPECT_EQ(run.Queue().Results()[1].outcome, RowOutcome::Pending);
}

}  // namespace
}  // namespace discbrowser
