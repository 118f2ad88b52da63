// A rip of a disc whose drive cannot read some sectors of its second track: that track ends in
// red with the engine's text naming the sectors, and the run fails; the first track is whole.
// A disc image of that disc fails and leaves no image.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "audio_disc_checks.h"
#include "disc_tracks.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "grab_run.h"
#include "rip_discs.h"
#include "tools_test_support.h"

namespace ripola {
namespace {

// Sectors 100 to 110 of track 2 of the titled disc (E:, in drive folder d2), whose tracks
// follow each other without pauses, 300 sectors each from sector 0.
constexpr int kSecondTrackStart = 300;
const QByteArray kFaults = "[faults]\nunreadable = 400-410\n";
const QString kNamed = QStringLiteral(
    "Unrecovered read error: 11 sectors of track 2 could not be read and came as zeros "
    "(400 - 410)");

// The discs of the test's own, in drives that no other test reads, with the faults in E:, and
// the engine started on them with E: chosen.
class RipUnreadable : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile ini(qEnvironmentVariable("QUILLMERE_DRIVES") + QStringLiteral("/d2/drive.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ASSERT_EQ(ini.write(kFaults), kFaults.size());
    ini.close();
    sdk.SetTempPath(tmp_.path());
    sdk.SetActive(true);
    ASSERT_TRUE(sdk.Active() && sdk.GetDevices()) << sdk.LastError();
    UseDrive(sdk, 2);
    disc = ReadDiscTracks(sdk);
  }

  ripolatest::RipDiscs discs;
  QTemporaryDir tmp_;
  framework::sdk::TYarrowkinSDK sdk;
  DiscTracks disc;
};

TEST_F(RipUnreadable, ATrackWithUnreadableSectorsFailsTheRip) {
  ASSERT_EQ(disc.tracks.size(), 4u);
  ASSERT_EQ(disc.tracks[1].startLba, kSecondTrackStart);

  // WAVE saves the track, the other formats grab it.
  for (const GrabFormat format : {GrabFormat::Wave, GrabFormat::Flac}) {
    SCOPED_TRACE(static_cast<int>(format));
    QTemporaryDir folder;
    GrabSettings settings;
    settings.format = static_cast<int>(format);
    std::vector<GrabRun::Item> items;
    for (const DiscTrack& t : disc.tracks) items.push_back({t, t.Caption(true)});
    GrabRun run(sdk);
    int started = 0;
    bool ended = false, succeeded = true;
    QStringList lines, bad;
    QObject::connect(&run, &GrabRun::ItemStarted, [&] { ++started; });
    QObject::connect(&run, &GrabRun::Line, [&](const QString& line, framework::LogKind kind) {
      lines << line;
      if (kind == framework::LogKind::Error) bad << line;
    });
    QObject::connect(&run, &GrabRun::Ended, [&](bool s) {
      ended = true;
      succeeded = s;
    });
    ASSERT_TRUE(run.StartTracks(folder.path(), items, settings, disc));
    toolstest::RunUntil([&] { return ended; });

    EXPECT_FALSE(succeeded) << lines.join('\n').toStdString();
    EXPECT_EQ(started, 2) << "no track after the one that failed";
    ASSERT_EQ(bad.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(bad[0].endsWith(QStringLiteral("Extracting ../x... Error")))
        << bad[0].toStdString();
    EXPECT_TRUE(bad[1].endsWith(kNamed)) << bad[1].toStdString();
    // Only the first track counts as written, and it is the source's.
    ASSERT_EQ(run.Written().size(), 1) << run.Written().join(' ').toStdString();
    const QString first = run.Written().front();
    if (format == GrabFormat::Wave) {
      tunoratest::ExpectTrackHolds(first, discs.Wave(0));
    } else {
      EXPECT_TRUE(tunoratest::CdSamples(first) == tunoratest::CdSamples(discs.Wave(0)));
    }
  }
}

// The same drive's disc as a BIN image: the copy fails, and leaves neither a BIN nor a sheet
// that names it, so nothing is left to be burned later as if it were the disc.
TEST_F(RipUnreadable, ADiscImageThatFailsLeavesNoImage) {
  QTemporaryDir folder;
  GrabRun run(sdk);
  bool ended = false, succeeded = true;
  QObject::connect(&run, &GrabRun::Ended, [&](bool s) {
    ended = true;
    succeeded = s;
  });
  ASSERT_TRUE(run.StartImage(folder.filePath(QStringLiteral("disc.bin")), disc, true));
  toolstest::RunUntil([&] { return ended; });
  EXPECT_FALSE(succeeded);
  EXPECT_TRUE(run.Written().isEmpty());
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty())
      << QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString();
}

}  // namespace
}  // namespace ripola
