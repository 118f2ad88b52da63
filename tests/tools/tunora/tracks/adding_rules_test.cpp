// What the adding window makes of a named file: which files it takes, the row of an added one
// and the log line of a refused one.
#include "tunora/adding_rules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tunora {
namespace {

TEST(AddingRules, OnlyRegularFilesWithAnAudioExtension) {
  QTemporaryDir dir;
  for (const char* name : {"a.wav", "b.Mp3", "c.WAVE", "d.txt", "e.m3u", "noext"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QDir(dir.path()).mkdir(QStringLiteral("folder.flac"));
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"a.wav", true},  {"b.Mp3", true},  {"c.WAVE", true},       {"d.txt", false},
      {"e.m3u", false}, {"noext", false}, {"folder.flac", false}, {"missing.ogg", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsAudioFile(dir.filePath(QString::fromLatin1(c.name))), c.taken) << c.name;
  }
}

TEST(AddingRules, RowOfAnAddedFile) {
  TrackProbe probe;
  probe.outcome = TrackProbe::Outcome::kAdded;
  probe.seconds = 205;
  const QString path = QStringLiteral("/music/live.set.mp3");
  const AddingOptions named{2, true};
  Track track = TrackOf(path, probe, named);
  EXPECT_EQ(track.name, QStringLiteral("live.set.mp3"));
  EXPECT_EQ(track.sourcePath, path);
  EXPECT_EQ(track.burnPath, path);
  EXPECT_EQ(track.LengthText(), QStringLiteral("03:25"));
  EXPECT_EQ(track.title, QStringLiteral("live.set"));  // no tags: the name without ".mp3"
  EXPECT_EQ(track.pause, 2);
  EXPECT_EQ(TrackOf(path, probe, AddingOptions{}).title, QString());
  probe.tags.title = QStringLiteral("  ");
  probe.tags.performer = QStringLiteral("Band");
  track = TrackOf(path, probe, named);
  EXPECT_EQ(track.performer, QStringLiteral("Band"));  // a tag given: no name for a title
  EXPECT_EQ(track.title, QStringLiteral("  "));
  EXPECT_EQ(RefusalLine(12, QStringLiteral("Cannot add track"), path),
            QStringLiteral("(Error 12) Cannot add track /music/live.set.mp3"));
}

}  // namespace
}  // namespace tunora
