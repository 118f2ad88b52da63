// Rips of an audio CD burned onto a simulated CD-R through the engine's audio project, with
// titles that are no file names, in the second of two drives: each format as other readers see
// it, the disc as BIN/CUE, the names inside the chosen folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "audio_disc_checks.h"
#include "disc_tracks.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "grab_run.h"
#include "tools_test_support.h"

namespace ripola {
namespace {

using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using toolstest::RunUntil;
using tunoratest::CdSamples;
using tunoratest::MakeAudio;
using tunoratest::Printed;
using tunoratest::ReadFile;

const QStringList kTitles = {QStringLiteral("AC/DC"), QStringLiteral("../x"),
                             QStringLiteral("a\"b"), QStringLiteral("one\ntwo")};

// Four seconds each, a track's least (300 whole sectors), never starting on silence, which a
// grab drops.
QString Source(int i) {
  return QStringLiteral("aevalsrc=0.3+0.2*sin(2*PI*%1*t)|0.25-0.2*sin(2*PI*%2*t):d=4:s=44100")
      .arg(300 + 110 * i)
      .arg(500 + 70 * i);
}

class RipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    drives_ = new toolstest::SimulatedDrives;
    drives_->Add(QStringLiteral("d1"), QStringLiteral("none"));
    drives_->Add(QStringLiteral("d2"), QStringLiteral("cd-r"));
    sdk_ = new framework::sdk::TYarrowkinSDK;
    sdk_->SetTempPath(dir_->path());
    sdk_->SetActive(true);
    ASSERT_TRUE(sdk_->Active()) << sdk_->LastError();
    ASSERT_TRUE(sdk_->GetDevices());
    ASSERT_EQ(sdk_->DeviceCount(), 2);
    for (int i = 0; i < kTitles.size(); ++i) {
      MakeAudio(Wave(i), Source(i),
                {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                 QStringLiteral("pcm_s16le")});
    }
    BurnDisc();
  }
  static void TearDownTestSuite() {
    delete sdk_;
    delete drives_;
    delete dir_;
  }

  static QString Wave(int i) { return dir_->filePath(QStringLiteral("src%1.wav").arg(i + 1)); }

  // The four sources in disc-at-once with their titles and no pauses, onto E:.
  static void BurnDisc() {
    auto& sdk = *sdk_;
    sdk.SetBurnDevice(2);
    sdk.SetProjectType(TProjectType::ptAudio);
    auto options = sdk.Options();
    options.WriteMethod = framework::sdk::TWriteMethod::wmDAO;
    sdk.SetOptions(options);
    sdk.SetDiskSession(0);
    ASSERT_TRUE(sdk.SetAudioFileProperty(QStringLiteral("\\"), QStringLiteral("Album"),
                                         QStringLiteral("Band"), {}, {}, {}, {}, {}, 0));
    for (int i = 0; i < kTitles.size(); ++i) {
      ASSERT_TRUE(sdk.AddFile(Wave(i), QStringLiteral("\\"), {}, false, TSavePath::spDontSavePath))
          << sdk.LastError();
      ASSERT_TRUE(sdk.SetAudioFileProperty(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                           kTitles[i], {}, {}, {}, {}, {}, {}, 0))
          << sdk.LastErrorText().toStdString();
    }
    sdk.SetDiskSession(-1);
    ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
    QString error = QStringLiteral("none");
    bool done = false;
    QObject listener;
    QObject::connect(&sdk, &framework::sdk::TYarrowkinSDK::OnBurnDone, &listener,
                     [&](const QString& e) { error = e; });
    QObject::connect(&sdk, &framework::sdk::TYarrowkinSDK::OnJobDone, &listener,
                     [&] { done = true; });
    ASSERT_TRUE(sdk.Burn()) << sdk.LastErrorText().toStdString();
    RunUntil([&] { return done; });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // The window's choice of a drive: burn and read device both.
  static DiscTracks Choose(int slot) {
    sdk_->SetBurnDevice(slot);
    sdk_->SetReadDevice(slot);
    return ReadDiscTracks(*sdk_);
  }

  // Runs `start` to its end; whether it succeeded and its lines.
  static bool RunToEnd(GrabRun& run, const std::function<bool()>& start, QStringList& lines) {
    bool ended = false, succeeded = false;
    QObject::connect(&run, &GrabRun::Line, [&](const QString& l, LineKind) { lines << l; });
    QObject::connect(&run, &GrabRun::Ended, [&](bool s) {
      ended = true;
      succeeded = s;
    });
    EXPECT_TRUE(start());
    RunUntil([&] { return ended; });
    return succeeded;
  }

  static bool RipAll(const QString& folder, GrabFormat format, QStringList& lines) {
    const DiscTracks disc = Choose(2);
    GrabSettings settings;
    settings.format = static_cast<int>(format);
    settings.bitrate = 2;  // 128 kbit/s
    std::vector<GrabRun::Item> items;
    for (const DiscTrack& t : disc.tracks) items.push_back({t, t.Caption(true)});
    GrabRun run(*sdk_);
    return RunToEnd(
        run, [&] { return run.StartTracks(folder, items, settings, disc); }, lines);
  }

  // Every file below `root`, relative to it.
  static QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
  }

  static QTemporaryDir* dir_;
  static toolstest::SimulatedDrives* drives_;
  static framework::sdk::TYarrowkinSDK* sdk_;
};

QTemporaryDir* RipTest::dir_ = nullptr;
toolstest::SimulatedDrives* RipTest::drives_ = nullptr;
framework::sdk::TYarrowkinSDK* RipTest::sdk_ = nullptr;

TEST_F(RipTest, TheChosenDriveIsRead) {
  EXPECT_TRUE(Choose(1).tracks.empty()) << "D: holds no disc";
  const DiscTracks disc = Choose(2);
  ASSERT_EQ(disc.tracks.size(), 4u);
  EXPECT_EQ(disc.title, QStringLiteral("Album"));
  EXPECT_EQ(disc.tracks[0].title, QStringLiteral("AC/DC"));
  EXPECT_EQ(disc.tracks[0].sectors, 300);
}

TEST_F(RipTest, FlacHoldsTheSourceSamplesAndTitlesUnderSafeNames) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("rips"));
  QDir().mkpath(folder);
  QStringList lines;
  ASSERT_TRUE(RipAll(folder, GrabFormat::Flac, lines)) << lines.join('\n').toStdString();
  const QStringList files = FilesBelow(root.path());
  const QStringList expected = {QStringLiteral("rips/AC_DC.flac"), QStringLiteral("rips/_._x.flac"),
                                QStringLiteral("rips/a\"b.flac"),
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
  const DiscTracks disc = Choose(2);
  GrabRun run(*sdk_);
  QStringList lines;
  const QString bin = folder.filePath(QStringLiteral("disc.bin"));
  ASSERT_TRUE(RunToEnd(
      run, [&] { return run.StartImage(bin, disc, true); }, lines))
      << lines.join('\n').toStdString();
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

// The rip names what it wrote; a second rip into the same folder keeps the first files.
TEST_F(RipTest, WaveRipsAgainBesideTheFirstFiles) {
  QTemporaryDir folder;
  QStringList lines;
  ASSERT_TRUE(RipAll(folder.path(), GrabFormat::Wave, lines)) << lines.join('\n').toStdString();
  ASSERT_TRUE(RipAll(folder.path(), GrabFormat::Wave, lines)) << lines.join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("AC_DC(1).wav"))));
  tunoratest::ExpectTrackHolds(folder.filePath(QStringLiteral("AC_DC.wav")), Wave(0));
}

}  // namespace
}  // namespace ripola
