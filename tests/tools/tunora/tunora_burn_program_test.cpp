// "tunora LIST.m3u E -B -X" as a script runs it, onto a blank CD-R in the second simulated
// recorder; the disc read back by the copy-to-image tool into BIN/CUE: cd-info lists its tracks
// with the pauses between them, and after bchunk each lossless track holds its source's
// samples.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "audio_disc_checks.h"
#include "program_run.h"
#include "tools_test_support.h"

namespace {

using tunoratest::MakeAudio;
using tunoratest::Printed;

TEST(TunoraBurnProgramTest, APlaylistBurnsOntoTheNamedRecorderAndReadsBackSampleForSample) {
  QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
  QDir().mkpath(path("music/more"));
  MakeAudio(path("music/one.wav"), QStringLiteral("sine=frequency=440:duration=5"),
            {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"),
             QStringLiteral("2"), QStringLiteral("-metadata"), QStringLiteral("title=One")});
  // Not a whole number of sectors.
  MakeAudio(path("music/more/two.flac"), QStringLiteral("sine=frequency=660:duration=4.5"),
            {QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"),
             QStringLiteral("2"), QStringLiteral("-sample_fmt"), QStringLiteral("s16")});
  MakeAudio(path("music/three.mp3"), QStringLiteral("sine=frequency=880:duration=5"),
            {QStringLiteral("-ar"), QStringLiteral("44100")});
  toolstest::WriteFile(path("music/LIST.m3u"),
                       "#EXTM3U\r\n#EXTINF:5,Some One - One\r\none.wav\r\n"
                       "#EXTINF:4,Two\r\nmore/two.flac\r\n#EXTINF:5,Three\r\n./three.mp3\r\n");
  // D: holds no disc; E: a blank CD-R. The tray stays closed for the read-back, and each
  // track has a pause of 2 seconds before it.
  toolstest::WriteFile(path("drives/d1/drive.ini"), "[disc]\ntype = none\n");
  toolstest::WriteFile(path("drives/d2/drive.ini"), "[disc]\ntype = cd-r\n");
  toolstest::WriteFile(path("appdata/Quillmere/Quillmere/quillmere.ini"),
                       "[Quillmere]\nEject=0\nPause=2\nSaveLog=0\n");

  const toolstest::ProgramRun burn = toolstest::RunProgram(
      QStringLiteral("tunora"),
      {path("music/LIST.m3u"), QStringLiteral("E"), QStringLiteral("-B"), QStringLiteral("-X")},
      dir.path(), 240000);
  ASSERT_EQ(burn.code, 0) << burn.err.toStdString();
  QDir().mkpath(path("copy"));
  const toolstest::ProgramRun copy = toolstest::RunProgram(
      QStringLiteral("snapora"), {QStringLiteral("E"), path("copy/disc.bin"), QStringLiteral("-X")},
      dir.path(), 240000);
  ASSERT_EQ(copy.code, 0) << copy.err.toStdString();

  const QString cue = path("copy/disc.cue");
  const QString info = QString::fromUtf8(Printed(
      QStringLiteral("cd-info"), {QStringLiteral("--no-device-info"), QStringLiteral("--no-cddb"),
                                  QStringLiteral("--cue-file"), cue}));
  // "  2: 00:09:00  000525 audio ..." : the track's number, start and address.
  std::map<int, int> starts;
  const QRegularExpression line(QStringLiteral("^\\s*(\\d+): \\d\\d:\\d\\d:\\d\\d\\s+(\\d+) audio"),
                                QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(info); it.hasNext();) {
    const auto match = it.next();
    starts[match.captured(1).toInt()] = match.captured(2).toInt();
  }
  // 5 s is 375 sectors, 4.5 s is 337.5 and takes 338; each pause is 150.
  const std::map<int, int> expected{{1, 0}, {2, 375 + 150}, {3, 375 + 150 + 338 + 150}};
  EXPECT_EQ(starts, expected) << info.toStdString();

  Printed(QStringLiteral("bchunk"),
          {QStringLiteral("-w"), path("copy/disc.bin"), cue, QStringLiteral("track")},
          path("copy"));
  tunoratest::ExpectTrackHolds(path("copy/track01.wav"), path("music/one.wav"));
  tunoratest::ExpectTrackHolds(path("copy/track02.wav"), path("music/more/two.flac"));
}

// An unattended run without "-B" burns nothing and says so, and a window without a screen keeps
// the user's place and size of the window as they were.
TEST(TunoraBurnProgramTest, WithoutBurnNothingIsBurnedAndTheWindowsPlaceIsKept) {
  QTemporaryDir dir;
  const auto path = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
  toolstest::WriteFile(path("drives/d1/drive.ini"), "[disc]\ntype = cd-r\n");
  const QString ini = path("appdata/Quillmere/Quillmere/quillmere.ini");
  toolstest::WriteFile(ini, "[Tunora]\nLeft=100\nTop=100\nWidth=1200\nHeight=800\n");
  toolstest::WriteFile(path("empty.m3u"), "#EXTM3U\r\n");
  const toolstest::ProgramRun run = toolstest::RunProgram(
      QStringLiteral("tunora"), {path("empty.m3u"), QString(), QString(), QStringLiteral("-X")},
      dir.path(), 120000);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Nothing was burned"))) << run.err.toStdString();
  const QString kept = QString::fromUtf8(tunoratest::ReadFile(ini));
  for (const char* key : {"Left=100", "Top=100", "Width=1200", "Height=800"}) {
    EXPECT_TRUE(kept.contains(QString::fromUtf8(key))) << key << "\n" << kept.toStdString();
  }
}

}  // namespace
