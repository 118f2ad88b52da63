// The sheet of tracks saved one to a file: in the disc's order whatever order they were saved
// in, each FILE with its track's number and texts, values quoted as cue readers read them.
#include "playlist/cue_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "playlist/cue_sheet.h"

namespace playlist {
namespace {

TEST(CueWriterTest, TrackFilesStandInTheDiscsOrder) {
  const QStringList sheet = TrackFilesCueSheet(
      QStringLiteral("Album"), QStringLiteral("Band"),
      {{3, QStringLiteral("c.flac"), QStringLiteral("FLAC"), QStringLiteral("a\"b"), {}},
       {1, QStringLiteral("a.flac"), QStringLiteral("FLAC"), QStringLiteral("one\ntwo"),
        QStringLiteral("P")}});
  const QStringList expected = {
      QStringLiteral("TITLE \"Album\""),      QStringLiteral("PERFORMER \"Band\""),
      QStringLiteral("FILE \"a.flac\" FLAC"), QStringLiteral("  TRACK 01 AUDIO"),
      QStringLiteral("   TITLE \"one two\""), QStringLiteral("   PERFORMER \"P\""),
      QStringLiteral("   INDEX 01 00:00:00"), QStringLiteral("FILE \"c.flac\" FLAC"),
      QStringLiteral("  TRACK 03 AUDIO"),     QStringLiteral("   TITLE \"a''b\""),
      QStringLiteral("   INDEX 01 00:00:00")};
  EXPECT_EQ(sheet, expected);

  // Our reader takes the sheet back as written, the files beside it.
  QTemporaryDir dir;
  for (const char* name : {"a.flac", "c.flac"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString error;
  const QString path = dir.filePath(QStringLiteral("disc.cue"));
  ASSERT_TRUE(WriteCueFile(path, sheet, error)) << error.toStdString();
  const CueReadResult read = ReadCueSheet(path);
  ASSERT_EQ(read.sheet.files.size(), 2u);
  EXPECT_EQ(read.sheet.files[0].tracks.at(0).number, 1);
  EXPECT_EQ(read.sheet.files[1].tracks.at(0).number, 3);
  EXPECT_EQ(read.sheet.files[1].tracks.at(0).texts.title, QStringLiteral("a''b"));
}

// Cue readers know no escape: a FILE line names its file as it is, and a name that holds a
// double quote or a control character cannot be named at all.
TEST(CueWriterTest, FileLinesNameTheFileAsItIs) {
  const struct {
    const char* name;
    bool nameable;
  } cases[] = {{"a.wav", true},     {"it's ''x''.wav", true}, {"a\"b.wav", false},
               {"a\nb.wav", false}, {"a\tb.wav", false},      {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CueCanNameFile(QString::fromUtf8(c.name)), c.nameable) << c.name;
  }
  QTemporaryDir dir;
  const QString name = QStringLiteral("it's ''x'' \u00e9.wav");
  QFile file(dir.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QStringList sheet = TrackFilesCueSheet({}, {}, {{1, name, QStringLiteral("WAVE"), {}, {}}});
  EXPECT_EQ(sheet.first(), QStringLiteral("FILE \"") + name + QStringLiteral("\" WAVE"));
  QString error;
  const QString path = dir.filePath(QStringLiteral("disc.cue"));
  ASSERT_TRUE(WriteCueFile(path, sheet, error)) << error.toStdString();
  const CueReadResult read = ReadCueSheet(path);
  ASSERT_EQ(read.sheet.files.size(), 1u);
  EXPECT_EQ(read.sheet.files[0].path, dir.filePath(name));
}

}  // namespace
}  // namespace playlist
