// The shared settings file: keys that ignore case, values kept as written, and saves of tools
// that run side by side merged rather than lost.
#include "framework/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "tools_test_support.h"

namespace framework {
namespace {

// A path that cannot be opened yields an empty array, so a missing file shows up as failed content
// checks in the caller.
QByteArray Read(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

TEST(SettingsTest, KeysIgnoreCaseAndValuesStayVerbatim) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  // The text is full of things an ini reader may reinterpret: CRLF ends, spaces round an equals
  // sign, quotes, a comma, a percent sign, a backslash and a semicolon after the value has begun.
  toolstest::WriteFile(path,
                       "; kept as it is\r\n[Quillmere]\r\nTheme = Dark Blue\r\nSleep=0\r\n"
                       "Path=\"C:\\a, b\" %1 \\n ;x\r\n");
  Settings settings(path);
  EXPECT_EQ(settings.Text(QStringLiteral("quillmere"), QStringLiteral("THEME")),
            QStringLiteral("Dark Blue"));
  // The default passed in is the opposite of the stored 0, so false can come from the file alone;
  // the next check shows the default returned for a missing key.
  EXPECT_FALSE(settings.Boolean(QStringLiteral("Quillmere"), QStringLiteral("sleep"), true));
  EXPECT_TRUE(settings.Boolean(QStringLiteral("Quillmere"), QStringLiteral("Missing"), true));
  // "Dark Blue" is no number, so the caller's default 7 comes back instead of 0.
  EXPECT_EQ(settings.Integer(QStringLiteral("Quillmere"), QStringLiteral("Theme"), 7), 7);
  EXPECT_EQ(settings.Text(QStringLiteral("Quillmere"), QStringLiteral("Path")),
            QStringLiteral("\"C:\\a, b\" %1 \\n ;x"));

  // Section and key are both spelled unlike the file, so this has to replace the existing entry
  // and not add a second one.
  settings.SetText(QStringLiteral("QUILLMERE"), QStringLiteral("theme"), QStringLiteral("Light"));
  settings.SetBoolean(QStringLiteral("DataCD"), QStringLiteral("Maximized"), true);
  // 1 << 33 is 8589934592, too large for 32 bits, which is why it is read back through Integer64.
  settings.SetInteger(QStringLiteral("Quillmere"), QStringLiteral("Cache"), int64_t{1} << 33);
  ASSERT_TRUE(settings.Save());
  const QByteArray written = Read(path);
  // The key keeps the spelling the file had; the other values are written back untouched.
  EXPECT_TRUE(written.contains("Theme=Light\n")) << written.constData();
  // The line was read with CRLF but is written with a bare line feed, directly after the value's
  // last character.
  EXPECT_TRUE(written.contains("Path=\"C:\\a, b\" %1 \\n ;x\n"));
  EXPECT_TRUE(written.contains("; kept as it is\n"));
  EXPECT_TRUE(written.contains("[DataCD]\nMaximized=1\n"));

  // A new object has to take its values from disk, so this checks the saved file and not what the
  // first object still holds.
  Settings again(path);
  EXPECT_EQ(again.Integer64(QStringLiteral("quillmere"), QStringLiteral("cache"), 0),
            int64_t{1} << 33);
  EXPECT_EQ(again.Find(QStringLiteral("Quillmere"), QStringLiteral("Absent")), std::nullopt);
}

TEST(SettingsTest, SaveMergesWhatOthersSavedMeanwhile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  // Both objects exist before either one saves, so the later save must not write back a view of
  // the file without the launcher's keys.
  Settings launcher(path);
  Settings tool(path);
  launcher.SetText(QStringLiteral("Quillmere"), QStringLiteral("Theme"), QStringLiteral("Dark"));
  launcher.SetText(QStringLiteral("Quillmere"), QStringLiteral("Old"), QStringLiteral("x"));
  ASSERT_TRUE(launcher.Save());
  tool.SetInteger(QStringLiteral("DataCD"), QStringLiteral("Width"), 800);
  // The key got into the file through the launcher's save, so the removal must act on the file's
  // state at the time of the tool's save, again whatever the case.
  tool.Remove(QStringLiteral("quillmere"), QStringLiteral("old"));
  ASSERT_TRUE(tool.Save());

  Settings reader(path);
  EXPECT_EQ(reader.Text(QStringLiteral("Quillmere"), QStringLiteral("Theme")),
            QStringLiteral("Dark"));
  EXPECT_EQ(reader.Integer(QStringLiteral("DataCD"), QStringLiteral("Width"), 0), 800);
  EXPECT_EQ(reader.Find(QStringLiteral("Quillmere"), QStringLiteral("Old")), std::nullopt);
  // The tool sees what the launcher saved once it has saved itself.
  EXPECT_EQ(tool.Text(QStringLiteral("Quillmere"), QStringLiteral("Theme")),
            QStringLiteral("Dark"));
}

// What a save writes of a file reads back as the same document, however odd the file: keys
// below a "[]" stay out of the section before it, and stray carriage returns at a line's end
// are line ends.
TEST(SettingsTest, ASavedFileReadsBackAsItWas) {
  // The inputs cover empty and blank section names, doubled carriage returns, a byte order mark, a
  // byte that is not valid UTF-8, a key before the first section, a section without keys, a
  // bracket inside a section name and an equals sign inside a value.
  for (const QByteArray& file :
       {QByteArray("[Quillmere]\nTheme=A\n[]\nloose=2\n[ ]\n"),
        QByteArray("; note\r\r\n[Quillmere]\r\r\nTheme=A\r\n"),
        QByteArray("\xEF\xBB\xBFkey=caf\xE9\n[DataCD]\n\n[x]y]\na=b=c\n")}) {
    const Settings::Document document = Settings::Parse(file);
    // Parsed documents are compared, not bytes, so Format may normalise line ends as long as the
    // meaning stays.
    EXPECT_EQ(Settings::Parse(Settings::Format(document)), document) << file.constData();
  }

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteFile(path, "[Quillmere]\nTheme=A\n[]\nloose=2\n");
  Settings tool(path);
  tool.SetText(QStringLiteral("Quillmere"), QStringLiteral("Theme"), QStringLiteral("B"));
  ASSERT_TRUE(tool.Save());
  Settings reader(path);
  // Keys below "[]" are found under the empty section name, and changing Theme must not move them
  // into Quillmere.
  EXPECT_EQ(reader.Find(QString(), QStringLiteral("loose")), QStringLiteral("2"));
  EXPECT_EQ(reader.Find(QStringLiteral("Quillmere"), QStringLiteral("loose")), std::nullopt);
  EXPECT_EQ(reader.Text(QStringLiteral("Quillmere"), QStringLiteral("Theme")), QStringLiteral("B"));
}

// Two processes saving one key after another, each as often as it can: the lock and the
// merge keep every key of both.
TEST(SettingsTest, TwoProcessesSavingTogetherLoseNothing) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  constexpr int kKeys = 25;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      // Made after the fork, so each process has its own object and the two meet only in the file.
      Settings settings(path);
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        settings.SetInteger(QStringLiteral("Tool%1").arg(child), QStringLiteral("Key%1").arg(k), k);
        // Save stands first in the condition so that it still runs after an earlier failure.
        ok = settings.Save() && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    // Both children must have ended before the file is read, or keys still to be written would
    // count as lost.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Settings reader(path);
  for (int child = 0; child < 2; ++child) {
    for (int k = 0; k < kKeys; ++k) {
      // Stored values run from 0 to 24, so the default -1 marks a lost key, even for k = 0. All 2
      // * 25 = 50 keys must be there.
      EXPECT_EQ(
          reader.Integer(QStringLiteral("tool%1").arg(child), QStringLiteral("key%1").arg(k), -1),
          k);
    }
  }
}

TEST(SettingsTest, EachProcessHasItsOwnTemporaryFolder) {
  QTemporaryDir root;
  QString first, closed;
  {
    ProcessTempFolder one(root.path());
    ProcessTempFolder other(root.path());
    ASSERT_FALSE(one.Path().isEmpty());
    EXPECT_NE(one.Path(), other.Path());
    first = one.Path();
    // The file name is appended directly, so Path() has to end with a separator.
    toolstest::WriteFile(other.Path() + QStringLiteral("kept.tmp"), "x");
    {
      ProcessTempFolder closing(root.path());
      toolstest::WriteFile(closing.Path() + QStringLiteral("gone.tmp"), "x");
      // The byte 0xFF is not valid UTF-8, so the name is built from raw bytes and not from a
      // QString. Removing the folder has to cope with such an entry too.
      std::ofstream(QFile::encodeName(closing.Path()).toStdString() + "sub\xff") << "x";
      closed = closing.Path();
    }
    // The inner object's end removes its own folder with its contents, while a neighbour still in
    // use under the same root keeps its files.
    EXPECT_TRUE(QFile::exists(other.Path() + QStringLiteral("kept.tmp")));
    EXPECT_FALSE(QDir(closed).exists());
  }
  EXPECT_FALSE(QDir(first).exists());
}

TEST(SettingsTest, FolderFollowsAppDataElseTheConfigurationFolder) {
  const QByteArray saved = qgetenv("APPDATA");
  qputenv("APPDATA", "/somewhere");
  EXPECT_EQ(SettingsPaths::File(), QStringLiteral("/somewhere/Quillmere/Quillmere/quillmere.ini"));
  qunsetenv("APPDATA");
  EXPECT_TRUE(SettingsPaths::Folder().endsWith(QStringLiteral("/Quillmere/Quillmere")));
  EXPECT_FALSE(SettingsPaths::Folder().startsWith(QStringLiteral("/somewhere")));
  // A null value means the variable was not set before, and then the unset above already restores
  // the environment for later tests.
  if (!saved.isNull()) qputenv("APPDATA", saved);
}

}  // namespace
}  // namespace framework
