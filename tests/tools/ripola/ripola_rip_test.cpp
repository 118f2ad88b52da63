// Rips of an audio CD burned onto a simulated CD-R through the engine's audio project, with
// titles that are no file names, in the second of two drives: each format as other readers see
// it, the disc as BIN/CUE, the names inside the chosen folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "audio_disc_checks.h"
#include "disc_tracks.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "grab_run.h"
#include "playlist/cue_sheet.h"
#include "rip_discs.h"
#include "tools_test_support.h"

namespace ripola {
namespace {

using framework::sdk::TExtendedMediumType;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using ripolatest::Discs;
using ripolatest::kTitles;
using toolstest::RunUntil;
using tunoratest::CdSamples;
using tunoratest::MakeAudio;
using tunoratest::Printed;
using tunoratest::ReadFile;

class RipTest : public ::testing::Test {
 protected:
  RipTest() {
    Discs();
    sdk_->SetTempPath(tmp_.path());
    sdk_->SetActive(true);
    EXPECT_TRUE(sdk_->Active() && sdk_->GetDevices()) << sdk_->LastError();
  }

  static QString Wave(int i) { return Discs().Wave(i); }

  // The drive chosen as the window chooses it.
  DiscTracks Choose(int slot) {
    UseDrive(*sdk_, slot);
    return ReadDiscTracks(*sdk_);
  }

  // Runs `start` to its end; whether it succeeded and its lines.
  bool RunToEnd(GrabRun& run, const std::function<bool()>& start, QStringList& lines) {
    bool ended = false, succeeded = false;
    QObject::connect(&run, &GrabRun::Line,
                     [&](const QString& l, framework::LogKind) { lines << l; });
    QObject::connect(&run, &GrabRun::Ended, [&](bool s) {
      ended = true;
      succeeded = s;
    });
    EXPECT_TRUE(start());
    RunUntil([&] { return ended; });
    return succeeded;
  }

  // Every track of the disc, named by its tags.
  static std::vector<GrabRun::Item> AllItems(const DiscTracks& disc) {
    std::vector<GrabRun::Item> items;
    for (const DiscTrack& t : disc.tracks) items.push_back({t, t.Caption(true)});
    return items;
  }
  static GrabSettings SettingsFor(GrabFormat format) {
    GrabSettings settings;
    settings.format = static_cast<int>(format);
    return settings;
  }

  bool RipAll(const QString& folder, GrabFormat format, QStringList& lines, int slot = 2,
              bool cueTracks = false) {
    const DiscTracks disc = Choose(slot);
    GrabSettings settings = SettingsFor(format);
    settings.cueTracks = cueTracks;
    settings.bitrate = 2;  // 128 kbit/s
    const std::vector<GrabRun::Item> items = AllItems(disc);
    GrabRun run(*sdk_);
    return RunToEnd(
        run, [&] { return run.StartTracks(folder, items, settings, disc); }, lines);
  }

  // The disc of E: as a BIN image with its sheet.
  bool RipImage(const QString& bin, QStringList& lines) {
    const DiscTracks disc = Choose(2);
    GrabRun run(*sdk_);
    const bool succeeded = RunToEnd(
        run, [&] { return run.StartImage(bin, disc, true); }, lines);
    EXPECT_EQ(run.Written().isEmpty(), !succeeded);
    return succeeded;
  }

  // Every file below `root`, relative to it.
  static QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
  }

  QTemporaryDir tmp_;
  std::unique_ptr<framework::sdk::TYarrowkinSDK> sdk_ =
      std::make_unique<framework::sdk::TYarrowkinSDK>();
};

TEST_F(RipTest, TheChosenDriveIsRead) {
  EXPECT_TRUE(Choose(1).tracks.empty()) << "D: holds no disc";
  const DiscTracks disc = Choose(2);
  ASSERT_EQ(disc.tracks.size(), 4u);
  EXPECT_EQ(disc.title, QStringLiteral("Album"));
  EXPECT_EQ(disc.tracks[0].title, QStringLiteral("AC/DC"));
  EXPECT_EQ(disc.tracks[0].sectors, 300);
}

// A mixed-mode CD lists its data track, which the rip passes over with a line that says so; an
// Enhanced CD lists the audio of its first session. Every audio track comes back whole.
TEST_F(RipTest, MixedModeAndEnhancedCdsRipEveryAudioTrack) {
  struct Case {
    const char* what;
    int slot;
    framework::sdk::TExtendedMediumType type;
    std::vector<bool> audio;
    std::vector<int> sources;  // of the audio tracks, in order
  };
  for (const Case& c :
       {Case{"mixed mode", 3, TExtendedMediumType::emtCD_MixedMode, {false, true, true}, {0, 1}},
        Case{"enhanced", 4, TExtendedMediumType::emtCD_Enhanced, {true, true}, {2, 3}}}) {
    SCOPED_TRACE(c.what);
    const DiscTracks disc = Choose(c.slot);
    EXPECT_EQ(sdk_->MediumInformation().ExtendedMediumType, c.type);
    EXPECT_TRUE(HoldsAudio(c.type));
    std::vector<bool> audio;
    for (const DiscTrack& t : disc.tracks) audio.push_back(t.audio);
    EXPECT_EQ(audio, c.audio);
    QTemporaryDir folder;
    QStringList lines;
    ASSERT_TRUE(RipAll(folder.path(), GrabFormat::Wave, lines, c.slot))
        << lines.join('\n').toStdString();
    if (!c.audio.front()) {
      EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Track 01 is a data track: skipped")))
          << lines.join('\n').toStdString();
    }
    if (!c.audio.front()) {
      // The data track alone gives nothing, and that is no rip.
      GrabRun run(*sdk_);
      QStringList only;
      EXPECT_FALSE(RunToEnd(
          run,
          [&] {
            return run.StartTracks(folder.path(), {{disc.tracks.front(), QStringLiteral("data")}},
                                   {}, disc);
          },
          only));
      EXPECT_TRUE(only.join('\n').contains(QStringLiteral("No audio track was extracted")));
    }
    const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), static_cast<qsizetype>(c.sources.size()))
        << files.join(' ').toStdString();
    for (size_t i = 0; i < c.sources.size(); ++i) {
      tunoratest::ExpectTrackHolds(folder.filePath(files[static_cast<qsizetype>(i)]),
                                   Wave(c.sources[i]));
    }
  }
}

TEST_F(RipTest, FlacHoldsTheSourceSamplesAndTitlesUnderSafeNames) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("rips"));
  QDir().mkpath(folder);
  QStringList lines;
  ASSERT_TRUE(RipAll(folder, GrabFormat::Flac, lines)) << lines.join('\n').toStdString();
  const QStringList files = FilesBelow(root.path());
  const QStringList expected = {QStringLiteral("rips/AC_DC.flac"), QStringLiteral("rips/_._x.flac"),
                                QStringLiteral("rips/a_b.flac"),
                                QStringLiteral("rips/one_two.flac")};
  QStringList sorted = expected;
  sorted.sort();
  ASSERT_EQ(files, sorted) << "nothing outside the chosen folder";
  for (int i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].toStdString());
    const QString file = root.filePath(expected[i]);
    Printed(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), file});
    EXPECT_TRUE(CdSamples(file) == CdSamples(Wave(i)));
    const QString tags = QString::fromUtf8(
        Printed(QStringLiteral("metaflac"), {QStringLiteral("--show-tag=TITLE"), file}));
    EXPECT_EQ(tags.toStdString(), "TITLE=" + kTitles[i].toStdString() + "\n");
  }
}

TEST_F(RipTest, LossyFormatsReadAtTheChosenRate) {
  for (const auto& [format, extension] :
       {std::pair{GrabFormat::Mp3, ".mp3"}, {GrabFormat::Aac, ".aac"}, {GrabFormat::Ogg, ".ogg"}}) {
    SCOPED_TRACE(extension);
    QTemporaryDir folder;
    QStringList lines;
    ASSERT_TRUE(RipAll(folder.path(), format, lines)) << lines.join('\n').toStdString();
    const QString file = folder.filePath(QStringLiteral("AC_DC") + QString::fromLatin1(extension));
    const QString probe = QString::fromUtf8(
        Printed(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=sample_rate,bit_rate:format=bit_rate"),
                 QStringLiteral("-of"), QStringLiteral("default=nw=1"), file}));
    EXPECT_TRUE(probe.contains(QStringLiteral("sample_rate=44100"))) << probe.toStdString();
    // 128 kbit/s, within what a short stream's framing adds.
    const QRegularExpression rate(QStringLiteral("bit_rate=(\\d+)"));
    const auto match = rate.match(probe);
    ASSERT_TRUE(match.hasMatch()) << probe.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble() / 1000, 128, 20) << probe.toStdString();
  }
}

TEST_F(RipTest, TheDiscAsBinAndCueGivesTheSourcesBack) {
  QTemporaryDir folder;
  QStringList lines;
  const QString bin = folder.filePath(QStringLiteral("disc.bin"));
  ASSERT_TRUE(RipImage(bin, lines)) << lines.join('\n').toStdString();
  const QString cue = folder.filePath(QStringLiteral("disc.cue"));
  const QString printed = QString::fromUtf8(
      Printed(QStringLiteral("cueprint"), {QStringLiteral("-i"), QStringLiteral("cue"), cue}));
  EXPECT_TRUE(printed.contains(QStringLiteral("Album"))) << printed.toStdString();
  Printed(QStringLiteral("bchunk"), {QStringLiteral("-w"), bin, cue, QStringLiteral("track")},
          folder.path());
  for (int i = 0; i < kTitles.size(); ++i) {
    tunoratest::ExpectTrackHolds(
        folder.filePath(QStringLiteral("track%1.wav").arg(i + 1, 2, 10, QLatin1Char('0'))),
        Wave(i));
  }
}

// The engine's sheet names its BIN as it is; a name no FILE line can hold is refused: the run
// ends as failed, with neither a sheet that names another file nor a BIN without its sheet.
TEST_F(RipTest, ABinNamedWithAQuoteIsRefused) {
  QTemporaryDir folder;
  QStringList lines;
  EXPECT_FALSE(RipImage(folder.filePath(QStringLiteral("a\"b.bin")), lines))
      << lines.join('\n').toStdString();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList()) << "no sheet, no BIN";
}

// A second rip into the same folder keeps the first files; the sheet of the saved tracks lists
// them in the disc's order, as a cue reader reads it.
TEST_F(RipTest, WaveRipsAgainBesideTheFirstFilesWithTheirSheet) {
  QTemporaryDir folder;
  QStringList lines;
  ASSERT_TRUE(RipAll(folder.path(), GrabFormat::Wave, lines)) << lines.join('\n').toStdString();
  ASSERT_TRUE(RipAll(folder.path(), GrabFormat::Wave, lines, 2, true))
      << lines.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("AC_DC(1).wav"))));
  tunoratest::ExpectTrackHolds(folder.filePath(QStringLiteral("AC_DC.wav")), Wave(0));
  const QString sheet = folder.filePath(QStringLiteral("Album.cue"));
  const QString printed = QString::fromUtf8(Printed(
      QStringLiteral("cueprint"),
      {QStringLiteral("-d"), QString(), QStringLiteral("-t"), QStringLiteral("%n %t\n"), sheet}));
  EXPECT_EQ(printed.toStdString(), "1 AC/DC\n2 ../x\n3 a''b\n4 one two\n");
  EXPECT_TRUE(ReadFile(sheet).contains("FILE \"AC_DC(1).wav\" WAVE"));
  // Each FILE names a file of the second rip as it is, a title's quote among them, as our reader
  // and another one read the sheet.
  const QStringList second = {QStringLiteral("AC_DC(1).wav"), QStringLiteral("_._x(1).wav"),
                              QStringLiteral("a_b(1).wav"), QStringLiteral("one_two(1).wav")};
  const playlist::CueReadResult read = playlist::ReadCueSheet(sheet);
  QStringList ours;
  for (const playlist::CueFile& file : read.sheet.files) ours << QFileInfo(file.path).fileName();
  EXPECT_EQ(ours, second);
  const QString toc = QString::fromUtf8(
      Printed(QStringLiteral("cueconvert"), {QStringLiteral("-i"), QStringLiteral("cue"),
                                             QStringLiteral("-o"), QStringLiteral("toc"), sheet}));
  QStringList theirs;
  const QRegularExpression fileLine(QStringLiteral("FILE \"([^\\n]*)\" \\d"));
  for (auto it = fileLine.globalMatch(toc); it.hasNext();) theirs << it.next().captured(1);
  EXPECT_EQ(theirs, second) << toc.toStdString();
  for (const QString& name : theirs) EXPECT_TRUE(QFileInfo::exists(folder.filePath(name)));
}

// The sheet of the saved tracks lists them in the disc's order, whatever order the list showed
// them in when they were ripped.
TEST_F(RipTest, TheTracksSheetKeepsTheDiscsOrder) {
  QTemporaryDir folder;
  const DiscTracks disc = Choose(2);
  ASSERT_EQ(disc.tracks.size(), 4u);
  const std::vector<GrabRun::Item> items = {{disc.tracks[2], disc.tracks[2].Caption(true)},
                                            {disc.tracks[0], disc.tracks[0].Caption(true)}};
  GrabSettings settings = SettingsFor(GrabFormat::Wave);
  settings.cueTracks = true;
  GrabRun run(*sdk_);
  QStringList lines;
  ASSERT_TRUE(RunToEnd(
      run, [&] { return run.StartTracks(folder.path(), items, settings, disc); }, lines))
      << lines.join('\n').toStdString();
  const QString sheet = folder.filePath(QStringLiteral("Album.cue"));
  const playlist::CueReadResult read = playlist::ReadCueSheet(sheet);
  QStringList ours;
  for (const playlist::CueFile& file : read.sheet.files) ours << QFileInfo(file.path).fileName();
  EXPECT_EQ(ours, QStringList({QStringLiteral("AC_DC.wav"), QStringLiteral("a_b.wav")}));
  const QString toc = QString::fromUtf8(
      Printed(QStringLiteral("cueconvert"), {QStringLiteral("-i"), QStringLiteral("cue"),
                                             QStringLiteral("-o"), QStringLiteral("toc"), sheet}));
  EXPECT_LT(toc.indexOf(QStringLiteral("AC_DC.wav")), toc.indexOf(QStringLiteral("a_b.wav")))
      << toc.toStdString();
  EXPECT_GE(toc.indexOf(QStringLiteral("AC_DC.wav")), 0) << toc.toStdString();
}

// BurnDone only tells a job's result; the engine holds the drive until its JobDone, which alone
// starts the next track. Meanwhile the bars climb: the whole run's by a hundred a track.
TEST_F(RipTest, OnlyJobDoneStartsTheNextTrack) {
  QTemporaryDir folder;
  const DiscTracks disc = Choose(2);
  const GrabSettings settings = SettingsFor(GrabFormat::Wave);
  const std::vector<GrabRun::Item> items = AllItems(disc);
  GrabRun run(*sdk_);
  int started = 0;
  std::vector<RipProgress> progress;
  QObject::connect(&run, &GrabRun::ItemStarted, [&] { ++started; });
  QObject::connect(&run, &GrabRun::Progress, [&](const RipProgress& p) { progress.push_back(p); });
  bool ended = false, succeeded = false;
  QObject::connect(&run, &GrabRun::Ended, [&](bool s) {
    ended = true;
    succeeded = s;
  });
  ASSERT_TRUE(run.StartTracks(folder.path(), items, settings, disc));
  ASSERT_EQ(started, 1);
  // The first track's job runs: a BurnDone now, before the engine's own events, is no end.
  emit sdk_->OnBurnDone(QString());
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(run.Running());
  RunUntil([&] { return ended; });
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(started, 4);
  EXPECT_EQ(run.Written().size(), 4);
  ASSERT_FALSE(progress.empty());
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].totalMax, 400);
    EXPECT_EQ(progress[i].total % 100, progress[i].item % 100);
    if (i > 0) {
      EXPECT_GE(progress[i].total, progress[i - 1].total);
    }
  }
  EXPECT_GE(progress.back().total, 300) << "the last track's progress counts the three before it";
}

TEST(RipProgressTest, TheWholeRunsBarCountsTheItemsBefore) {
  const struct {
    int position, count;
    double percent;
    int item, total, max, shown;
  } cases[] = {{0, 4, 0, 0, 0, 400, 0},         {0, 4, 50.7, 50, 50, 400, 12},
               {3, 4, 100, 100, 400, 400, 100}, {2, 3, 10, 10, 210, 300, 70},
               {0, 1, 33, 33, 33, 100, 33},     {5, 2, 120, 100, 200, 200, 100},
               {0, 0, -4, 0, 0, 100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << "/" << c.count << " " << c.percent);
    const RipProgress p = RipProgress::At(c.position, c.count, c.percent);
    EXPECT_EQ(p.item, c.item);
    EXPECT_EQ(p.total, c.total);
    EXPECT_EQ(p.totalMax, c.max);
    EXPECT_EQ(p.Percent(), c.shown);
  }
}

// A track whose file cannot be made ends the run as failed with the engine's text in red, and
// no later track is started.
TEST_F(RipTest, AFailedTrackEndsTheRunAsFailed) {
  QTemporaryDir root;
  const QString missing = root.filePath(QStringLiteral("gone"));
  const DiscTracks disc = Choose(2);
  const GrabSettings settings = SettingsFor(GrabFormat::Wave);
  const std::vector<GrabRun::Item> items = AllItems(disc);
  GrabRun run(*sdk_);
  int started = 0;
  QStringList bad;
  QObject::connect(&run, &GrabRun::ItemStarted, [&] { ++started; });
  QObject::connect(&run, &GrabRun::Line, [&](const QString& line, framework::LogKind kind) {
    if (kind == framework::LogKind::Error) bad << line;
  });
  QStringList lines;
  EXPECT_FALSE(RunToEnd(
      run, [&] { return run.StartTracks(missing, items, settings, disc); }, lines))
      << lines.join('\n').toStdString();
  EXPECT_EQ(started, 1);
  ASSERT_EQ(bad.size(), 2) << lines.join('\n').toStdString();
  EXPECT_TRUE(bad[0].endsWith(QStringLiteral("Extracting AC/DC... Error"))) << bad[0].toStdString();
  EXPECT_TRUE(run.Written().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(missing));
}

// A rip cancelled while its first track is read, or before it starts, ends as failed, starts
// no later track and keeps no part of the one it stopped.
TEST_F(RipTest, ACancelledRipEndsAsFailed) {
  QTemporaryDir folder;
  const DiscTracks disc = Choose(2);
  const GrabSettings settings = SettingsFor(GrabFormat::Flac);
  const std::vector<GrabRun::Item> items = AllItems(disc);
  for (const bool whileReading : {true, false}) {
    SCOPED_TRACE(whileReading ? "while reading" : "before");
    GrabRun run(*sdk_);
    int started = 0;
    QObject::connect(&run, &GrabRun::ItemStarted, [&] {
      ++started;
      if (whileReading) {
        QMetaObject::invokeMethod(
            &run, [&run] { run.Cancel(); }, Qt::QueuedConnection);
      } else {
        run.Cancel();
      }
    });
    QStringList lines;
    EXPECT_FALSE(RunToEnd(
        run, [&] { return run.StartTracks(folder.path(), items, settings, disc); }, lines));
    EXPECT_TRUE(run.Cancelled());
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(run.Written().isEmpty()) << lines.join('\n').toStdString();
  }
  // The track stopped while it was read leaves no part of its file.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
}  // namespace ripola
