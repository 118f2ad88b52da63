// The adding window's probe over the real engine and audio module: files of every kind the
// tool takes, made by ffmpeg with artist and title tags, give their play time as ffprobe
// measures it, cut to the second, and their tags as performer and title.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "framework/sdk/yarrowkin_sdk.h"
#include "tunora/adding_window.h"

namespace tunora {
namespace {

using framework::sdk::TProjectType;
using framework::sdk::TYarrowkinSDK;

QString Output(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  if (exitCode != nullptr) *exitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A raw AC-3 stream has no tags of its own: like such files in the wild, it gets an ID3v2 tag in
// front, here the one ffmpeg writes ahead of an MP3 of the same texts.
bool PutId3InFront(const QString& path, const QStringList& metadata, const QString& scratch) {
  int made = -1;
  Output(QStringLiteral("ffmpeg"),
         QStringList{"-v", "error", "-f", "lavfi", "-i", "anullsrc=duration=0.1", "-c:a",
                     "libmp3lame", "-id3v2_version", "3"} +
             metadata + QStringList{scratch},
         &made);
  const QByteArray mp3 = Read(scratch);
  if (made != 0 || !mp3.startsWith("ID3") || mp3.size() < 10) return false;
  const auto byte = [&](int i) { return static_cast<int>(static_cast<uint8_t>(mp3[i])); };
  const int tagSize = 10 + ((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9));
  const QByteArray stream = Read(path);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(mp3.left(tagSize) + stream) > 0;
}

TEST(EngineProbe, PlayTimeAndTagsOfEveryAudioKind) {
  QTemporaryDir dir;
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.Active()) << sdk.LastError();
  sdk.SetProjectType(TProjectType::ptAudio);
  struct Case {
    const char* name;
    const char* codec;
    double seconds;
  };
  const Case cases[] = {
      {"a.wav", "pcm_s16le", 3.6}, {"b.flac", "flac", 2.3}, {"c.mp3", "libmp3lame", 4.2},
      {"d.ogg", "libvorbis", 1.9}, {"e.M4A", "aac", 2.7},   {"f.wma", "wmav2", 3.1},
      {"g.ac3", "ac3", 2.5},       {"h.aac", "aac", 3.3},
  };
  QStringList paths;
  std::vector<int> seconds;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    const QString title = QStringLiteral("Title of %1 — ü").arg(QString::fromLatin1(c.name));
    const QStringList metadata = {"-metadata", "artist=The Band", "-metadata", "title=" + title};
    const bool adts = path.endsWith(QLatin1String(".aac"));
    int made = -1;
    Output(QStringLiteral("ffmpeg"),
           QStringList{
               "-v", "error", "-f", "lavfi", "-i",
               QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(c.seconds),
               "-ac", "2", "-c:a", QString::fromLatin1(c.codec)} +
               metadata + (adts ? QStringList{"-write_id3v2", "1"} : QStringList{}) +
               QStringList{path},
           &made);
    ASSERT_EQ(made, 0) << c.name;
    if (path.endsWith(QLatin1String(".ac3"))) {
      ASSERT_TRUE(PutId3InFront(path, metadata, dir.filePath(QStringLiteral("tags.mp3"))));
    }
    const double measured =
        Output(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                           "default=noprint_wrappers=1:nokey=1", path})
            .toDouble();
    paths << path;
    seconds.push_back(static_cast<int>(std::floor(measured)));
  }
  // A file with an audio name that holds no audio is refused; a missing one is passed over.
  const QString fake = dir.filePath(QStringLiteral("fake.mp3"));
  QFile file(fake);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not audio at all");
  file.close();
  paths << fake << dir.filePath(QStringLiteral("missing.wav"));

  // Through the adding window, whose worker makes the engine calls.
  TrackList list;
  AddingWindow adding(
      list, paths, [&sdk](const QString& path) { return ProbeWithEngine(sdk, path); },
      AddingOptions{2, false});
  adding.show();
  while (adding.Running() || adding.LogLines().isEmpty()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  ASSERT_EQ(list.Count(), static_cast<int>(std::size(cases)));
  for (int row = 0; row < list.Count(); ++row) {
    const Track& track = list.At(row);
    EXPECT_EQ(track.sourcePath, paths[row]);
    EXPECT_EQ(track.seconds, seconds[static_cast<size_t>(row)]) << track.name.toStdString();
    EXPECT_EQ(track.performer, QStringLiteral("The Band")) << track.name.toStdString();
    EXPECT_EQ(track.title, QStringLiteral("Title of %1 — ü").arg(track.name))
        << track.name.toStdString();
    EXPECT_EQ(track.pause, 2);
  }
  ASSERT_EQ(adding.LogLines().size(), 1);
  EXPECT_TRUE(adding.LogLines().front().endsWith(QStringLiteral(" Cannot add track ") + fake));
  EXPECT_EQ(adding.Handled(), 9);
  // The project was only a test bench: nothing is left in it.
  sdk.SetDiskSession(0);
  ASSERT_TRUE(sdk.LoadDirectory(QStringLiteral("\\"))) << sdk.LastError();
  EXPECT_EQ(sdk.DirectoryCount(), 0);
}

TEST(EngineProbe, WithoutTheEngineEveryFileIsRefused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.wav"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  TYarrowkinSDK inactive;
  const TrackProbe probe = ProbeWithEngine(inactive, path);
  EXPECT_EQ(probe.outcome, TrackProbe::Outcome::kRefused);
  EXPECT_EQ(probe.error, framework::sdk::kSdkNotInitialized);
}

}  // namespace
}  // namespace tunora
