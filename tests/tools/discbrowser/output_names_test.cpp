// The names of what the reading tools write: one component made of any outside text, inside
// the chosen folder, and numbered apart from what is there.
#include "discbrowser/output_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace discbrowser {
namespace {

TEST(OutputNames, AnyTextBecomesOneComponent) {
  const struct {
    QString name, safe;
  } cases[] = {
      {QStringLiteral("AC/DC"), QStringLiteral("AC_DC")},
      {QStringLiteral("../x"), QStringLiteral("_._x")},
      {QStringLiteral(".."), QStringLiteral("_")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QString(), QStringLiteral("_")},
      {QStringLiteral(".hidden"), QStringLiteral("_hidden")},
      {QStringLiteral("a\\b"), QStringLiteral("a_b")},
      {QStringLiteral("two\nlines\r"), QStringLiteral("two_lines_")},
      {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
      {QStringLiteral("a\"b"), QStringLiteral("a\"b")},
      {QStringLiteral("Track 05.flac"), QStringLiteral("Track 05.flac")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeComponent(c.name), c.safe) << c.name.toStdString();
  const QString folder = QStringLiteral("/out");
  EXPECT_EQ(OutputPath(folder, QStringLiteral("../../etc/passwd")),
            QStringLiteral("/out/_._.._etc_passwd"));
}

TEST(OutputNames, ALongNameIsCutAtACharacterAndKeepsItsExtension) {
  const QString stem = QString(200, QChar(0x00E9));  // 400 bytes of UTF-8
  const QString safe = SafeComponent(stem + QStringLiteral(".flac"));
  EXPECT_LE(safe.toUtf8().size(), kMaxNameBytes);
  EXPECT_TRUE(safe.endsWith(QStringLiteral(".flac")));
  EXPECT_EQ(safe, QString(125, QChar(0x00E9)) + QStringLiteral(".flac"));
  // Four-byte characters are never split.
  const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100);
  EXPECT_EQ(SafeComponent(faces).toUtf8().size(), 252);
  // A high surrogate that no low one follows is a character alone, and the pair after it stays
  // whole: the cut name is within the bound as the host is given it.
  QString odd;
  for (int i = 0; i < 100; ++i) {
    for (const char16_t unit : {0xD83D, 0xD83D, 0xDE00}) odd += QChar(unit);
  }
  EXPECT_LE(SafeComponent(odd).toUtf8().size(), kMaxNameBytes);
}

TEST(OutputNames, TakenNamesAreNumbered) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("song.wav"));
  EXPECT_EQ(UniqueFileName(path), path);
  for (const char* name : {"song.wav", "song(1).wav"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(UniqueFileName(path), dir.filePath(QStringLiteral("song(2).wav")));
  // A dangling link takes its name as well.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")),
                          dir.filePath(QStringLiteral("song(2).wav"))));
  EXPECT_EQ(UniqueFileName(path), dir.filePath(QStringLiteral("song(3).wav")));
  EXPECT_EQ(UniqueFileName(dir.filePath(QStringLiteral("noext"))),
            dir.filePath(QStringLiteral("noext")));
  // With every numbered name taken there is no name: never the taken path itself.
  EXPECT_EQ(UniqueFileName(path, 3), dir.filePath(QStringLiteral("song(3).wav")));
  EXPECT_TRUE(UniqueFileName(path, 2).isEmpty());
}

}  // namespace
}  // namespace discbrowser
