// Rows of a disc extracted through the engine from a simulated drive: what is written, what
// each row ends with, and the question before a name that is taken.
#include "discbrowser/extraction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>

#include "session_fixture.h"

namespace discbrowser {
namespace {

using discbrowsertest::Contents;
using discbrowsertest::DiscTree;
using toolstest::RunUntil;

// Answers every question alike and keeps what it was asked and shown.
class Answers : public ExtractQuestions {
 public:
  explicit Answers(Answer answer) : answer_(answer) {}
  // Returns at once, so a run goes on without a user. The recorded texts let a test count the
  // questions and look at the names in them.
  Answer AskOverwrite(QWidget*, const QString& text) override {
    asked.append(text);
    return answer_;
  }
  void ShowError(QWidget*, const QString& text) override { errors.append(text); }
  QStringList asked, errors;

 private:
  Answer answer_;
};

// Runs `extraction` to its end; answers whether the run failed.
bool RunToEnd(Extraction& extraction, const QString& folder, std::vector<ExtractRow> rows,
              bool all) {
  // Empty until Finished arrives, which keeps a run still going apart from one that ended with
  // false.
  std::optional<bool> failed;
  // The connection lives as long as this object, so the lambda, which refers to a local variable,
  // cannot be called after the function has returned.
  QObject context;
  QObject::connect(&extraction, &Extraction::Finished, &context, [&](bool f) { failed = f; });
  // The connection is made first, so a Finished sent during Start is not lost. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(extraction.Start(folder, std::move(rows), all));
  RunUntil([&] { return failed.has_value(); });
  return *failed;
}

TEST(ExtractionTest, TheSessionsRootExtractsWhole) {
  DiscTree disc;
  QTemporaryDir out;
  Answers answers(ExtractQuestions::Answer::No);
  Extraction extraction(disc.sdk, answers);
  // The root row puts its contents straight into the target, with no folder of its own around
  // them; otherwise the comparison with the source below would differ at the top level.
  EXPECT_FALSE(RunToEnd(extraction, out.path(), {DiscTree::Row(QStringLiteral("\\"))}, true));
  QProcess diff;
  diff.start(QStringLiteral("diff"), {QStringLiteral("-r"), disc.source.path(), out.path()});
  // Waits without a time limit, and is false when the diff program cannot be started. Exit code 0
  // then means that both trees have the same names and contents at every level.
  ASSERT_TRUE(diff.waitForFinished(-1));
  EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().toStdString();
  EXPECT_TRUE(answers.asked.isEmpty());
}

TEST(ExtractionTest, AFileWithUnreadableSectorsIsNamedAndFailsTheRun) {
  DiscTree disc(true);
  QTemporaryDir out;
  Answers answers(ExtractQuestions::Answer::No);
  Extraction extraction(disc.sdk, answers);
  // One row of each sort: the ".." row, a selected file, an unselected file and a selected folder.
  // With all = false the unselected one is passed over.
  const std::vector<ExtractRow> rows = {DiscTree::Parent(),
                                        DiscTree::Row(QStringLiteral("\\readme.txt")),
                                        DiscTree::Row(QStringLiteral("\\.hidden"), false),
                                        DiscTree::Row(QStringLiteral("\\data"), true, true)};
  EXPECT_TRUE(RunToEnd(extraction, out.path(), rows, false));
  // Counts the rows that take part, readme.txt and data. The ".." row and the unselected file are
  // left out.
  EXPECT_EQ(extraction.Total(), 2);

  // There is a result for each row handed in, skipped ones included, so the indexes match those of
  // rows.
  const auto& results = extraction.Queue().Results();
  EXPECT_EQ(results[0].outcome, RowOutcome::Skipped);
  EXPECT_EQ(results[1].outcome, RowOutcome::Done);
  EXPECT_EQ(results[2].outcome, RowOutcome::Skipped);
  EXPECT_EQ(results[3].outcome, RowOutcome::Failed);
  // The row is the folder \data, but the path named is that of the file inside it that could not
  // be read whole.
  EXPECT_EQ(results[3].unreadable, QStringList{QStringLiteral("\\data\\b.bin")});

  const QDir folder(out.path());
  EXPECT_EQ(Contents(folder.filePath(QStringLiteral("readme.txt"))),
            disc.files[QStringLiteral("readme.txt")]);
  EXPECT_FALSE(folder.exists(QStringLiteral(".hidden")));
  // The other files of the failed folder are still written, and written whole.
  for (const char* path : {"data/a.bin", "data/sub/c.txt"}) {
    EXPECT_EQ(Contents(folder.filePath(QString::fromLatin1(path))),
              disc.files[QString::fromLatin1(path)])
        << path;
  }
  // The file with holes differs from its source in those sectors alone.
  QByteArray expected = disc.files[QStringLiteral("data/b.bin")];
  const QByteArray got = Contents(folder.filePath(QStringLiteral("data/b.bin")));
  // The loop below reads got at each index of expected, so the sizes must match before it runs.
  ASSERT_EQ(got.size(), expected.size());
  for (int i = 0; i < expected.size(); ++i) {
    const int sector = i / discbrowsertest::kSectorBytes;
    if (sector >= DiscTree::kFirstHole && sector < DiscTree::kFirstHole + DiscTree::kHoles) {
      // Takes over whatever was written in an unreadable sector, so the comparison after the loop
      // judges the readable sectors alone.
      expected[i] = got[i];
    }
  }
  EXPECT_TRUE(got == expected);
  // Shows that the holes did reach the output: without this, a disc that read perfectly would pass
  // the comparison too.
  EXPECT_FALSE(got == disc.files[QStringLiteral("data/b.bin")]);
}

// The question looks at the name the engine writes, a dot file's own among them; No keeps
// the file and passes over the row, Cancel ends the run there.
TEST(ExtractionTest, ATakenNameIsAskedAboutBeforeItIsReplaced) {
  // What one answer leads to when both names are taken. No and Yes ask once for each file, 2 in
  // all, and the run succeeds; Cancel stops at the first question, so 1 is asked, both files stay
  // as they were and the run counts as failed.
  struct Case {
    ExtractQuestions::Answer answer;
    QByteArray hidden;  // .hidden afterwards
    QByteArray readme;  // readme.txt afterwards
    int asked;
    bool failed;
  };
  const QByteArray mine = "Mine.\n";
  DiscTree disc;
  const QByteArray hidden = disc.files[QStringLiteral(".hidden")];
  const QByteArray readme = disc.files[QStringLiteral("readme.txt")];
  for (const Case& c : {Case{ExtractQuestions::Answer::No, mine, mine, 2, false},
                        Case{ExtractQuestions::Answer::Yes, hidden, readme, 2, false},
                        Case{ExtractQuestions::Answer::Cancel, mine, mine, 1, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // A new folder for each answer, since Yes replaces the files that the next case needs to find
    // in place.
    QTemporaryDir out;
    const QDir folder(out.path());
    toolstest::WriteFile(folder.filePath(QStringLiteral(".hidden")), mine);
    toolstest::WriteFile(folder.filePath(QStringLiteral("readme.txt")), mine);
    Answers answers(c.answer);
    Extraction extraction(disc.sdk, answers);
    EXPECT_EQ(RunToEnd(extraction, out.path(),
                       {DiscTree::Row(QStringLiteral("\\.hidden")),
                        DiscTree::Row(QStringLiteral("\\readme.txt"))},
                       false),
              c.failed);
    // Must hold before asked[0] is read.
    ASSERT_EQ(answers.asked.size(), c.asked);
    EXPECT_TRUE(answers.asked[0].contains(QStringLiteral("\".hidden\"")));
    EXPECT_EQ(Contents(folder.filePath(QStringLiteral(".hidden"))), c.hidden);
    EXPECT_EQ(Contents(folder.filePath(QStringLiteral("readme.txt"))), c.readme);
  }
}

// A folder that cannot be made where a file stands: the engine's failure is the row's.
TEST(ExtractionTest, ATargetThatCannotBeWrittenFailsTheRow) {
  DiscTree disc;
  QTemporaryDir out;
  const QString blocked = QDir(out.path()).filePath(QStringLiteral("file"));
  toolstest::WriteFile(blocked, "In the way.\n");
  Answers answers(ExtractQuestions::Answer::Yes);
  Extraction extraction(disc.sdk, answers);
  // The target lies below a plain file, so its folder cannot be created. The answer Yes does not
  // help, as it covers a taken name and not a blocked path.
  EXPECT_TRUE(RunToEnd(extraction, blocked + QStringLiteral("/below"),
                       {DiscTree::Row(QStringLiteral("\\readme.txt"))}, true));
  const RowResult& result = extraction.Queue().Results()[0];
  EXPECT_EQ(result.outcome, RowOutcome::Failed);
  // The row carries the reason as text; the test asks that there is one and leaves its wording
  // open.
  EXPECT_FALSE(result.error.isEmpty());
  EXPECT_EQ(Contents(blocked), "In the way.\n");
}

TEST(ExtractionTest, ARefusedStartIsShownAndEndsTheRun) {
  DiscTree disc;
  // With this session number the engine turns the job down when it is started.
  disc.sdk.SetDiskSession(-1);
  QTemporaryDir out;
  Answers answers(ExtractQuestions::Answer::No);
  Extraction extraction(disc.sdk, answers);
  EXPECT_TRUE(RunToEnd(extraction, out.path(),
                       {DiscTree::Row(QStringLiteral("\\readme.txt")),
                        DiscTree::Row(QStringLiteral("\\data"), true, true)},
                       true));
  // One message for two rows: the refusal of the first ends the run, so the second is not tried
  // and stays Pending.
  EXPECT_EQ(answers.errors, QStringList{QStringLiteral("Unable to save data (error 3).")});
  EXPECT_EQ(extraction.Queue().Results()[0].outcome, RowOutcome::Refused);
  EXPECT_EQ(extraction.Queue().Results()[1].outcome, RowOutcome::Pending);
}

// Track rows of an audio image, sorted so that the list's order is not the disc's: each is
// saved by its own number under a name inside the folder, a taken one numbered apart.
TEST(ExtractionTest, TracksAreSavedByTheirNumberUnderFreeNamesInsideTheFolder) {
  framework::sdk::TYarrowkinSDK sdk;
  QTemporaryDir out;
  const QDir folder(out.path());
  // Takes the name of track 1 in advance, which forces a numbered one.
  toolstest::WriteFile(folder.filePath(QStringLiteral("Track 01.wav")), "Mine.\n");
  Answers answers(ExtractQuestions::Answer::Yes);
  Extraction extraction(sdk, answers);
  std::vector<std::pair<int, QString>> saved;
  extraction.SetTrackSaver([&](int track, const QString& target) {
    saved.emplace_back(track, target);
    toolstest::WriteFile(target, "RIFF");
    // The engine's JobDone, as it comes: after the start has returned.
    QMetaObject::invokeMethod(
        &extraction, [&] { extraction.Queue().OnJobDone(); }, Qt::QueuedConnection);
    // 0 accepts the track and any other value is an error code that refuses it. The 27 for track 2
    // is shown to the user and ends the run, so track 4 is not offered to the saver.
    return track == 2 ? 27 : 0;
  });
  const auto track = [](const char* name, int number) {
    ExtractRow row;
    row.name = QString::fromUtf8(name);
    row.track = number;
    row.selected = true;
    return row;
  };
  EXPECT_TRUE(RunToEnd(extraction, out.path(),
                       {track("../x.wav", 3), track("Track 01.wav", 1), track("Track 02.wav", 2),
                        track("Track 04.wav", 4)},
                       true));
  // The order is that of the rows, 3, 1, 2, and each keeps its own track number. In "../x.wav" the
  // leading dot and the slash become "_", giving "_._x.wav", which cannot leave the folder. The
  // number for a taken name goes before the extension.
  EXPECT_EQ(saved, (std::vector<std::pair<int, QString>>{
                       {3, folder.filePath(QStringLiteral("_._x.wav"))},
                       {1, folder.filePath(QStringLiteral("Track 01(1).wav"))},
                       {2, folder.filePath(QStringLiteral("Track 02.wav"))}}));
  EXPECT_EQ(Contents(folder.filePath(QStringLiteral("Track 01.wav"))), "Mine.\n");
  // Tracks do not ask about a taken name, since they move to a free one.
  EXPECT_TRUE(answers.asked.isEmpty());
  EXPECT_EQ(answers.errors, QStringList{QStringLiteral("Unable to save track (error 27).")});
}

// A track whose name and every numbered name are taken fails its row; nothing is written over
// and the next row is saved.
TEST(ExtractionTest, ATrackWithNoFreeNameFailsItsRowAndOverwritesNothing) {
  framework::sdk::TYarrowkinSDK sdk;
  QTemporaryDir out;
  const QDir folder(out.path());
  for (const char* name : {"Track 01.wav", "Track 01(1).wav", "Track 01(2).wav"}) {
    toolstest::WriteFile(folder.filePath(QString::fromLatin1(name)), "Mine.\n");
  }
  Answers answers(ExtractQuestions::Answer::Yes);
  Extraction extraction(sdk, answers);
  // After the plain name, (1) and (2) may be tried. All three exist, so the search ends with no
  // name; a third attempt would have found (3) free.
  extraction.SetUniqueAttempts(2);
  QStringList saved;
  extraction.SetTrackSaver([&](int, const QString& target) {
    saved << target;
    toolstest::WriteFile(target, "RIFF");
    QMetaObject::invokeMethod(
        &extraction, [&] { extraction.Queue().OnJobDone(); }, Qt::QueuedConnection);
    return 0;
  });
  std::vector<ExtractRow> rows(2);
  rows[0].name = QStringLiteral("Track 01.wav");
  rows[0].track = 1;
  rows[1].name = QStringLiteral("Track 02.wav");
  rows[1].track = 2;
  // The run is reported as failed although its last row was saved. A failed row lets the run go
  // on, unlike a refused one.
  EXPECT_TRUE(RunToEnd(extraction, out.path(), rows, true));
  EXPECT_EQ(extraction.Queue().Results()[0].outcome, RowOutcome::Failed);
  EXPECT_FALSE(extraction.Queue().Results()[0].error.isEmpty());
  EXPECT_EQ(extraction.Queue().Results()[1].outcome, RowOutcome::Done);
  // The saver was called for the second row alone: the first failed before any target was handed
  // out.
  EXPECT_EQ(saved, QStringList{folder.filePath(QStringLiteral("Track 02.wav"))});
  for (const char* name : {"Track 01.wav", "Track 01(1).wav", "Track 01(2).wav"}) {
    EXPECT_EQ(Contents(folder.filePath(QString::fromLatin1(name))), "Mine.\n");
  }
}

// A leading dot is kept, while a slash becomes "_". An empty name and ".." both turn into "_",
// because neither can name a file in the target folder.
TEST(ExtractionTest, ImportedNamesAreTheEnginesOwn) {
  const std::vector<std::pair<QString, QString>> names = {
      {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
      {QStringLiteral("a/b"), QStringLiteral("a_b")},
      {QStringLiteral(".."), QStringLiteral("_")},
      {QString(), QStringLiteral("_")},
  };
  for (const auto& [disc, host] : names) EXPECT_EQ(ImportedName(disc), host) << disc.toStdString();
}

}  // namespace
}  // namespace discbrowser
