// The burn road of the compiling burners, driven through a small burner whose hand-over adds
// two files, over simulated recorders: a disc burned and read back, copies and a failure that
// ends them, the erase offer, the insert prompt, cancels before the job and during the
// read-back, and the settings pushed to the component.
#include "recorder/burner_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include "framework/desktop.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/drive_panel.h"
#include "recorder/drive_scan.h"
#include "recorder/target_check.h"
#include "tools_test_support.h"

namespace recorder {
namespace {

using framework::sdk::TBurningOptionSwitch;
using framework::sdk::TMediumStatus;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using toolstest::RunUntil;

TEST(BurnSettingsTest, PushesCacheSwitchesAndTheIdentifiersThatAreSet) {
  framework::sdk::TYarrowkinSDK sdk;  // not active: the records are kept for the engine
  framework::sdk::TBurningOptions options;
  options.Switches = {TBurningOptionSwitch::osJolietFileSystem,
                      TBurningOptionSwitch::osUnderrunProtection};
  sdk.SetOptions(options);
  framework::sdk::TISOInfo iso;
  iso.ApplicationIdentifier = QStringLiteral("Kept");
  iso.PublisherIdentifier = QStringLiteral("Old");
  sdk.SetISOInfo(iso);
  BurnSettings settings;
  settings.cacheMB = 9999;
  settings.burnProof = false;
  settings.opc = true;
  settings.publisher = QStringLiteral("New");
  settings.system = QStringLiteral("LINUX");
  ApplyBurnSettings(sdk, settings);
  const auto& pushed = sdk.Options();
  EXPECT_EQ(pushed.CacheSize, int64_t{9999} * 1048576);
  EXPECT_TRUE(pushed.Switches.Contains(TBurningOptionSwitch::osFinalize));
  EXPECT_TRUE(pushed.Switches.Contains(TBurningOptionSwitch::osPerformOPC));
  EXPECT_FALSE(pushed.Switches.Contains(TBurningOptionSwitch::osUnderrunProtection));
  EXPECT_TRUE(pushed.Switches.Contains(TBurningOptionSwitch::osJolietFileSystem))
      << "the tool's own switches stay";
  EXPECT_EQ(sdk.ISOInfo().ApplicationIdentifier, QStringLiteral("Kept")) << "empty: left alone";
  EXPECT_EQ(sdk.ISOInfo().PublisherIdentifier, QStringLiteral("New"));
  EXPECT_EQ(sdk.ISOInfo().SystemIdentifier, QStringLiteral("LINUX"));
}

// A compiling burner reduced to its hooks: its compilation is two files of a folder, handed
// over through the component, with the volume label of each copy.
class SmallBurner : public BurnerWindow {
 public:
  SmallBurner(framework::ToolContext& context, QStringList files)
      : BurnerWindow(context, {QString(), true, true, QStringLiteral("v2.3.0"),
                               QStringLiteral("Burn"), QStringLiteral("Small burner")}),
        files_(std::move(files)) {
    auto* toolbar = new QWidget;
    SetToolbar(toolbar);
    SetCompilationPage(new QLabel(QStringLiteral("compilation")));
    AddRecorderMenu();
    BurnHooks hooks;
    hooks.compilationEmpty = [this] { return files_.isEmpty(); };
    hooks.requiredDisc = [] { return QStringLiteral("DVD±R/RW"); };
    hooks.volumeLabel = [](int copy) { return QStringLiteral("DISC_%1").arg(copy + 1); };
    hooks.handOver = [this](int copy) {
      handOvers.push_back(copy);
      if (duringHandOver) duringHandOver();
      HandOverResult result;
      for (const QString& file : files_) {
        if (!Sdk().AddFile(file, QStringLiteral("\\"), QString(), false,
                           TSavePath::spDontSavePath)) {
          ++result.errors;
        }
      }
      return result;
    };
    hooks.totalFiles = [this] { return static_cast<int>(files_.size()); };
    hooks.noDiscSpeeds = [] { return SpeedList::Fixed(MediumClass::DVD); };
    SetHooks(std::move(hooks));
  }

  std::vector<int> handOvers;
  std::function<void()> duringHandOver;

 protected:
  void Started() override {
    Sdk().SetProjectType(TProjectType::ptData);
    framework::sdk::TBurningOptions options = Sdk().Options();
    options.Switches.Set(TBurningOptionSwitch::osJolietFileSystem, true);
    Sdk().SetOptions(options);
    Drives().ChooseDrive(1);
    RefreshDrive();
  }

 private:
  QStringList files_;
};

class BurnerWindowTest : public ::testing::Test {
 protected:
  BurnerWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
    toolstest::WriteFile(dir_.filePath(QStringLiteral("appdata/quillmere.ini")),
                         "[Quillmere]\nSaveLog=0\n");
    auto desktop = std::make_unique<framework::RecordingDesktop>();
    desktop_ = desktop.get();
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("burner"), std::move(desktop), dir_.path(),
        dir_.filePath(QStringLiteral("appdata/quillmere.ini")));
    QByteArray big(300 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    toolstest::WriteFile(dir_.filePath(QStringLiteral("src/a.txt")), "hello\n");
    toolstest::WriteFile(dir_.filePath(QStringLiteral("src/big.bin")), big);
    files_ = {dir_.filePath(QStringLiteral("src/a.txt")),
              dir_.filePath(QStringLiteral("src/big.bin"))};
  }
  ~BurnerWindowTest() override { ::unsetenv("APPDATA"); }

  std::unique_ptr<SmallBurner> Start(const BurnSettings& settings) {
    auto window = std::make_unique<SmallBurner>(*context_, files_);
    window->SetMessageSink([this](const QString& text) { warnings_ << text; });
    window->SetReportSink([this](const QString& text, bool) { warnings_ << text; });
    window->SetStopQuestion([](const QString&) { return true; });
    window->SetBurnSettings(settings);
    bool started = false;
    QObject::connect(window.get(), &BurnerWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }

  // Runs the Burn command to the end of its run.
  static void BurnToTheEnd(BurnerWindow& window) {
    bool ended = false;
    const auto connection =
        QObject::connect(&window, &BurnerWindow::RunEnded, [&] { ended = true; });
    window.Burn();
    RunUntil([&] { return ended; });
    QObject::disconnect(connection);
  }

  static QString LogText(const BurnerWindow& window) {
    QStringList lines;
    for (const auto& line : window.Log().Lines()) lines << line.text;
    return lines.join(QLatin1Char('\n'));
  }

  static QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return process.readAllStandardOutput();
  }

  // Settings for a test that reads the disc afterwards: the tray stays closed.
  static BurnSettings Kept() {
    BurnSettings settings;
    settings.eject = false;
    return settings;
  }

  int Shutdowns() const { return int(desktop_->Calls().count(QStringLiteral("Shutdown"))); }

  QTemporaryDir dir_;
  framework::RecordingDesktop* desktop_;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList files_;
  QStringList warnings_;
};

// The hand-over's files reach the disc whole under the copy's label, as independent readers
// see them, and the read-back checks both; unattended, the window then closes with 0.
TEST_F(BurnerWindowTest, BurnsTheHandedOverFilesAndReadsThemBack) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  BurnSettings settings = Kept();
  settings.verify = true;
  auto window = Start(settings);
  window->SetExitAfterRun(true);
  BurnToTheEnd(*window);
  const QString log = LogText(*window);
  EXPECT_EQ(window->ExitCode(), 0) << log.toStdString();
  EXPECT_FALSE(window->isVisible());
  for (const char* line :
       {"Disc #1 of 1", "] Applying settings", "] OPC activated", "] Anti-sleep mode activated",
        "] Preparing recorder...", "] 2 files (", "] Burn process completed successfully",
        "] Verify process completed successfully (2 files checked)"}) {
    EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
  }
  EXPECT_EQ(window->Progress().ActionLine().text(),
            QStringLiteral("Process completed successfully"));

  const QString image = drive + QStringLiteral("/user.img");
  const QString info = QString::fromUtf8(
      Run(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image}));
  EXPECT_TRUE(info.contains(QStringLiteral("Volume id: DISC_1"))) << info.toStdString();
  for (const QString& file : files_) {
    const QString name = QFileInfo(file).fileName();
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Run(QStringLiteral("7zz"),
                    {QStringLiteral("e"), QStringLiteral("-so"), image, name}) == source.readAll())
        << name.toStdString();
  }
}

// Three copies wanted: the second disc asks to be put in, fails to burn, and the run ends
// there, not done, with the failure still on the finished page.
TEST_F(BurnerWindowTest, AFailedCopyEndsTheRunOfCopies) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  BurnSettings settings = Kept();
  settings.copies = 3;
  auto window = Start(settings);
  QStringList prompts;
  window->SetPromptRunner([&](InsertDiscPrompt& prompt) {
    prompts << prompt.findChildren<QLabel*>().at(1)->text();
    // Another blank disc, which fails while it is written.
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = dvd-r\n[faults]\nwrite_error = 20\n");
    return true;
  });
  BurnToTheEnd(*window);
  const QString log = LogText(*window);
  EXPECT_EQ(window->ExitCode(), 1);
  EXPECT_EQ(window->Road().GoodCopies(), 1);
  EXPECT_EQ(prompts, QStringList{QStringLiteral("The disc is not writable.")});
  EXPECT_EQ(window->handOvers, (std::vector<int>{0, 1}));
  EXPECT_TRUE(log.contains(QStringLiteral("Disc #2 of 3"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Disc #3 of 3"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("] Burn process failed ("))) << log.toStdString();
  EXPECT_EQ(log.count(window->Drives().DriveEntry()), 1) << "one header for the run";
  // The finished page tells the failure, and its display has stopped for good.
  auto& page = window->Progress();
  EXPECT_TRUE(page.AdvanceButton().isVisible());
  page.Refresh();
  EXPECT_EQ(page.ActionLine().text(), QStringLiteral("Process failed"));
}

// A rewritable disc that holds data is offered for erasing: accepted on the second copy it is
// erased and burned again; declined on the third, that copy is not done and neither is the run.
TEST_F(BurnerWindowTest, TheEraseOfferOnFurtherCopies) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  BurnSettings settings = Kept();
  settings.copies = 3;
  auto window = Start(settings);
  int offers = 0;
  window->Offer().SetQuestion([&](QWidget*, const QString& text) {
    EXPECT_TRUE(text.startsWith(QStringLiteral("The rewritable disc you inserted is not empty.")));
    return ++offers == 1;
  });
  BurnToTheEnd(*window);
  EXPECT_EQ(offers, 2);
  EXPECT_EQ(window->handOvers, (std::vector<int>{0, 1}));
  EXPECT_EQ(window->Road().GoodCopies(), 2);
  EXPECT_EQ(window->ExitCode(), 1) << "the third copy was not burned";
}

// No disc: the insert prompt names what to put in, and with a disc put in the burn goes on.
// Unattended, nobody puts one in and the run fails.
TEST_F(BurnerWindowTest, NoDiscAsksForOne) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start(Kept());
  QStringList asked;
  window->SetPromptRunner([&](InsertDiscPrompt& prompt) {
    for (QLabel* label : prompt.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) asked << label->text();
    }
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), "[disc]\ntype = dvd+r\n");
    return true;
  });
  BurnToTheEnd(*window);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("There is no disc in the drive."),
                                QStringLiteral("Please insert a writable disc to continue.\n\n"
                                               "Disc required for the compilation: DVD±R/RW")}));
  EXPECT_EQ(window->ExitCode(), 0) << LogText(*window).toStdString();
  window.reset();

  toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), "[disc]\ntype = none\n");
  auto unattended = Start(Kept());
  unattended->SetExitAfterRun(true);
  BurnToTheEnd(*unattended);
  EXPECT_EQ(unattended->ExitCode(), 1);
  EXPECT_TRUE(unattended->handOvers.empty());
}

// Cancel confirmed before the job has started burns nothing, and the run is not done.
TEST_F(BurnerWindowTest, ACancelBeforeTheJobBurnsNothing) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  auto window = Start(Kept());
  window->duringHandOver = [&] { window->CancelJob(); };
  BurnToTheEnd(*window);
  const QString log = LogText(*window);
  EXPECT_EQ(window->ExitCode(), 1);
  EXPECT_TRUE(
      log.contains(QStringLiteral("] Prepare process failed (Operation cancelled by user)")))
      << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("Burn process started"))) << log.toStdString();
  auto& sdk = window->Sdk();
  ASSERT_TRUE(sdk.GetMediumInformation(-1));
  EXPECT_EQ(sdk.MediumInformation().MediumStatus, TMediumStatus::mtEmptyDisk);
}

// Closing the window while the disc is written asks to stop; yes stops the job, and the window
// goes once the job has ended, the copy not done.
TEST_F(BurnerWindowTest, ClosingDuringTheJobCancelsIt) {
  toolstest::WriteFile(dir_.filePath(QStringLiteral("src/big.bin")), QByteArray(16 << 20, 'j'));
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                       "[disc]\ntype = dvd+r\n[speed]\nwrite_delay_ms = 20\n");
  auto window = Start(Kept());
  int asked = 0;
  window->SetStopQuestion([&](const QString& text) {
    EXPECT_TRUE(text.startsWith(window->BurnTexts().cancel1));
    ++asked;
    return true;
  });
  bool ended = false;
  QObject::connect(window.get(), &BurnerWindow::RunEnded, [&] { ended = true; });
  QObject::connect(
      &window->Progress(), &ProgressPage::FirstProgress, window.get(), [&] { window->close(); },
      Qt::QueuedConnection);
  window->Burn();
  RunUntil([&] { return asked > 0; });
  EXPECT_TRUE(window->isVisible()) << "the job is still ending";
  RunUntil([&] { return ended && !window->isVisible(); });
  const QString log = LogText(*window);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(log.contains(QStringLiteral("] Cancelling"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("] Burn process failed ("))) << log.toStdString();
  EXPECT_EQ(window->ExitCode(), 1);
}

// A read-back stopped by Cancel, or by closing the window, checked only part of the disc: the
// stop is logged as the user's, the file it cut short as unreadable, the copy fails, and a
// closed window goes only once the walk has stopped.
TEST_F(BurnerWindowTest, AStoppedReadBackFails) {
  toolstest::WriteFile(dir_.filePath(QStringLiteral("src/big.bin")), QByteArray(48 << 20, 'v'));
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "cancelled");
    toolstest::SimulatedDrives drives;
    drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
    BurnSettings settings = Kept();
    settings.verify = true;
    auto window = Start(settings);
    bool ended = false;
    QObject::connect(window.get(), &BurnerWindow::RunEnded, [&] { ended = true; });
    window->Burn();
    // The small file has been read and the large one is being read.
    RunUntil([&] {
      return window->Progress().BufferCaption().text() == QStringLiteral("Verifying file: big.bin");
    });
    if (close) {
      window->close();
      EXPECT_TRUE(window->isVisible()) << "the walk is still stopping";
    } else {
      window->CancelJob();
    }
    RunUntil([&] { return ended && (!close || !window->isVisible()); });
    const QString log = LogText(*window);
    EXPECT_EQ(log.count(QStringLiteral("] Operation cancelled by user")), 1) << log.toStdString();
    QStringList unread;
    for (const auto& line : window->Log().Lines()) {
      if (line.text.contains(QStringLiteral("Unable to read file"))) unread << line.text;
    }
    ASSERT_EQ(unread.size(), 1) << log.toStdString();
    EXPECT_TRUE(unread[0].endsWith(QStringLiteral("big.bin"))) << unread[0].toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("] Verify process failed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Verify process completed successfully")));
    EXPECT_EQ(window->ExitCode(), 1);
  }
}

// Two copies with "Shut down PC after burn" ticked, the second stopped at its checks: the
// insert prompt cancelled, the erase question declined, the erase failed, or nobody there to
// answer. The user stopped the run before a burn, so the computer stays on; the finished page
// stays (with "-X" the window closes), and the run is not done. A second copy whose burn fails
// ends the run as the last burn does: with the shut-down.
TEST_F(BurnerWindowTest, ARunStoppedAtTheChecksDoesNotShutDown) {
  for (const auto& c : toolstest::LaterCopyStops()) {
    SCOPED_TRACE(c.what);
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QString::fromLatin1(c.disc));
    BurnSettings settings = Kept();
    settings.copies = 2;
    auto window = Start(settings);
    if (c.unattended) window->SetExitAfterRun(true);
    toolstest::AnswerTheLaterCopy(*window, c, drive);
    window->Progress().ShutdownBox().setChecked(true);
    const int before = Shutdowns();
    warnings_.clear();
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    EXPECT_EQ(Shutdowns() - before, c.shutsDown ? 1 : 0) << log.toStdString();
    // The failed erase tells the engine's reason.
    EXPECT_EQ(warnings_.size(), c.eraseAccepted ? 1 : 0) << warnings_.join('\n').toStdString();
    EXPECT_EQ(window->Road().GoodCopies(), 1) << log.toStdString();
    EXPECT_EQ(window->ExitCode(), 1);
    EXPECT_EQ(window->isVisible(), !c.unattended && !c.shutsDown);
    if (window->isVisible()) {
      EXPECT_TRUE(window->Progress().AdvanceButton().isVisible());
      EXPECT_FALSE(window->Road().Running());
    }
  }
}

// The setting presets "Verify disc" for the run; the box as the user leaves it during the
// first copy holds for the second.
TEST_F(BurnerWindowTest, TheVerifyBoxAsLeftHoldsForTheLaterCopies) {
  for (const bool preset : {true, false}) {
    SCOPED_TRACE(preset ? "unticked" : "ticked");
    toolstest::SimulatedDrives drives;
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
    BurnSettings settings = Kept();
    settings.copies = 2;
    settings.verify = preset;
    auto window = Start(settings);
    window->SetPromptRunner([&](InsertDiscPrompt&) {
      toolstest::WriteFile(drive + QStringLiteral("/drive.ini"), "[disc]\ntype = dvd-r\n");
      return true;
    });
    bool changed = false;
    QObject::connect(&window->Progress(), &ProgressPage::FirstProgress, window.get(), [&] {
      if (changed) return;
      changed = true;
      window->Progress().VerifyBox()->setChecked(!preset);
    });
    BurnToTheEnd(*window);
    const QString log = LogText(*window);
    EXPECT_EQ(window->Road().GoodCopies(), 2) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("] Verify process started")), preset ? 0 : 2)
        << log.toStdString();
  }
}

// Unattended, a start without a recorder tells why on standard error instead of waiting on its
// form, and the window closes with the run failed.
TEST_F(BurnerWindowTest, AnUnattendedStartThatFailsEndsAtOnce) {
  toolstest::SimulatedDrives drives;  // not one recorder
  SmallBurner window(*context_, files_);
  window.SetExitAfterRun(true);
  bool started = false;
  QObject::connect(&window, &BurnerWindow::StartedUp, [&] { started = true; });
  // A failure form that waits would be closed here, and counted.
  int forms = 0;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* form = qobject_cast<StartupFailureForm*>(QApplication::activeModalWidget())) {
      ++forms;
      form->reject();
    }
  });
  closer.start(10);
  ::testing::internal::CaptureStderr();
  window.show();
  RunUntil([&] { return started; });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(forms, 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.ExitCode(), 1);
  EXPECT_NE(said.find("burner: "), std::string::npos) << said;
}

// Without a disc the speeds are the tool's list for the disc it expects; the optimal speed is
// the second of them.
TEST_F(BurnerWindowTest, WithoutADiscTheToolsSpeedsAreOffered) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  BurnSettings settings = Kept();
  settings.optimalSpeed = true;
  auto window = Start(settings);
  EXPECT_EQ(window->Drives().Speeds().entries, (QStringList{"16x", "12x", "8x", "6x", "4x", "2x"}));
  EXPECT_EQ(window->Drives().SpeedChoice(), 1);
  EXPECT_EQ(SpeedOfChoice(window->Drives().Speeds(), 1, false), 12 * 1385);
}

}  // namespace
}  // namespace recorder
