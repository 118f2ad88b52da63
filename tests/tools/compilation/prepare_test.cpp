// Handing the compilation to the engine's project: the calls in document order, shortened and
// numbered names, priorities, hidden flags and dates; failures named and counted; the layout
// only after a clean hand-over; and the window that runs it on a worker.
#include "compilation/prepare_dialog.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <QThread>
#include <ctime>
#include <functional>
#include <map>
#include "compilation_test_support.h"

namespace compilation {
namespace {

using framework::LogKind;
using framework::sdk::TFileAttribute;
using framework::sdk::TFileAttributes;

// Records each call as a line; calls named in `fail` answer the code given.
class RecordingProject : public ProjectSink {
 public:
  bool AddFile(const QString& source, const QString& folder, const QString& name) override {
    return Call(QStringLiteral("AddFile %1 %2 %3").arg(source, folder, name), "AddFile");
  }
  bool CreateDir(const QString& name, const QString& folder) override {
    return Call(QStringLiteral("CreateDir %1 %2").arg(name, folder), "CreateDir");
  }
  bool SetFileAttr(const QString& path, TFileAttributes attributes) override {
    return Call(QStringLiteral("SetFileAttr %1 %2").arg(path).arg(attributes.Bits()),
                "SetFileAttr");
  }
  bool SetFileTimes(const QString& path, const QDateTime& c, const QDateTime& m,
                    const QDateTime& a) override {
    // Qt::ISODate writes a local time without a suffix and a UTC one with "Z", so a date converted
    // on its way here would no longer match the expected text.
    return Call(
        QStringLiteral("SetFileTimes %1 %2 %3 %4")
            .arg(path, c.toString(Qt::ISODate), m.toString(Qt::ISODate), a.toString(Qt::ISODate)),
        "SetFileTimes");
  }
  bool SetFileUserParam(const QString& path, int64_t value) override {
    return Call(QStringLiteral("SetFileUserParam %1 %2").arg(path).arg(value), "SetFileUserParam");
  }
  bool Prepare() override { return Call(QStringLiteral("Prepare"), "Prepare"); }
  int LastError() const override { return last_; }

  QStringList calls;
  // Keyed by the bare method name, as passed to Call; every call of that method then fails with
  // the code.
  std::map<std::string, int> fail;
  std::function<void(int)> onCall;  // with the number of the call

 private:
  // The line is recorded before the answer is chosen, so refused calls appear in `calls` too.
  // onCall therefore sees a number that starts at 1 and includes the current call. A call that
  // succeeds sets the last error back to 0.
  bool Call(const QString& line, const char* name) {
    calls << line;
    if (onCall) onCall(static_cast<int>(calls.size()));
    const auto it = fail.find(name);
    last_ = it == fail.end() ? 0 : it->second;
    return last_ == 0;
  }
  int last_ = 0;
};

struct Outcome {
  QStringList log;
  int errors = 0;
};

// Runs the whole hand-over on the calling thread, so the outcome is complete on return. Each log
// line gets "E " for an error or "I " for anything else, which lets a test match text and kind in
// one comparison.
Outcome HandOverOf(RecordingProject& project, const CompilationTree& tree,
                   PrepareOptions options = {}) {
  Outcome run;
  HandOver handOver(project, tree, options, {}, [&](const QString& line, LogKind kind) {
    run.log << (kind == LogKind::Error ? QStringLiteral("E ") : QStringLiteral("I ")) + line;
  });
  handOver.Run();
  run.errors = handOver.Errors();
  return run;
}

const QDateTime kDay(QDate(2024, 3, 5), QTime(14, 7));

TEST(HandOverTest, EntriesGoToTheProjectInDocumentOrderWithTheirFlags) {
  CompilationTree tree;
  Entry* a = tree.Attach(tree.Root(),
                         MakeFile(QStringLiteral("a.txt"), QStringLiteral("/h/a.txt"), 1, {}));
  // A priority set on a file goes over as its user parameter, right after the file is added; x.avi
  // below, left at its defaults, gets no such call.
  a->priority = 50;
  Entry* v = tree.Attach(tree.Root(), MakeFolder(QStringLiteral("V"), kDay));
  v->hidden = true;
  v->priority = 0;
  tree.Attach(*v, MakeFile(QStringLiteral("x.avi"), QStringLiteral("/h/x.avi"), 1, {}));
  Entry* skipped = tree.Attach(*v, MakeFile(QStringLiteral("made"), QStringLiteral("/h/m"), 1, {}));
  skipped->parameter = QStringLiteral("elsewhere");
  skipped->hidden = true;
  RecordingProject project;
  const Outcome run = HandOverOf(project, tree);
  const QString day = kDay.toString(Qt::ISODate);
  // A folder is created before its flags, its date and its contents, since those calls name its
  // path. Its single date serves as created, modified and accessed. The files carry no date and
  // get no SetFileTimes.
  EXPECT_EQ(
      project.calls,
      QStringList({"AddFile /h/a.txt \\ a.txt", "SetFileUserParam \\a.txt 50", "CreateDir V \\",
                   "SetFileAttr \\V 10", QStringLiteral("SetFileTimes \\V %1 %1 %1").arg(day),
                   "AddFile /h/x.avi \\V x.avi",
                   // A file with a parameter is not added, but its flags are set.
                   "SetFileAttr \\V\\made 2", "Prepare"}));
  EXPECT_EQ(run.errors, 0);
  // Just the end of the line is compared; what stands before the bracket is not fixed by this
  // test.
  EXPECT_TRUE(run.log.first().endsWith(QStringLiteral("] Checking files")));
  EXPECT_TRUE(run.log.last().endsWith(QStringLiteral("] Preparing compilation")));
}

TEST(HandOverTest, LongNamesAreCutKeepingTheirExtensionAndNumberedWhenAlike) {
  CompilationTree tree;
  // 66 letters and ".mp3" make 70 characters, and the next name makes 71; both share their first
  // 60 letters. The third is exactly 64 long, the limit set below, and must pass untouched.
  const QString seventy = QString(66, QLatin1Char('n')) + QStringLiteral(".mp3");
  const QString seventyToo = QString(66, QLatin1Char('n')) + QStringLiteral("x.mp3");
  const QString sixtyFour = QString(60, QLatin1Char('s')) + QStringLiteral(".mp3");
  for (const QString& name : {seventy, seventyToo, sixtyFour}) {
    tree.Attach(tree.Root(), MakeFile(name, QStringLiteral("/s"), 1, {}));
  }
  RecordingProject project;
  PrepareOptions options;
  options.maxNameLength = 64;
  HandOverOf(project, tree, options);
  EXPECT_EQ(project.calls.value(0),
            QStringLiteral("AddFile /s \\ ") + QString(60, QLatin1Char('n')) + ".mp3");
  // Cut plainly, this name would equal the first one. The number takes the place of the last
  // letter instead of being appended, so 59 + 1 + 4 stays at 64.
  EXPECT_EQ(project.calls.value(1),
            QStringLiteral("AddFile /s \\ ") + QString(59, QLatin1Char('n')) + "2.mp3");
  EXPECT_EQ(project.calls.value(2), QStringLiteral("AddFile /s \\ ") + sixtyFour);
}

// A cut name is unique among all the names of its folder, case ignored: those of files that
// keep theirs, whenever they come, of folders, and of other cut names.
TEST(HandOverTest, ACutNameIsUniqueAmongEveryNameOfItsFolder) {
  const QString upper(59, QLatin1Char('N')), lower(59, QLatin1Char('n'));
  CompilationTree tree;
  const auto file = [&](const QString& name) {
    tree.Attach(tree.Root(), MakeFile(name, QStringLiteral("/s"), 1, {}));
  };
  file(upper + QStringLiteral("N-one.mp3"));  // cut: 60 N + .mp3
  file(lower + QStringLiteral("n.MP3"));      // 64 characters: kept, and in the way
  // Also 64 characters long, and it occupies the name that number 2 would give, so numbering has
  // to go on past it.
  tree.Attach(tree.Root(), MakeFolder(upper + QStringLiteral("2.mp3"), {}));
  file(lower + QStringLiteral("n-two.mp3"));
  file(QStringLiteral("short.mp3"));
  RecordingProject project;
  PrepareOptions options;
  options.maxNameLength = 64;
  HandOverOf(project, tree, options);
  const QString add = QStringLiteral("AddFile /s \\ ");
  // The first name, cut to 60 letters, meets the kept "n.MP3" name, and 2 belongs to the folder,
  // so it becomes 3. The other long name finds the plain cut, 2 and 3 all taken and becomes 4.
  // That the first one gives way to names attached after it shows that kept names are gathered
  // before any cut name is settled.
  EXPECT_EQ(project.calls.filter(QStringLiteral("AddFile")),
            QStringList({add + upper + "3.mp3", add + lower + "n.MP3", add + lower + "4.mp3",
                         add + "short.mp3"}));
}

// The process's time zone for the life of the object.
class ScopedZone {
 public:
  // The old value is saved by the initialisers, before the body overwrites it. tzset makes the C
  // library read TZ again.
  explicit ScopedZone(const char* zone)
      : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedZone() {
    // qgetenv gives an empty array both for an unset variable and for an empty one, so had_
    // decides whether to restore or to unset. Without this, later tests in the process would run
    // in the borrowed zone.
    if (had_) {
      qputenv("TZ", old_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray old_;
  bool had_;
};

// Each date goes over as the instant it is, never moved by the zone's offset or its daylight
// time: here in a zone west of UTC, in summer.
TEST(HandOverTest, DatesFollowTheChosenModeAndStayTheInstantsTheyAre) {
  const ScopedZone zone("America/New_York");
  const QDateTime summer(QDate(2024, 7, 15), QTime(12, 30));
  // Guards the test itself: if the zone did not take effect, for want of zone data say, the offset
  // could be 0 and a shifted date would go unnoticed.
  ASSERT_LT(summer.offsetFromUtc(), 0);
  CompilationTree tree;
  tree.Attach(tree.Root(), MakeFolder(QStringLiteral("undated"), {}));
  tree.Attach(tree.Root(), MakeFolder(QStringLiteral("dated"), summer));
  tree.Attach(tree.Root(), MakeFile(QStringLiteral("f"), QStringLiteral("/f"), 1, kDay));
  PrepareOptions options;
  options.compilationDate = summer.addDays(1);
  // Three different days, so that created, modified and accessed cannot change places unseen.
  options.customCreated = kDay.addDays(2);
  options.customModified = kDay.addDays(3);
  options.customAccessed = kDay.addDays(4);
  // Each mode gets a fresh project, so its calls do not mix with those of the mode before; the
  // tree and the other options are shared.
  const auto times = [&](FileDates dates) {
    options.dates = dates;
    RecordingProject project;
    HandOverOf(project, tree, options);
    return project.calls.filter(QStringLiteral("SetFileTimes"));
  };
  const QStringList original = times(FileDates::Original);
  ASSERT_EQ(original.size(), 2);  // the file keeps its own; the undated folder gets the run's start
  EXPECT_TRUE(original[0].startsWith(QStringLiteral("SetFileTimes \\undated ")));
  EXPECT_EQ(original[1],
            QStringLiteral("SetFileTimes \\dated %1 %1 %1").arg(summer.toString(Qt::ISODate)));
  const QString one = options.compilationDate.toString(Qt::ISODate);
  // In this mode the chosen date replaces every entry's own, and the file gets a call as well:
  // three calls where the original dates needed two.
  EXPECT_EQ(times(FileDates::Compilation),
            QStringList({QStringLiteral("SetFileTimes \\undated %1 %1 %1").arg(one),
                         QStringLiteral("SetFileTimes \\dated %1 %1 %1").arg(one),
                         QStringLiteral("SetFileTimes \\f %1 %1 %1").arg(one)}));
  EXPECT_EQ(times(FileDates::Custom).value(2),
            QStringLiteral("SetFileTimes \\f %1 %2 %3")
                .arg(options.customCreated.toString(Qt::ISODate),
                     options.customModified.toString(Qt::ISODate),
                     options.customAccessed.toString(Qt::ISODate)));
}

TEST(HandOverTest, FailuresAreNamedCountedAndStopTheLayout) {
  CompilationTree tree;
  Entry* folder = tree.Attach(tree.Root(), MakeFolder(QStringLiteral("D"), {}));
  tree.Attach(*folder, MakeFile(QStringLiteral("in"), QStringLiteral("/h/in"), 1, {}));
  tree.Attach(tree.Root(), MakeFile(QStringLiteral("out"), QString(), 1, {}));
  RecordingProject project;
  project.fail = {{"CreateDir", 9}, {"AddFile", 9}};
  const Outcome run = HandOverOf(project, tree);
  // A failed folder does not end the walk: its file is still tried, giving one failure for D, one
  // for "in" and one for "out". The extra line naming \D is logged as an error but not counted.
  EXPECT_EQ(run.errors, 3);
  EXPECT_TRUE(run.log.contains(QStringLiteral("E (Error 9) Cannot add folder D")));
  EXPECT_TRUE(run.log.contains(QStringLiteral("E (Error 9) Cannot add file /h/in")));
  EXPECT_TRUE(run.log.contains(QStringLiteral("E \\D")));  // the folder that was missing
  // With no source to show, the message falls back on the entry's name.
  EXPECT_TRUE(run.log.contains(QStringLiteral("E (Error 9) Cannot add file out")));
  EXPECT_FALSE(project.calls.contains(QStringLiteral("Prepare")));

  // More than a hundred failures end the walk.
  CompilationTree many;
  for (int i = 0; i < 300; ++i)
    many.Attach(many.Root(), MakeFile(QString::number(i), QStringLiteral("/x"), 1, {}));
  RecordingProject refusing;
  refusing.fail = {{"AddFile", 8}};
  EXPECT_EQ(HandOverOf(refusing, many).errors, HandOver::kMaxErrors + 1);
  // As many calls as errors: nothing follows the failure that passes the limit, neither another
  // file nor Prepare.
  EXPECT_EQ(refusing.calls.size(), HandOver::kMaxErrors + 1);

  // A layout that fails counts as a failure and says so.
  CompilationTree one;
  one.Attach(one.Root(), MakeFile(QStringLiteral("f"), QStringLiteral("/f"), 1, {}));
  RecordingProject full;
  full.fail = {{"Prepare", 145}};
  const Outcome layout = HandOverOf(full, one);
  // The file itself was added without trouble, so the one error is the layout's own.
  EXPECT_EQ(layout.errors, 1);
  EXPECT_EQ(layout.log.last(), QStringLiteral("E (Error 145) Prepare process failed"));
}

TEST(HandOverTest, ACancelStopsAtTheNextEntryAndLaysNothingOut) {
  CompilationTree tree;
  for (int i = 0; i < 50; ++i)
    tree.Attach(tree.Root(), MakeFile(QString::number(i), QStringLiteral("/x"), 1, {}));
  RecordingProject project;
  HandOver handOver(project, tree, {}, {}, [](const QString&, LogKind) {});
  // The hook cancels from inside the third call, while Run is still on the stack. That call
  // completes and is recorded, but no fourth entry is begun and Prepare is not reached. A cancel
  // is not counted as an error.
  project.onCall = [&](int call) {
    if (call == 3) handOver.Cancel();
  };
  handOver.Run();
  EXPECT_TRUE(handOver.Cancelled());
  EXPECT_EQ(project.calls.size(), 3);
  EXPECT_EQ(handOver.Errors(), 0);
}

TEST(PrepareDialogTest, RunsOnAWorkerAndDeliversTheLogOnTheWindowsThread) {
  CompilationTree tree;
  tree.Attach(tree.Root(), MakeFile(QStringLiteral("f"), QStringLiteral("/f"), 1, {}));
  auto project = std::make_unique<RecordingProject>();
  // The dialog takes over the project, so this plain pointer is good only while the dialog lives.
  RecordingProject* calls = project.get();
  QStringList log;
  const Qt::HANDLE mainThread = QThread::currentThreadId();
  bool onMain = true;
  PrepareDialog dialog(std::move(project), tree, {}, [&](const QString& line, LogKind) {
    log << line;
    // Once false, onMain stays false, so a single line delivered on another thread fails the test.
    onMain = onMain && QThread::currentThreadId() == mainThread;
  });
  EXPECT_TRUE(dialog.StatusText().startsWith(QStringLiteral("Checking files... 0 of 1")));
  // exec runs the event loop until the worker is done; both log lines have been delivered by the
  // time it returns, so the checks below need no waiting.
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.Errors(), 0);
  EXPECT_FALSE(dialog.Cancelled());
  EXPECT_EQ(calls->calls.last(), QStringLiteral("Prepare"));
  EXPECT_EQ(log.size(), 2);
  EXPECT_TRUE(onMain);

  // Laying out only: no hand-over, no count.
  PrepareOptions layoutOnly;
  // The tree still holds its file, so the single Prepare call recorded below shows that the
  // entries were skipped, not that there were none.
  layoutOnly.addData = false;
  auto second = std::make_unique<RecordingProject>();
  RecordingProject* secondCalls = second.get();
  PrepareDialog again(std::move(second), tree, layoutOnly, [](const QString&, LogKind) {});
  EXPECT_EQ(again.StatusText(), QStringLiteral("Preparing compilation..."));
  EXPECT_EQ(again.exec(), QDialog::Accepted);
  EXPECT_EQ(secondCalls->calls, QStringList({"Prepare"}));
}

}  // namespace
}  // namespace compilation
