// The audio CD burn in a burner window made of the tool's hooks, over the image recorder and
// simulated recorders: the CD-Text, codes and pauses of a disc-at-once image as other readers
// see them and its samples against the sources; the refusals that write nothing; track at once
// without CD-Text; an erase that is no burn; cancels before and during the write.
#include "audio_burn.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "audio_disc_checks.h"
#include "framework/desktop.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_context.h"
#include "recorder/drive_panel.h"
#include "recorder/progress_page.h"
#include "recorder/target_check.h"
#include "tools_test_support.h"

namespace tunora {
namespace {

using framework::sdk::TMediumStatus;
using framework::sdk::TProjectType;
using framework::sdk::TWriteMethod;
using toolstest::RunUntil;
using tunoratest::MakeAudio;
using tunoratest::Printed;
using tunoratest::ReadFile;

Track TrackOf(const QString& path, int pause = 2) {
  Track track;
  track.name = QFileInfo(path).fileName();
  track.sourcePath = track.burnPath = path;
  track.seconds = 5;
  track.pause = pause;
  return track;
}

// A burner window of the audio CD tool's hooks over the component.
class AudioBurner : public recorder::BurnerWindow {
 public:
  AudioBurner(framework::ToolContext& context, bool imageRecorder)
      : BurnerWindow(context, {QString(), true, true, QStringLiteral("v2.3.0"),
                               QStringLiteral("Burn"), QStringLiteral("Audio burner")}) {
    SetToolbar(new QWidget);
    SetCompilationPage(new QLabel(QStringLiteral("tracks")));
    AddRecorderMenu();
    Sdk().SetImageDevice(imageRecorder);
    burn = new AudioBurn(
        *this, context.TempFolder(),
        {[this]() -> const std::vector<Track>& { return tracks; }, [this] { return album; },
         [this] { return cdText; }, [this] { return unicode; }, [this] { ++previewStops; }});
  }

  std::vector<Track> tracks;
  Album album;
  bool cdText = true;
  bool unicode = false;
  TWriteMethod method = TWriteMethod::wmDAO;
  int previewStops = 0;
  AudioBurn* burn;

 protected:
  void Started() override {
    Sdk().SetProjectType(TProjectType::ptAudio);
    framework::sdk::TBurningOptions options = Sdk().Options();
    options.WriteMethod = method;
    Sdk().SetOptions(options);
    Drives().ChooseDrive(1);
    RefreshDrive();
  }
};

class AudioBurnTest : public ::testing::Test {
 protected:
  AudioBurnTest() {
    ::setenv("APPDATA", Path("appdata").toLocal8Bit().constData(), 1);
    toolstest::WriteFile(Path("appdata/quillmere.ini"), "[Quillmere]\nSaveLog=0\n");
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("tunora"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        Path("appdata/quillmere.ini"));
  }
  ~AudioBurnTest() override { ::unsetenv("APPDATA"); }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  // The window, started, with the tracks given; "-X" as unattended.
  std::unique_ptr<AudioBurner> Start(std::vector<Track> tracks, bool imageRecorder,
                                     TWriteMethod method = TWriteMethod::wmDAO) {
    auto window = std::make_unique<AudioBurner>(*context_, imageRecorder);
    window->tracks = std::move(tracks);
    window->method = method;
    window->SetMessageSink([this](const QString& text) { messages_ << text; });
    window->SetReportSink([this](const QString& text, bool) { messages_ << text; });
    window->SetStopQuestion([](const QString&) { return true; });
    recorder::BurnSettings settings;
    settings.eject = false;
    window->SetBurnSettings(settings);
    bool started = false;
    QObject::connect(window.get(), &recorder::BurnerWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    window->SetExitAfterRun(true);
    return window;
  }

  // The image recorder writes `cue` and its BIN beside it.
  static void WriteImageTo(AudioBurner& window, const QString& cue) {
    ASSERT_TRUE(window.Sdk().SetImageFilePath(cue)) << window.Sdk().LastErrorText().toStdString();
  }

  static void BurnToTheEnd(recorder::BurnerWindow& window) {
    bool ended = false;
    const auto connection =
        QObject::connect(&window, &recorder::BurnerWindow::RunEnded, [&] { ended = true; });
    window.Burn();
    RunUntil([&] { return ended; });
    QObject::disconnect(connection);
  }

  static QString LogText(const recorder::BurnerWindow& window) {
    QStringList lines;
    for (const auto& line : window.Log().Lines()) lines << line.text;
    return lines.join(QLatin1Char('\n'));
  }

  QTemporaryDir dir_;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList messages_;
};

// Disc at once into the image recorder: the cue sheet holds the album's and each track's
// CD-Text, the ISRCs and the catalogue number as typed, and the pauses; after bchunk each
// lossless track begins with its source's samples, and only silence follows them.
TEST_F(AudioBurnTest, DiscAtOnceCarriesTheTextsCodesPausesAndSamples) {
  const QString wav = Path("src/one.wav"), flac = Path("src/two.flac"), mp3 = Path("src/three.mp3");
  QDir().mkpath(Path("src"));
  MakeAudio(wav, QStringLiteral("sine=frequency=440:duration=5:sample_rate=44100"),
            {QStringLiteral("-ac"), QStringLiteral("2")});
  // Not a whole number of sectors: the disc pads it.
  MakeAudio(flac, QStringLiteral("sine=frequency=660:duration=4.5:sample_rate=44100"),
            {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-sample_fmt"),
             QStringLiteral("s16")});
  MakeAudio(mp3, QStringLiteral("sine=frequency=880:duration=5:sample_rate=44100"));
  std::vector<Track> tracks{TrackOf(wav, 2), TrackOf(flac, 3), TrackOf(mp3, 1)};
  tracks[0].title = QStringLiteral("First Light");
  tracks[0].performer = QStringLiteral("The Quiet Hours");
  tracks[0].isrc = QStringLiteral("GBAYE2500001");
  tracks[1].title = QStringLiteral("Second Wind");
  tracks[1].performer = QStringLiteral("Mara Lindqvist");
  tracks[1].isrc = QStringLiteral("usrc12500002");  // upper-cased at the burn
  tracks[2].title = QStringLiteral("Third Rail");
  auto window = Start(tracks, true);
  window->album.title = QStringLiteral("Evening Songs");
  window->album.performer = QStringLiteral("Various Artists");
  window->album.ean = QStringLiteral("4006381333931");
  const QString cue = Path("out/disc.cue");
  QDir().mkpath(Path("out"));
  WriteImageTo(*window, cue);
  BurnToTheEnd(*window);
  const QString log = LogText(*window);
  ASSERT_EQ(window->ExitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(", CD-Text, "))) << log.toStdString();
  // The copy's first line tells that the compilation is being prepared.
  EXPECT_TRUE(log.contains(
      QRegularExpression(QStringLiteral("Disc #1 of 1\n\\[[^\\]]+\\] Preparing compilation\n"))))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("] 3 tracks (00:21)"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("] Burn process completed successfully")));
  // An audio CD holds no files to read back: the page offers no "Verify disc".
  ASSERT_NE(window->Progress().VerifyBox(), nullptr);
  EXPECT_TRUE(window->Progress().VerifyBox()->isHidden());
  EXPECT_EQ(window->previewStops, 1);

  // cueprint tells the texts and the ISRCs, cd-info the texts and the catalogue number.
  const QString printed = QString::fromUtf8(Printed(QStringLiteral("cueprint"), {cue}));
  for (const char* text :
       {"Evening Songs", "Various Artists", "First Light", "The Quiet Hours", "GBAYE2500001",
        "Second Wind", "Mara Lindqvist", "USRC12500002", "Third Rail"}) {
    EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
  }
  const QString info = QString::fromUtf8(Printed(
      QStringLiteral("cd-info"), {QStringLiteral("--no-device-info"), QStringLiteral("--no-cddb"),
                                  QStringLiteral("--cue-file"), cue}));
  for (const char* text : {"Evening Songs", "Various Artists", "First Light", "Second Wind",
                           "Third Rail", "Media Catalog Number (MCN): 4006381333931"}) {
    EXPECT_TRUE(info.contains(QString::fromUtf8(text))) << text << "\n" << info.toStdString();
  }
  // The pauses before tracks 2 and 3: their index 0 lies 3 and 1 seconds before index 1.
  const QString sheet = QString::fromUtf8(ReadFile(cue));
  EXPECT_TRUE(sheet.contains(QStringLiteral("INDEX 00 00:05:00"))) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("INDEX 01 00:08:00"))) << sheet.toStdString();

  QString bin = cue;
  bin.replace(QStringLiteral(".cue"), QStringLiteral(".bin"));
  Printed(QStringLiteral("bchunk"), {QStringLiteral("-w"), bin, cue, QStringLiteral("track")},
          Path("out"));
  tunoratest::ExpectTrackHolds(Path("out/track01.wav"), wav);
  tunoratest::ExpectTrackHolds(Path("out/track02.wav"), flac);
}

// What the engine would refuse, or leave out, refuses the burn before anything is written, and
// the log names the track.
TEST_F(AudioBurnTest, RefusedTracksAndCodesWriteNothing) {
  QDir().mkpath(Path("src"));
  const QString wav = Path("src/a.wav");
  MakeAudio(wav, QStringLiteral("sine=duration=1:sample_rate=44100"));
  toolstest::WriteFile(Path("src/notes.wav"), "these are no samples\n");
  struct Case {
    const char* name;
    std::function<void(AudioBurner&)> set;
    const char* line;
  };
  const std::vector<Case> cases{
      {"undecodable",
       [&](AudioBurner& w) {
         w.tracks.insert(w.tracks.begin() + 1, TrackOf(Path("src/notes.wav")));
       },
       "] Unable to add track #2 \"notes.wav\" (Error "},
      {"100 tracks",
       [&](AudioBurner& w) {
         while (w.tracks.size() < 100) w.tracks.push_back(TrackOf(wav));
       },
       "] Unable to add track #100 \"a.wav\" (Error "},
      {"ISRC", [&](AudioBurner& w) { w.tracks[0].isrc = QStringLiteral("GB-AYE-25-00001"); },
       "] Unable to add track #1 \"a.wav\" (Invalid ISRC \"GB-AYE-25-00001\")"},
      {"catalogue number", [&](AudioBurner& w) { w.album.ean = QStringLiteral("12345"); },
       "] Prepare process failed (Invalid catalogue number \"12345\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Start({TrackOf(wav), TrackOf(wav)}, true);
    c.set(*window);
    const QString cue = Path("out/") + QString::fromUtf8(c.name) + QStringLiteral(".cue");
    QDir().mkpath(Path("out"));
    WriteImageTo(*window, cue);
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    EXPECT_EQ(window->ExitCode(), 1);
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.line))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("] Prepare process failed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Burn process"))) << log.toStdString();
    EXPECT_FALSE(QFile::exists(cue));
    QString bin = cue;
    EXPECT_FALSE(QFile::exists(bin.replace(QStringLiteral(".cue"), QStringLiteral(".bin"))));
  }
}

// Track at once writes no CD-Text: the log does not say it does, and the image has none.
TEST_F(AudioBurnTest, TrackAtOnceWritesNoCdText) {
  QDir().mkpath(Path("src"));
  const QString wav = Path("src/a.wav");
  MakeAudio(wav, QStringLiteral("sine=duration=4:sample_rate=44100"));
  std::vector<Track> tracks{TrackOf(wav)};
  tracks[0].title = QStringLiteral("Unwritten");
  auto window = Start(tracks, true, TWriteMethod::wmTAO);
  const QString cue = Path("out/tao.cue");
  QDir().mkpath(Path("out"));
  WriteImageTo(*window, cue);
  BurnToTheEnd(*window);
  const QString log = LogText(*window);
  ASSERT_EQ(window->ExitCode(), 0) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("CD-Text"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("] 1 track (00:07)"))) << log.toStdString();
  EXPECT_FALSE(ReadFile(cue).contains("Unwritten"));
}

// An erase ends with EraseDone, BurnDone and JobDone like a job: none of it is taken for a
// burn. Unattended too, the window stays, nothing is logged or ejected, no run ends.
TEST_F(AudioBurnTest, AnEraseIsNoBurn) {
  QDir().mkpath(Path("src"));
  const QString wav = Path("src/a.wav");
  MakeAudio(wav, QStringLiteral("sine=duration=4:sample_rate=44100"));
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  {
    auto first = Start({TrackOf(wav)}, false);
    BurnToTheEnd(*first);
    ASSERT_EQ(first->ExitCode(), 0) << LogText(*first).toStdString();
  }
  auto window = Start({TrackOf(wav)}, false);
  ASSERT_NE(window->Disc().medium.MediumStatus, TMediumStatus::mtEmptyDisk);
  // A burn would eject the disc at its end: the erase does not.
  recorder::BurnSettings settings = window->CurrentBurnSettings();
  settings.eject = true;
  window->SetBurnSettings(settings);
  window->SetQuestion([](const QString&) { return true; });
  bool runEnded = false;
  QObject::connect(window.get(), &recorder::BurnerWindow::RunEnded, [&] { runEnded = true; });
  messages_.clear();
  window->EraseDisc();
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Disc erased successfully.")});
  EXPECT_EQ(window->previewStops, 1);
  // Whatever the job's events still had to deliver has come.
  RunUntil([&] { return !window->Busy(); });
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(runEnded);
  EXPECT_TRUE(window->Log().Lines().empty()) << LogText(*window).toStdString();
  EXPECT_FALSE(window->ProgressShown());
  EXPECT_FALSE(window->Disc().noDisc) << "the tray stays closed";
  EXPECT_EQ(window->Disc().medium.MediumStatus, TMediumStatus::mtEmptyDisk);
}

// A cancel during the hand-over leaves the CD-R blank; one while the disc is written fails the
// burn, and "Process failed" stays on the page.
TEST_F(AudioBurnTest, CancelDuringPrepareAndDuringWriting) {
  QDir().mkpath(Path("src"));
  const QString wav = Path("src/a.wav");
  MakeAudio(wav, QStringLiteral("sine=duration=20:sample_rate=44100"));
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing ? "writing" : "prepare");
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = cd-r\n[speed]\nwrite_delay_ms = 20\n");
    auto window = Start({TrackOf(wav), TrackOf(wav)}, false);
    if (writing) {
      QObject::connect(
          &window->Progress(), &recorder::ProgressPage::FirstProgress, window.get(),
          [&] { window->CancelJob(); }, Qt::QueuedConnection);
    } else {
      recorder::BurnHooks hooks = window->burn->MakeHooks();
      hooks.handOver = [&, handOver = hooks.handOver](int copy) {
        window->CancelJob();
        return handOver(copy);
      };
      window->SetHooks(std::move(hooks));
    }
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    EXPECT_EQ(window->ExitCode(), 1);
    if (writing) {
      EXPECT_TRUE(log.contains(QStringLiteral("] Burn process failed ("))) << log.toStdString();
      EXPECT_EQ(window->Progress().ActionLine().text(), QStringLiteral("Process failed"));
    } else {
      EXPECT_TRUE(log.contains(QStringLiteral("] Prepare process failed (Operation cancelled")))
          << log.toStdString();
      EXPECT_FALSE(log.contains(QStringLiteral("Burn process"))) << log.toStdString();
      auto& sdk = window->Sdk();
      ASSERT_TRUE(sdk.GetMediumInformation(-1));
      EXPECT_EQ(sdk.MediumInformation().MediumStatus, TMediumStatus::mtEmptyDisk);
    }
  }
}

// The insert prompt asks for an empty CD: for no disc, a DVD, and a CD-R that holds tracks.
TEST_F(AudioBurnTest, TheInsertPromptAsksForAnEmptyCd) {
  QDir().mkpath(Path("src"));
  const QString wav = Path("src/a.wav");
  MakeAudio(wav, QStringLiteral("sine=duration=4:sample_rate=44100"));
  const QString media = QStringLiteral(
      "Please insert an empty disc to continue.\n\nDisc required for the compilation: empty "
      "CD-R/RW");
  for (const auto& [type, reason] :
       {std::pair{"none", "There is no disc in the drive."},
        {"dvd+r", "Your compilation cannot be written on this kind of disc."},
        {"used cd-r", "The disc is not empty."}}) {
    SCOPED_TRACE(type);
    toolstest::SimulatedDrives drives;
    const bool used = QByteArray(type).startsWith("used");
    drives.Add(QStringLiteral("a"), used ? QStringLiteral("cd-r") : QString::fromUtf8(type));
    if (used) {
      auto first = Start({TrackOf(wav)}, false);
      BurnToTheEnd(*first);
      ASSERT_EQ(first->ExitCode(), 0) << LogText(*first).toStdString();
    }
    auto window = Start({TrackOf(wav)}, false);
    QStringList shown;
    window->SetPromptRunner([&](recorder::InsertDiscPrompt& prompt) {
      for (const QLabel* label : prompt.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) shown << label->text();
      }
      return false;
    });
    BurnToTheEnd(*window);
    EXPECT_EQ(shown, (QStringList{QString::fromUtf8(reason), media}));
    EXPECT_EQ(window->ExitCode(), 1);
  }
}

// Without a disc the recorder offers the CD speeds, each factor 150 KB/s.
TEST_F(AudioBurnTest, WithoutADiscTheCdSpeedsAreOffered) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start({}, false);
  const recorder::SpeedList& speeds = window->Drives().Speeds();
  EXPECT_EQ(speeds.entries, (QStringList{"52x", "32x", "24x", "16x", "8x", "4x"}));
  EXPECT_EQ(recorder::SpeedOfChoice(speeds, 3, false), 2400);
}

// The end of a run empties this process's temporary folder, and no other.
TEST_F(AudioBurnTest, TheRunsEndEmptiesOnlyItsOwnTemporaryFolder) {
  const QString own = context_->TempFolder();
  ASSERT_FALSE(own.isEmpty());
  toolstest::WriteFile(own + QStringLiteral("left.wav"), "x");
  QDir().mkpath(own + QStringLiteral("kept"));
  const QString other =
      QFileInfo(own + QStringLiteral("..")).canonicalFilePath() + QStringLiteral("/other-process/");
  toolstest::WriteFile(other + QStringLiteral("busy.wav"), "y");
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start({}, false);
  BurnToTheEnd(*window);  // nothing to burn: the run ends at once
  EXPECT_FALSE(QFile::exists(own + QStringLiteral("left.wav")));
  EXPECT_TRUE(QDir(own + QStringLiteral("kept")).exists());
  EXPECT_TRUE(QFile::exists(other + QStringLiteral("busy.wav")));
}

}  // namespace
}  // namespace tunora
