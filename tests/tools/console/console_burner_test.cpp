// The console burner run as a program against simulated recorders; what it burned is read by
// udftools and 7-Zip from the disc's user.img.
#include <signal.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "../framework/tools_test_support.h"
#include "scribex_run.h"

namespace {

using scribextest::ExpectUdfDisc;
using scribextest::RunScribex;

QByteArray RandomBytes(qsizetype size) {
  QByteArray bytes(size, '\0');
  QRandomGenerator generator(size);
  for (char& byte : bytes) byte = static_cast<char>(generator.generate());
  return bytes;
}

class ScribexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(source_.isValid());
    toolstest::WriteFile(Source("Data/readme.txt"), "hello\n");
    toolstest::WriteFile(Source("Data/sub/random.bin"), RandomBytes(300001));
  }
  QString Source(const char* path) const { return source_.filePath(QString::fromUtf8(path)); }

  toolstest::SimulatedDrives drives_;
  QTemporaryDir source_;
};

// The three forms of the source; the second recorder is never touched.
TEST_F(ScribexTest, BurnsAFolderItsContentsOrAFileAsUdf201OnTheFirstRecorder) {
  const QString today = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
  const QString readme = Source("Data/readme.txt"), random = Source("Data/sub/random.bin");
  struct Case {
    QStringList arguments;
    QString label;
    std::map<QString, QString> files;
    const char* adding;
  };
  const Case cases[] = {
      {{Source("Data"), QStringLiteral("Backup")},
       QStringLiteral("Backup"),
       {{QStringLiteral("Data/readme.txt"), readme},
        {QStringLiteral("Data/sub/random.bin"), random}},
       "Adding folder: "},
      {{Source("Data/*")},
       today,
       {{QStringLiteral("readme.txt"), readme}, {QStringLiteral("sub/random.bin"), random}},
       "Adding folder: "},
      {{random, QString()},
       today,
       {{QStringLiteral("random.bin"), random}},
       "Adding file: random.bin"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    const QString first = drives_.Add(QStringLiteral("a%1").arg(n), QStringLiteral("dvd+r"));
    const QString second = drives_.Add(QStringLiteral("b%1").arg(n++), QStringLiteral("dvd+r"));
    const auto run = RunScribex(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.adding))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("\nProcess completed successfully!\n")));
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\n\nPress Enter to close the program.\n")));
    ExpectUdfDisc(first + QStringLiteral("/user.img"), c.label, c.files);
    EXPECT_EQ(QFileInfo(second + QStringLiteral("/user.img")).size(), 0) << "nothing recorded";
    // Each case gets recorders of its own: the next ones come first in name order.
    QDir(first).removeRecursively();
    QDir(second).removeRecursively();
  }
}

// Every road that burns nothing ends with the closing prompt and exit code 1.
TEST_F(ScribexTest, EveryFailureEndsWithThePromptAndExitCodeOne) {
  struct Case {
    const char* name;
    QString disc;
    QString faults;
    QStringList arguments;
    const char* says;
  };
  const Case cases[] = {
      {"no disc", QStringLiteral("none"), {}, {Source("Data")}, "There is no disc in the drive."},
      {"write error",
       QStringLiteral("dvd+r"),
       QStringLiteral("write_error = 300"),
       {Source("Data")},
       "\nProcess failed: "},
      {"missing path",
       QStringLiteral("dvd+r"),
       {},
       {Source("Nothing")},
       "The path does not exist."},
      // The disc is looked for first.
      {"missing path, no disc",
       QStringLiteral("none"),
       {},
       {Source("Nothing")},
       "There is no disc in the drive."},
      {"an unquoted folder/*",
       QStringLiteral("dvd+r"),
       {},
       {Source("Data/readme.txt"), Source("Data/sub"), Source("Data/zeros.bin")},
       "Error: too many arguments (3)."},
      {"no recorder", {}, {}, {Source("Data")}, "Unable to detect recorders (error 452)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolstest::SimulatedDrives drives;
    if (!c.disc.isEmpty()) drives.Add(QStringLiteral("a"), c.disc, c.faults);
    const auto run = RunScribex(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.says))) << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\n\nPress Enter to close the program.\n")));
    EXPECT_FALSE(run.output.contains(QStringLiteral("completed successfully")));
  }

  // The program alone, without the engine library beside it.
  QTemporaryDir alone;
  const QString program = alone.filePath(QStringLiteral("scribex"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SCRIBEX_PROGRAM), program));
  const auto run = RunScribex({Source("Data")}, {}, {}, program);
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("\nError: Unable to initialize SDK!\n\n")))
      << run.output.toStdString();
}

// Without arguments the path is asked for: a path dropped onto a terminal comes quoted and
// with a blank after it; no path at all (an empty line, or the end of input) burns nothing.
TEST_F(ScribexTest, AsksForThePathWithoutArguments) {
  const QString drive = drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  const auto typed = RunScribex({}, "'" + Source("Data").toUtf8() + "' \n");
  EXPECT_EQ(typed.exitCode, 0) << typed.output.toStdString();
  EXPECT_TRUE(typed.output.contains(
      QStringLiteral("\n\nUsage: scribex <file_or_folder_path> <disc_label>\n"
                     "Add * to copy folder contents to root directory (e.g. 'Photos/*')\n"
                     "\nPlease enter a file or directory path: ")))
      << typed.output.toStdString();
  ExpectUdfDisc(drive + QStringLiteral("/user.img"),
                QDate::currentDate().toString(QStringLiteral("ddMMyyyy")),
                {{QStringLiteral("Data/readme.txt"), Source("Data/readme.txt")}});

  // A lone "*" is the current folder's contents, on a blank disc in a recorder of its own.
  QDir(drive).removeRecursively();
  const QString next = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  QProcess lone;
  lone.setWorkingDirectory(Source("Data"));
  lone.start(QStringLiteral(SCRIBEX_PROGRAM), {QStringLiteral("*"), QStringLiteral("Here")});
  lone.closeWriteChannel();
  ASSERT_TRUE(lone.waitForFinished(-1));
  EXPECT_EQ(lone.exitCode(), 0) << lone.readAll().toStdString();
  ExpectUdfDisc(next + QStringLiteral("/user.img"), QStringLiteral("Here"),
                {{QStringLiteral("readme.txt"), Source("Data/readme.txt")},
                 {QStringLiteral("sub/random.bin"), Source("Data/sub/random.bin")}});

  for (const QByteArray& input : {QByteArray("\n"), QByteArray()}) {
    const auto none = RunScribex({}, input);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.output.endsWith(QStringLiteral("path: \nPress Enter to close the program.\n")))
        << none.output.toStdString();
  }
}

// A recorder whose writes, or whose closing of the track, take their time.
QString SlowDrive(toolstest::SimulatedDrives& drives, const QString& name, const char* speed) {
  const QString drive = drives.Add(name, QStringLiteral("dvd+r"));
  QFile ini(drive + QStringLiteral("/drive.ini"));
  EXPECT_TRUE(ini.open(QIODevice::Append));
  ini.write(QByteArray("[speed]\n") + speed + '\n');
  return drive;
}

// The lines that can end a burn; a run prints exactly one of them.
int Endings(const QString& output) {
  int endings = 0;
  for (const char* ending : {"\nProcess completed successfully!\n",
                             "\nProcess failed: ", "\nProcess interrupted by user.\n"}) {
    endings += static_cast<int>(output.count(QString::fromUtf8(ending)));
  }
  return endings;
}

// Esc, or an interrupt, stops the burn; the job's end is waited for before the prompt, and
// the engine's word on it is the one ending: a stop that comes while the track closes may
// come too late, and then the disc is finished and said to be.
TEST_F(ScribexTest, EscOrAnInterruptStopsTheBurnAndTheEngineSaysHowItEnded) {
  toolstest::WriteFile(Source("big.bin"), QByteArray(40 << 20, '\x5a'));
  const auto esc = [](QProcess& p) { p.write("\x1b"); };
  const auto interrupt = [](QProcess& p) { ::kill(static_cast<pid_t>(p.processId()), SIGINT); };
  struct Case {
    const char* name;
    std::function<void(QProcess&)> stop;
    const char* speed;
    QByteArray when;
  };
  const Case cases[] = {
      {"Esc while writing", esc, "write_delay_ms = 50", "Progress:"},
      {"interrupt while writing", interrupt, "write_delay_ms = 50", "Progress:"},
      {"Esc while the track closes", esc, "operation_ms = 1500", "Closing track"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString drive = SlowDrive(drives_, QStringLiteral("a%1").arg(n++), c.speed);
    const auto run =
        RunScribex({Source("big.bin")}, {}, c.stop, QStringLiteral(SCRIBEX_PROGRAM), c.when);
    EXPECT_EQ(Endings(run.output), 1) << run.output.toStdString();
    const bool completed =
        run.output.contains(QStringLiteral("\nProcess completed successfully!\n"));
    if (c.when == "Progress:") {
      EXPECT_TRUE(run.output.contains(QStringLiteral("\nProcess interrupted by user.\n")))
          << run.output.toStdString();
    }
    EXPECT_EQ(run.exitCode, completed ? 0 : 1) << run.output.toStdString();
    if (completed) {
      ExpectUdfDisc(drive + QStringLiteral("/user.img"),
                    QDate::currentDate().toString(QStringLiteral("ddMMyyyy")),
                    {{QStringLiteral("big.bin"), Source("big.bin")}});
    }
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\n\nPress Enter to close the program.\n")));
    QDir(drive).removeRecursively();
  }
}

// Output into a program that ends early (a pipe into head) neither ends the burn half-way nor
// leaves the drive to a dead program: the burn finishes, and the run, which could not tell it,
// answers 1 without waiting for Enter.
TEST_F(ScribexTest, OutputThatClosesDuringTheBurnLetsItFinish) {
  toolstest::WriteFile(Source("four.bin"), RandomBytes(4 << 20));
  const QString drive = SlowDrive(drives_, QStringLiteral("a"), "write_delay_ms = 20");
  QProcess shell;
  // The reader stops at the first progress line's "%"; the exit code is the burner's.
  shell.start(QStringLiteral("bash"),
              {QStringLiteral("-c"),
               QStringLiteral("\"$0\" \"$1\" | { IFS= read -r -d % _; }; exit ${PIPESTATUS[0]}"),
               QStringLiteral(SCRIBEX_PROGRAM), Source("four.bin")});
  shell.closeWriteChannel();
  ASSERT_TRUE(shell.waitForFinished(-1));
  EXPECT_EQ(shell.exitCode(), 1) << shell.readAllStandardError().toStdString();
  ExpectUdfDisc(drive + QStringLiteral("/user.img"),
                QDate::currentDate().toString(QStringLiteral("ddMMyyyy")),
                {{QStringLiteral("four.bin"), Source("four.bin")}});
}

// An interrupt at the closing prompt ends the program as the user's interruption, not by the
// signal.
TEST_F(ScribexTest, AnInterruptAtTheClosingPromptEndsTheRunWithExitCodeOne) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  const auto run = RunScribex(
      {Source("Data")}, {},
      [](QProcess& p) {
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        // Its input stays open, so that only the interrupt can end the prompt.
        p.waitForFinished(-1);
      },
      QStringLiteral(SCRIBEX_PROGRAM), "Press Enter to close the program.");
  EXPECT_TRUE(run.output.contains(QStringLiteral("\nProcess completed successfully!\n")))
      << run.output.toStdString();
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
}

}  // namespace
