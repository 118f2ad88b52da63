// The image burning tool: its rules, settings and options dialog, and its window driven from
// the command line and by hand over simulated recorders: an ISO, a three-track BIN/CUE and a
// two-track Nero image burned to discs that hold their images' sectors and tracks, and the
// failures that end a run usable again and with exit code 1.
#include "imprina_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

#include "disc_images.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "imprina_command_line.h"
#include "imprina_options.h"
#include "imprina_rules.h"
#include "imprina_settings.h"
#include "recorder/drive_panel.h"
#include "recorder/target_check.h"
#include "tools_test_support.h"

namespace imprina {
namespace {

using framework::sdk::TMediumTypeCode;
using toolstest::RunUntil;

TEST(ImprinaRulesTest, RoutesSizesAndTheDiscAnImageAsksFor) {
  EXPECT_EQ(RouteOf(QStringLiteral("/a/x.ISO")), ImageRoute::Iso);
  EXPECT_EQ(RouteOf(QStringLiteral("/a/x.cue")), ImageRoute::CueSheet);
  EXPECT_EQ(RouteOf(QStringLiteral("/a/x.Bin")), ImageRoute::CueSheet);
  for (const char* raw : {"/a/x.nrg", "/a/x.img", "/a/x.dmg", "/a/x"}) {
    EXPECT_EQ(RouteOf(QString::fromLatin1(raw)), ImageRoute::Raw) << raw;
  }
  EXPECT_EQ(RequiredKind(838'860'800), QStringLiteral(" CD-R/RW"));
  EXPECT_EQ(RequiredKind(838'860'801), QStringLiteral(" DVD±R/RW"));
  EXPECT_EQ(RequiredKind(4'706'074'625), QStringLiteral(" DVD±R/RW DL"));
  EXPECT_EQ(RequiredKind(8'547'991'553), QStringLiteral(" BD-R/RE DL"));

  // The room is the disc's free space as every tool reckons it, the whole of a disc that is
  // offered to be erased; a blank CD-R of 80 minutes holds 702 MB of an ISO image.
  constexpr double kCdR = 359'849 * 2048.0;
  struct Capacity {
    const char* name;
    TMediumTypeCode code;
    framework::sdk::TMediumStatus status;
    double size, free;
    ImageRoute route;
    int64_t image;
    double available;  // MB; 0: it fits
  };
  using S = framework::sdk::TMediumStatus;
  const Capacity capacities[] = {
      {"an ISO filling a CD-R", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR, kCdR,
       ImageRoute::Iso, static_cast<int64_t>(kCdR), 0},
      {"one sector more", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR, kCdR, ImageRoute::Iso,
       static_cast<int64_t>(kCdR) + 1, kCdR},
      {"the 800 MB the CD-R does not hold", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR, kCdR,
       ImageRoute::Iso, 800'000'000, kCdR},
      {"a BIN of the CD-R's sectors", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR, kCdR,
       ImageRoute::CueSheet, 359'849 * int64_t{2352}, 0},
      {"a BIN of one more", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR, kCdR,
       ImageRoute::CueSheet, 359'850 * int64_t{2352}, kCdR},
      {"a CD-R with a session", TMediumTypeCode::mtcCD_R, S::mtIncompleteDisk, kCdR, 1e8,
       ImageRoute::Iso, 200'000'000, 1e8},
      {"a used CD-RW is erased first", TMediumTypeCode::mtcCD_RW, S::mtCompleteDisk, kCdR, 0,
       ImageRoute::Iso, 700'000'000, 0},
      {"a DVD+R", TMediumTypeCode::mtcDVD_PLUS_R, S::mtEmptyDisk, 4'700'372'992.0, 4'700'372'992.0,
       ImageRoute::Iso, 4'700'372'993, 4'700'372'992.0},
      {"a raw image is the engine's to measure", TMediumTypeCode::mtcCD_R, S::mtEmptyDisk, kCdR,
       kCdR, ImageRoute::Raw, 900'000'000, 0},
      {"no disc", TMediumTypeCode::mtcUnknown, S::mtEmptyDisk, 0, 0, ImageRoute::Iso, 900'000'000,
       0},
  };
  for (const Capacity& c : capacities) {
    SCOPED_TRACE(c.name);
    framework::sdk::TMediumInfo disc;
    disc.MediumTypeCode = c.code;
    disc.MediumStatus = c.status;
    disc.MediumSize = c.size;
    disc.MediumFreeSize = c.free;
    const auto shortfall = CheckCapacity(disc, c.route, c.image);
    ASSERT_EQ(shortfall.has_value(), c.available != 0);
    if (!shortfall) continue;
    EXPECT_EQ(shortfall->availableMiB, c.available / 1048576.0);
    EXPECT_EQ(shortfall->requiredMiB, static_cast<double>(c.image) / 1048576.0);
  }
  // The space display counts from the disc's free space, and from the chosen size without one.
  framework::sdk::TMediumInfo blank;
  blank.MediumTypeCode = TMediumTypeCode::mtcDVD_PLUS_R;
  blank.MediumStatus = framework::sdk::TMediumStatus::mtEmptyDisk;
  blank.MediumSize = blank.MediumFreeSize = 4'700'372'992.0;
  EXPECT_EQ(RoomOf(blank, false, 0), 4'700'372'992);
  EXPECT_EQ(RoomOf(blank, true, 0), kDiscSizes[0].capacity);

  framework::sdk::TMediumInfo medium;
  const auto sizeOf = [&](TMediumTypeCode code, double bytes) {
    medium.MediumTypeCode = code;
    medium.MediumSize = bytes;
    return DiscSizeOf(medium, 5);
  };
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcCD_RW, 0), 0);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcDVD_PLUS_R, 0), 1);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcDVD_RDL_Plus, 0), 2);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcBluray_R, 25e9), 3);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcBluray_RE, 50'050'629'632.0), 4);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcBluray_R, 128'001'769'472.0), 6);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcUnknown, 0), 5);
  EXPECT_EQ(sizeOf(TMediumTypeCode::mtcDD_CD_R, 0), 5);

  EXPECT_EQ(SpaceOf(1000, 250).percent, 25);
  EXPECT_EQ(SpaceOf(1000, 1000).percent, 100);
  EXPECT_TRUE(SpaceOf(1000, 1000).Fits());
  EXPECT_FALSE(SpaceOf(1000, 1001).Fits());
  EXPECT_EQ(SpaceOf(1000, 1500).freeBytes, -500);
  EXPECT_EQ(TotalText(1'073'741'824, QStringLiteral("MB"), QStringLiteral("GB")),
            QLocale().toString(1024) + QStringLiteral(" MB"));
  EXPECT_EQ(TotalText(1'073'741'825, QStringLiteral("MB"), QStringLiteral("GB")),
            QLocale().toString(1.0, 'f', 2) + QStringLiteral(" GB"));
}

TEST(ImprinaRulesTest, CueSheetAndSizeSourceAreFoundBesideTheImage) {
  QTemporaryDir dir;
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.BIN")), QByteArray(2352, 'x'));
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.Cue")), "FILE \"a.BIN\" BINARY\n");
  EXPECT_EQ(CueSheetOf(dir.filePath(QStringLiteral("a.BIN"))),
            dir.filePath(QStringLiteral("a.Cue")));
  EXPECT_EQ(SizeSourceOf(dir.filePath(QStringLiteral("a.Cue"))),
            dir.filePath(QStringLiteral("a.BIN")));
  EXPECT_EQ(ImageSizeOf(SizeSourceOf(dir.filePath(QStringLiteral("a.Cue")))), 2352);
  EXPECT_EQ(SizeSourceOf(dir.filePath(QStringLiteral("none.cue"))), QString());
  EXPECT_EQ(CueSheetOf(dir.filePath(QStringLiteral("b.bin"))),
            dir.filePath(QStringLiteral("b.cue")));
}

TEST(ImprinaCommandLineTest, ArgumentsByPlace) {
  const CommandLine full = CommandLine::Parse({QStringLiteral("/x/a b.iso"), QStringLiteral("e:"),
                                               QStringLiteral("-b"), QStringLiteral("-x")});
  EXPECT_EQ(full.image, QStringLiteral("/x/a b.iso"));
  EXPECT_EQ(full.drive, QStringLiteral("E"));
  EXPECT_TRUE(full.burn);
  EXPECT_TRUE(full.exitAfterRun);
  const CommandLine image = CommandLine::Parse({QStringLiteral("a.nrg")});
  EXPECT_FALSE(image.burn);
  EXPECT_TRUE(CommandLine::Parse({}).image.isEmpty());
}

// A value the file cannot give falls back to its default; a cache of 9999 MB reaches the
// engine's options as 64 bits.
TEST(ImprinaSettingsTest, BadValuesFallBackToDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteFile(path,
                       "[Quillmere]\nCache=lots\nEject=maybe\nVerify=1\nDevice=-3\n"
                       "DiscColor=blue\nLowSpeed=0\n");
  framework::Settings file(path);
  ImprinaSettings s = ImprinaSettings::Load(file);
  EXPECT_EQ(s.cacheMB, 128);
  EXPECT_TRUE(s.eject);
  EXPECT_TRUE(s.verify);
  EXPECT_EQ(s.device, 0);
  EXPECT_EQ(s.discColor, ImprinaSettings::kDefaultColor);
  toolstest::WriteFile(path, "[Quillmere]\nCache=99999\n");
  file.Reload();
  EXPECT_EQ(ImprinaSettings::Load(file).cacheMB, 128) << "beyond what the dialog takes";
  s.cacheMB = ImprinaSettings::kMaxCacheMB;
  EXPECT_EQ(s.CacheBytes(), int64_t{9999} * 1048576);
}

class ImprinaOptionsTest : public ::testing::Test {
 protected:
  ImprinaOptionsTest() : file_(dir_.filePath(QStringLiteral("quillmere.ini"))) {
    current_.cacheMB = 64;
    current_.copies = 3;
    current_.eject = false;
    current_.verify = true;
  }
  QTemporaryDir dir_;
  framework::Settings file_;
  ImprinaSettings current_;
};

// A field without a number changes nothing, neither the settings nor the file, and the dialog
// stays open; fixed, OK applies and stores everything but the copies.
TEST_F(ImprinaOptionsTest, AnEmptyFieldAppliesNothing) {
  OptionsDialog dialog(current_, file_);
  QStringList warnings;
  dialog.SetWarning([&](const QString& text) { warnings << text; });
  dialog.show();
  dialog.Cache().setValue(256);
  dialog.Eject().setChecked(true);
  dialog.Copies().findChild<QLineEdit*>()->clear();
  dialog.accept();
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.Result().cacheMB, 64);
  EXPECT_FALSE(dialog.Result().eject);
  framework::Settings reread(file_.Path());
  EXPECT_FALSE(reread.Find(QStringLiteral("Quillmere"), QStringLiteral("Cache")));

  dialog.Copies().setValue(2);
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Result().cacheMB, 256);
  EXPECT_EQ(dialog.Result().copies, 2);
  EXPECT_TRUE(dialog.Result().eject);
  reread.Reload();
  EXPECT_EQ(reread.Integer(QStringLiteral("Quillmere"), QStringLiteral("Cache"), 0), 256);
  EXPECT_TRUE(reread.Boolean(QStringLiteral("Quillmere"), QStringLiteral("Eject"), false));
  EXPECT_FALSE(reread.Find(QStringLiteral("Quillmere"), QStringLiteral("Copies")));
}

TEST_F(ImprinaOptionsTest, DefaultSetsTheBoxesAndOneCopyAndKeepsTheCache) {
  {
    OptionsDialog dialog(current_, file_);
    dialog.RestoreDefaults();
    dialog.reject();
    EXPECT_EQ(dialog.Result().copies, 3) << "Cancel after Default keeps every value";
  }
  OptionsDialog dialog(current_, file_);
  dialog.show();
  dialog.DefaultButton().click();
  dialog.accept();
  const ImprinaSettings& r = dialog.Result();
  EXPECT_TRUE(r.eject && r.finalize && r.burnProof && r.opc);
  EXPECT_FALSE(r.verify || r.lowSpeed);
  EXPECT_EQ(r.copies, 1);
  EXPECT_EQ(r.cacheMB, 64);
}

class ImprinaWindowTest : public ::testing::Test {
 protected:
  ImprinaWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
    // The tray stays closed at the end, so that the disc can be read back.
    Settings("[Quillmere]\nEject=0\nSaveLog=0\n");
  }
  ~ImprinaWindowTest() override { ::unsetenv("APPDATA"); }

  void Settings(const QByteArray& text) {
    toolstest::WriteFile(dir_.filePath(QStringLiteral("appdata/quillmere.ini")), text);
    auto desktop = std::make_unique<framework::RecordingDesktop>();
    desktop_ = desktop.get();
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("imprina"), std::move(desktop), dir_.path(),
        dir_.filePath(QStringLiteral("appdata/quillmere.ini")));
  }

  int Shutdowns() const { return int(desktop_->Calls().count(QStringLiteral("Shutdown"))); }

  // Sets the number of copies through the options dialog.
  static void SetCopies(ImprinaWindow& window, int copies) {
    window.SetOptionsRunner([copies](OptionsDialog& dialog) {
      dialog.Copies().setValue(copies);
      dialog.accept();
      return dialog.result();
    });
    window.ShowOptions();
    ASSERT_EQ(window.CurrentSettings().copies, copies);
  }

  // Burns the image in the field and waits for the run's end.
  static void BurnToTheEnd(ImprinaWindow& window) {
    bool ended = false;
    QObject::connect(&window, &ImprinaWindow::RunEnded, [&] { ended = true; });
    window.Burn();
    RunUntil([&] { return ended; });
  }

  static QString LogText(ImprinaWindow& window) {
    QStringList lines;
    for (const auto& line : window.Log().Lines()) lines << line.text;
    return lines.join(QLatin1Char('\n'));
  }

  std::unique_ptr<ImprinaWindow> Start(const CommandLine& commandLine = {}) {
    auto window = std::make_unique<ImprinaWindow>(*context_, commandLine);
    window->SetMessageSink([this](const QString& text) { warnings_ << text; });
    window->SetReportSink([this](const QString& text, bool) { warnings_ << text; });
    bool started = false;
    QObject::connect(window.get(), &ImprinaWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }

  // Burns `image` from the command line with "-B -X" and waits for the window to close.
  std::unique_ptr<ImprinaWindow> BurnFromCommandLine(const QString& image) {
    CommandLine line;
    line.image = image;
    line.drive = QStringLiteral("D");
    line.burn = true;
    line.exitAfterRun = true;
    auto window = Start(line);
    RunUntil([&] { return !window->isVisible(); });
    return window;
  }

  // `block`: the sectors a track's end is rounded up to on the medium (16 on DVD).
  void ExpectDiscHolds(ImprinaWindow& window, const QString& drive,
                       const discimages::TestImage& image, int block = 1) {
    auto& sdk = window.Sdk();
    ASSERT_TRUE(sdk.GetMediumInformation(-1)) << sdk.LastErrorText().toStdString();
    const auto& medium = sdk.MediumInformation();
    EXPECT_EQ(medium.LastTrack - medium.FirstTrack + 1, static_cast<int>(image.tracks.size()));
    for (size_t i = 0; i < image.tracks.size(); ++i) {
      const auto& track = image.tracks[i];
      ASSERT_TRUE(sdk.GetTrackInformation(-1, static_cast<int>(i) + 1));
      const auto& info = sdk.TrackInformation();
      EXPECT_EQ(info.StartLBA, track.start) << "track " << i + 1;
      EXPECT_EQ(info.Format == framework::sdk::TTrackFormatType::tftAudio, track.audio);
      if (i + 1 == image.tracks.size()) {
        EXPECT_EQ(info.Size, (track.sectors + block - 1) / block * block) << "the last track";
      }
      EXPECT_TRUE(discimages::Recorded(drive, track) == track.content) << "track " << i + 1;
    }
  }

  QTemporaryDir dir_;
  framework::RecordingDesktop* desktop_ = nullptr;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList warnings_;
};

TEST_F(ImprinaWindowTest, BurnsAnIsoImageAsItIs) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  const auto image = discimages::IsoImage(dir_.path());
  auto window = BurnFromCommandLine(image.path);
  EXPECT_EQ(window->ExitCode(), 0) << warnings_.join(QLatin1Char('\n')).toStdString();
  ExpectDiscHolds(*window, drive, image, 16);
  // Too short a write to be measured: the summary names the speed the recorder was set to.
  const auto& lines = window->Log().Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const framework::LogLine& line) {
    return line.text.startsWith(QStringLiteral("Average write speed: ")) &&
           line.text.endsWith(QLatin1Char('x'));
  }));
}

// With verification on, every file of the new disc is read back to its end afterwards.
TEST_F(ImprinaWindowTest, AVerifiedBurnReadsEveryFileBack) {
  Settings("[Quillmere]\nEject=0\nSaveLog=0\nVerify=1\n");
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  const auto image = discimages::IsoImage(dir_.path());
  auto window = BurnFromCommandLine(image.path);
  EXPECT_EQ(window->ExitCode(), 0);
  QStringList lines;
  for (const auto& line : window->Log().Lines()) lines << line.text;
  const QString log = lines.join(QLatin1Char('\n'));
  EXPECT_TRUE(log.contains(QStringLiteral("] Verify process started"))) << log.toStdString();
  EXPECT_TRUE(
      log.contains(QStringLiteral("] Verify process completed successfully (2 files checked)")))
      << log.toStdString();
}

TEST_F(ImprinaWindowTest, BurnsAThreeTrackBinCueImage) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = BurnFromCommandLine(image.path);
  EXPECT_EQ(window->ExitCode(), 0);
  ExpectDiscHolds(*window, drive, image);
}

// The Nero image's own layout decides: the data track's 2048-byte sectors, the audio track's
// 2352-byte ones and its pre-gap, which the file stores before the track.
TEST_F(ImprinaWindowTest, BurnsATwoTrackNeroImageByItsOwnLayout) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const auto image = discimages::NeroImage(dir_.path());
  auto window = BurnFromCommandLine(image.path);
  EXPECT_EQ(window->ExitCode(), 0);
  ExpectDiscHolds(*window, drive, image);
  // The stored pre-gap went to the disc too.
  discimages::ImageTrack gap{true, image.tracks[1].start - discimages::kPregap, discimages::kPregap,
                             discimages::Pattern(9, discimages::kPregap, discimages::kRawBytes)};
  EXPECT_TRUE(discimages::Recorded(drive, gap) == gap.content);
}

// An image that raw tracks cannot describe is refused before anything is written, with the
// reason; the run ends as a failure.
TEST_F(ImprinaWindowTest, AnImageOfNoKnownLayoutIsRefused) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString garbage = dir_.filePath(QStringLiteral("noise.nrg"));
  toolstest::WriteFile(garbage, QByteArray(5000, 'n'));
  auto window = BurnFromCommandLine(garbage);
  EXPECT_EQ(window->ExitCode(), 1);
  const auto& lines = window->Log().Lines();
  ASSERT_FALSE(lines.empty());
  const bool refused = std::any_of(lines.begin(), lines.end(), [](const framework::LogLine& l) {
    return l.kind == framework::LogKind::Error &&
           l.text.contains(
               QStringLiteral("Prepare process failed (Unknown format of the disc image"));
  });
  EXPECT_TRUE(refused);
  auto& sdk = window->Sdk();
  ASSERT_TRUE(sdk.GetMediumInformation(-1));
  EXPECT_EQ(sdk.MediumInformation().MediumStatus, framework::sdk::TMediumStatus::mtEmptyDisk);
}

// A BIN image without its cue sheet fails where the cue sheet is added, and still reaches the
// end of the run: the window is usable again, and with "-X" the exit code is 1.
TEST_F(ImprinaWindowTest, AFailedCueSheetEndsTheRun) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString bin = dir_.filePath(QStringLiteral("lonely.bin"));
  toolstest::WriteFile(bin, QByteArray(300 * 2352, 'a'));
  auto window = Start();
  window->SetImageFile(bin);
  bool ended = false;
  QObject::connect(window.get(), &ImprinaWindow::RunEnded, [&] { ended = true; });
  window->Burn();
  RunUntil([&] { return ended; });
  EXPECT_TRUE(window->Progress().AdvanceButton().isVisible());
  EXPECT_FALSE(window->Busy());
  EXPECT_EQ(window->ExitCode(), 1);
  window->Progress().AdvanceButton().click();
  EXPECT_TRUE(window->BurnButton().isVisible());
  window.reset();

  auto unattended = BurnFromCommandLine(bin);
  EXPECT_EQ(unattended->ExitCode(), 1);
}

// The finished progress page agrees with the end: a good burn stands whole, a failed or a
// cancelled one neither claims 100% nor empties its figures; Exit works on it in every case.
TEST_F(ImprinaWindowTest, TheResultPageAgreesWithTheEnd) {
  const QString image = dir_.filePath(QStringLiteral("big.iso"));
  discimages::MakeIso(image, {{QStringLiteral("big.bin"), QByteArray(8 << 20, 'b')}});
  for (const char* end : {"succeeded", "failed", "cancelled"}) {
    SCOPED_TRACE(end);
    const std::string how = end;
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
    QByteArray ini = "[disc]\ntype = dvd+r\n";
    if (how == "failed") ini += "[faults]\nwrite_error = 2000\n";
    if (how == "cancelled") ini += "[speed]\nwrite_delay_ms = 20\n";
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), ini);
    auto window = Start();
    const QString caption = window->windowTitle();
    window->SetImageFile(image);
    window->SetStopQuestion([](const QString&) { return true; });
    if (how == "cancelled") {
      QObject::connect(
          &window->Progress(), &recorder::ProgressPage::FirstProgress, window.get(),
          [&] { window->CancelJob(); }, Qt::QueuedConnection);
    }
    bool ended = false;
    QObject::connect(window.get(), &ImprinaWindow::RunEnded, [&] { ended = true; });
    window->Burn();
    RunUntil([&] { return ended; });
    auto& page = window->Progress();
    EXPECT_TRUE(page.AdvanceButton().isVisible());
    EXPECT_NE(page.Elapsed().text(), QStringLiteral("...")) << "the run's time stays";
    EXPECT_EQ(page.BufferValue().text(), QStringLiteral("0%"));
    if (how == "succeeded") {
      EXPECT_EQ(window->windowTitle(), QStringLiteral("100% ") + caption);
      EXPECT_EQ(page.DiscBar().value(), 100);
      EXPECT_EQ(page.Remaining().text(), QStringLiteral("00:00:00"));
    } else {
      EXPECT_EQ(window->windowTitle(), caption);
      EXPECT_EQ(page.Remaining().text(), QStringLiteral("..."));
      EXPECT_EQ(window->ExitCode(), 1);
    }
    if (how == "cancelled") {
      EXPECT_LT(page.DiscBar().value(), 100);
    }
    // Exit closes the window from the result page.
    QAction* exit = nullptr;
    for (QAction* title : window->menuBar()->actions()) {
      for (QAction* a : title->menu()->actions()) {
        if (a->text() == QStringLiteral("Exit")) exit = a;
      }
    }
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_TRUE(window->menuBar()->actions().front()->isEnabled());
    exit->trigger();
    EXPECT_FALSE(window->isVisible());
  }
}

// Two copies with the shut-down box ticked, the second stopped at its checks: the insert prompt
// cancelled, the erase question declined, the erase failed, or nobody there to answer. The run
// stopped before a burn, so the computer stays on; the finished page stays (with "-X" the window
// closes), and the run is not done. A second copy whose burn fails ends the run as the last burn
// does: with the shut-down.
TEST_F(ImprinaWindowTest, ARunStoppedAtTheChecksDoesNotShutDown) {
  const auto image = discimages::IsoImage(dir_.path());
  for (const auto& c : toolstest::LaterCopyStops()) {
    SCOPED_TRACE(c.what);
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QString::fromLatin1(c.disc));
    CommandLine line;
    line.exitAfterRun = c.unattended;
    auto window = Start(line);
    SetCopies(*window, 2);
    window->SetImageFile(image.path);
    toolstest::AnswerTheLaterCopy(*window, c, drive);
    window->Progress().ShutdownBox().setChecked(true);
    const int before = Shutdowns();
    warnings_.clear();
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    EXPECT_EQ(Shutdowns() - before, c.shutsDown ? 1 : 0) << log.toStdString();
    // The failed erase tells the engine's reason.
    EXPECT_EQ(warnings_.size(), c.eraseAccepted ? 1 : 0)
        << warnings_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.count(QStringLiteral("] Burn process completed successfully")), 1)
        << log.toStdString();
    EXPECT_EQ(window->ExitCode(), 1);
    EXPECT_EQ(window->isVisible(), !c.unattended && !c.shutsDown);
    if (window->isVisible()) {
      EXPECT_TRUE(window->Progress().AdvanceButton().isVisible());
      EXPECT_FALSE(window->Busy());
    }
  }
}

// The setting presets "Verify disc" for the run; the box as the user leaves it during the first
// copy holds for the second.
TEST_F(ImprinaWindowTest, TheVerifyBoxAsLeftHoldsForTheLaterCopies) {
  const auto image = discimages::IsoImage(dir_.path());
  for (const bool preset : {true, false}) {
    SCOPED_TRACE(preset ? "unticked" : "ticked");
    Settings(preset ? "[Quillmere]\nEject=0\nSaveLog=0\nVerify=1\n"
                    : "[Quillmere]\nEject=0\nSaveLog=0\nVerify=0\n");
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
    auto window = Start();
    SetCopies(*window, 2);
    window->SetImageFile(image.path);
    window->SetPromptRunner([&](recorder::InsertDiscPrompt&) {
      toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), "[disc]\ntype = dvd-r\n");
      return true;
    });
    bool changed = false;
    QObject::connect(&window->Progress(), &recorder::ProgressPage::FirstProgress, window.get(),
                     [&] {
                       if (changed) return;
                       changed = true;
                       window->Progress().VerifyBox()->setChecked(!preset);
                     });
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    ASSERT_TRUE(changed) << log.toStdString();
    EXPECT_EQ(window->ExitCode(), 0) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("] Burn process completed successfully")), 2)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("] Verify process started")), preset ? 0 : 2)
        << log.toStdString();
  }
}

// Burn reads the size of the file the field names at that moment: a path typed over a small
// image is measured anew, here against a CD's capacity.
TEST_F(ImprinaWindowTest, ATypedPathIsMeasuredWhenBurnStarts) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const auto small = discimages::IsoImage(dir_.path());
  const QString big = dir_.filePath(QStringLiteral("big.iso"));
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(900'000'000));
  }
  auto window = Start();
  window->SetImageFile(small.path);
  EXPECT_EQ(window->ImageBytes(), small.tracks[0].content.size());
  window->ImageField().setFocus();
  window->ImageField().setText(big);  // typed, not yet left
  QString asked;
  window->SetPromptRunner([&](recorder::InsertDiscPrompt& prompt) {
    asked = prompt.findChildren<QLabel*>().size() > 1 ? prompt.findChildren<QLabel*>()[1]->text()
                                                      : QString();
    return false;
  });
  window->Burn();
  EXPECT_EQ(window->ImageBytes(), 900'000'000);
  EXPECT_TRUE(asked.startsWith(window->BurnTexts().notEnough)) << asked.toStdString();
  EXPECT_FALSE(window->Busy());

  // A file that grew since it was chosen is measured again as well.
  const QString grown = dir_.filePath(QStringLiteral("grown.iso"));
  QFile file(grown);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(1'048'576));
  window->SetImageFile(grown);
  ASSERT_EQ(window->ImageBytes(), 1'048'576);
  ASSERT_TRUE(file.resize(900'000'000));
  file.close();
  asked.clear();
  window->Burn();
  EXPECT_EQ(window->ImageBytes(), 900'000'000);
  EXPECT_TRUE(asked.startsWith(window->BurnTexts().notEnough)) << asked.toStdString();
}

// Unattended, an image the disc cannot hold fails the run before anything is written, and
// standard error says why.
TEST_F(ImprinaWindowTest, AnUnattendedBurnTooLargeForTheDiscSaysWhy) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString big = dir_.filePath(QStringLiteral("big.iso"));
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(740'000'000));
  }
  ::testing::internal::CaptureStderr();
  auto window = BurnFromCommandLine(big);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(window->ExitCode(), 1);
  EXPECT_NE(said.find(window->BurnTexts().notEnough.toStdString()), std::string::npos) << said;
  EXPECT_NE(said.find("706"), std::string::npos) << said;
  auto& sdk = window->Sdk();
  ASSERT_TRUE(sdk.GetMediumInformation(-1));
  EXPECT_EQ(sdk.MediumInformation().MediumStatus, framework::sdk::TMediumStatus::mtEmptyDisk);
}

// A CD-RW that holds data is offered for erasing; declined, nothing is written; accepted, it is
// erased and burned.
TEST_F(ImprinaWindowTest, ARewritableDiscWithDataIsErasedOnlyWhenAccepted) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = Start();
  window->SetImageFile(image.path);
  bool ended = false;
  QObject::connect(window.get(), &ImprinaWindow::RunEnded, [&] { ended = true; });
  window->Burn();
  RunUntil([&] { return ended; });
  ASSERT_EQ(window->ExitCode(), 0);
  window->Progress().AdvanceButton().click();

  int offers = 0;
  bool accept = false;
  window->Offer().SetQuestion([&](QWidget*, const QString&) {
    ++offers;
    return accept;
  });
  ended = false;
  window->Burn();
  EXPECT_EQ(offers, 1);
  EXPECT_FALSE(window->ProgressShown()) << "declined: nothing started";

  accept = true;
  window->Burn();
  RunUntil([&] { return ended; });
  EXPECT_EQ(offers, 2);
  EXPECT_EQ(window->ExitCode(), 0);
  ExpectDiscHolds(*window, drive, image);
}

// The language file reaches the erase offer, which the window makes before the file is read,
// and the Burn button's hint, whose text names its shortcut itself.
TEST_F(ImprinaWindowTest, TheLanguageFileReachesTheEraseOfferAndTheHints) {
  toolstest::WriteFile(dir_.filePath(QStringLiteral("other.lng")),
                       "[Messages]\nRWErase=Disque pas vide.\n[v4.1]\nEraseBefore=Tout part.\n"
                       "ClickOK=OK efface.\n[Menus]\nBurn=Graver (Ctrl+B)\n");
  Settings("[Quillmere]\nEject=0\nSaveLog=0\n");  // the tool finds its language file at start
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = Start();
  EXPECT_EQ(window->BurnButton().toolTip(), QStringLiteral("Graver (Ctrl+B)"));
  window->SetImageFile(image.path);
  bool ended = false;
  QObject::connect(window.get(), &ImprinaWindow::RunEnded, [&] { ended = true; });
  window->Burn();
  RunUntil([&] { return ended; });
  ASSERT_EQ(window->ExitCode(), 0) << warnings_.join(QLatin1Char('\n')).toStdString();
  window->Progress().AdvanceButton().click();

  QString asked;
  window->Offer().SetQuestion([&](QWidget*, const QString& text) {
    asked = text;
    return false;
  });
  window->Burn();
  EXPECT_EQ(asked, QStringLiteral("Disque pas vide.\nTout part.\n\nOK efface."));
}

// The recorder's letter on the command line must name a recorder: "-B" never burns into
// another one.
TEST_F(ImprinaWindowTest, AnUnknownDriveLetterBurnsNothing) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const auto image = discimages::BinCueImage(dir_.path());
  CommandLine line{image.path, QStringLiteral("Q"), true, true};
  auto window = Start(line);
  RunUntil([&] { return !window->isVisible(); });
  EXPECT_EQ(window->ExitCode(), 1);
  auto& sdk = window->Sdk();
  ASSERT_TRUE(sdk.GetMediumInformation(-1));
  EXPECT_EQ(sdk.MediumInformation().MediumStatus, framework::sdk::TMediumStatus::mtEmptyDisk);
}

// Without a disc the speed list is that of the disc size chosen, read when the recorder is.
TEST_F(ImprinaWindowTest, WithoutADiscTheSpeedsFollowTheDiscSize) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start();
  EXPECT_EQ(window->Drives().Speeds().entries.front(), QStringLiteral("52x"));
  window->DiscSizeList().setCurrentIndex(2);  // DVD DL 8.5
  window->RefreshDrive();
  EXPECT_EQ(window->Drives().Speeds().entries, (QStringList{"16x", "12x", "8x", "6x", "4x", "2x"}));
  window->DiscSizeList().setCurrentIndex(3);  // Blu-ray 25
  window->RefreshDrive();
  EXPECT_EQ(window->Drives().Speeds().entries, (QStringList{"6x", "4x", "2x", "1x"}));
}

// No disc and nobody to insert one: the unattended run fails.
TEST_F(ImprinaWindowTest, NoDiscFailsAnUnattendedRun) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  const auto image = discimages::BinCueImage(dir_.path());
  auto window = BurnFromCommandLine(image.path);
  EXPECT_EQ(window->ExitCode(), 1);
}

// Closing the window while the burned disc is read back stops the walk as Cancel does: the run
// ends as a failure, never as a verified disc, and the window closes once the walk has stopped.
TEST_F(ImprinaWindowTest, ClosingDuringTheReadBackStopsItAndTheRunFails) {
  Settings("[Quillmere]\nEject=0\nSaveLog=0\nVerify=1\n");
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  // The large file is still being read when the close comes.
  const QString iso = dir_.filePath(QStringLiteral("large.iso"));
  discimages::MakeIso(iso, {{QStringLiteral("a.dat"), QByteArray(64 << 20, 'a')},
                            {QStringLiteral("b.txt"), "b\n"}});
  const auto logged = [](ImprinaWindow& window, const char* text) {
    const auto& lines = window.Log().Lines();
    return std::any_of(lines.begin(), lines.end(), [text](const framework::LogLine& line) {
      return line.text.contains(QString::fromLatin1(text));
    });
  };
  CommandLine line;
  line.image = iso;
  line.drive = QStringLiteral("D");
  line.burn = true;
  auto window = Start(line);
  RunUntil([&] { return logged(*window, "] Verify process started"); });
  // A second close while the walk stops asks for nothing more.
  window->close();
  window->close();
  EXPECT_TRUE(window->isVisible()) << "the walk is still stopping";
  RunUntil([&] { return !window->isVisible(); });
  // The stop is logged as the user's, once, as Cancel logs it.
  EXPECT_EQ(LogText(*window).count(QStringLiteral("] Operation cancelled by user")), 1)
      << LogText(*window).toStdString();
  EXPECT_TRUE(logged(*window, "] Verify process failed"));
  EXPECT_FALSE(logged(*window, "Verify process completed successfully"));
  EXPECT_EQ(window->ExitCode(), 1);
}

TEST_F(ImprinaWindowTest, EveryTableHasItsTexts) {
  toolstest::SimulatedDrives drives;
  ImprinaWindow window(*context_, {});
  const auto tables = window.LanguageTables();
  ASSERT_EQ(tables.size(), 2u);
  for (const auto* table : tables) EXPECT_FALSE(table->Entries().empty());
}

}  // namespace
}  // namespace imprina
