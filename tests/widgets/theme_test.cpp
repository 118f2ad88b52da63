// Which theme a program takes: the "Theme" of the shared settings, read as the tools read the
// file, names a style sheet beside the programs.
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>

namespace {

// Makes the parent folder first, so a test can name "themes/Dark.qss" in a fresh folder. A failed
// ASSERT_TRUE leaves only this helper: the test is marked failed but its caller runs on.
void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(ThemeNameIn, TheSharedSectionsThemeInAnyCase) {
  // Pairs of file text and expected name. The second shows that only outer blanks go: "  THEME =
  // My Style " gives "My Style". Of two Theme lines the first wins.
  const std::pair<const char*, const char*> files[] = {
      {"[Quillmere]\nTheme=Dark\n", "Dark"},
      {"[quillmere]\r\n  THEME =  My Style \r\n", "My Style"},
      {"[Imprina]\nTheme=Light\n[Quillmere]\nLanguage=English\n", ""},
      {"[Quillmere]\n;Theme=Dark\n", ""},
      {"Theme=Dark\n", ""},
      {"[Quillmere]\nTheme=Dark\nTheme=Light\n", "Dark"},
      {"", ""},
  };
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  for (const auto& [text, name] : files) {
    // Each round truncates and refills the same path, so an answer remembered by path would fail
    // here.
    Write(path, text);
    EXPECT_EQ(widgets::ThemeNameIn(path), QString::fromUtf8(name)) << text;
  }
  EXPECT_EQ(widgets::ThemeNameIn(folder.filePath(QStringLiteral("missing.ini"))), QString());
}

TEST(ThemeFileIn, APlainNameOfASheetThere) {
  QTemporaryDir program;
  Write(program.filePath(QStringLiteral("themes/Dark.qss")), "/* palette: dark */");
  EXPECT_EQ(widgets::ThemeFileIn(program.path(), QStringLiteral("Dark")),
            QFileInfo(program.filePath(QStringLiteral("themes/Dark.qss"))).absoluteFilePath());
  // "../themes/Dark" would lead back to the existing sheet if it were simply joined to the folder,
  // so its empty result shows that the name itself is refused.
  for (const char* name : {"Missing", "../themes/Dark", ".hidden", "", "sub/Dark"}) {
    EXPECT_EQ(widgets::ThemeFileIn(program.path(), QString::fromUtf8(name)), QString()) << name;
  }
}

// The settings lie where the tools keep them.
TEST(SharedSettingsFile, BelowAppDataWhenItIsSet) {
  // The environment belongs to the whole process, so the old value is put back; EXPECT_EQ lets
  // that happen even after a mismatch.
  const QByteArray old = qgetenv("APPDATA");
  qputenv("APPDATA", "/somewhere");
  EXPECT_EQ(widgets::SharedSettingsFile(),
            QStringLiteral("/somewhere/Quillmere/Quillmere/quillmere.ini"));
  if (old.isEmpty())
    qunsetenv("APPDATA");
  else
    qputenv("APPDATA", old);
}

}  // namespace
