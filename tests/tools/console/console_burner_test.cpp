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
      {"missing path, no disc",
       QStringLiteral("none"),
       {},
       {Source("Nothing")},
       "The path does not exist."},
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

// Esc, or an interrupt, stops the burn; the job's end is waited for before the prompt.
TEST_F(ScribexTest, EscOrAnInterruptStopsTheBurnAndWaitsForItsEnd) {
  toolstest::WriteFile(Source("big.bin"), QByteArray(40 << 20, '\x5a'));
  const std::pair<const char*, std::function<void(QProcess&)>> stops[] = {
      {"Esc", [](QProcess& p) { p.write("\x1b"); }},
      {"interrupt", [](QProcess& p) { ::kill(static_cast<pid_t>(p.processId()), SIGINT); }},
  };
  int n = 0;
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    const QString drive =
        drives_.Add(QStringLiteral("a%1").arg(n++), QStringLiteral("dvd+r"), QString());
    QFile ini(drive + QStringLiteral("/drive.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[speed]\nwrite_delay_ms = 50\n");
    ini.close();
    const auto run = RunScribex({Source("big.bin")}, {}, stop);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    const auto interrupted = run.output.indexOf(QStringLiteral("\nProcess interrupted by user.\n"));
    const auto ended = run.output.indexOf(QStringLiteral("\nProcess failed: "));
    EXPECT_GE(interrupted, 0) << run.output.toStdString();
    EXPECT_GT(ended, interrupted) << run.output.toStdString();
    EXPECT_TRUE(run.output.endsWith(QStringLiteral("\n\nPress Enter to close the program.\n")));
    QDir(drive).removeRecursively();
  }
}

}  // namespace
