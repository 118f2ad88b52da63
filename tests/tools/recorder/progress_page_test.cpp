// The progress page and the erase offer: the figures' rules, the page following a job's stored
// progress to its end, the cancel, the end of a run (shutting down, closing), and the erase
// offer over simulated recorders.
#include "recorder/progress_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/job_end.h"
#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"
#include "recorder/drive_scan.h"
#include "recorder/erase_form.h"
#include "recorder/erase_offer.h"
#include "tools_test_support.h"
#include "window/tool_window.h"

namespace recorder {
namespace {

using framework::LogKind;
using framework::sdk::TMediumTypeCode;
using toolstest::RunUntil;

TEST(ProgressRulesTest, SpeedAndTimeLeftAreMeasuredPastTheFirstTenMillionBytes) {
  SpeedMeter meter(150);
  meter.Second(9'999'999, 100'000'000);
  EXPECT_EQ(meter.AverageSpeed(QStringLiteral("KB/s")), QString()) << "nothing measured yet";
  EXPECT_FALSE(meter.Remaining());
  // Two seconds past the mark, 2 x 1,244,160 bytes (1215 KB/s, 8.1x on CD) further on.
  meter.Second(10'000'000 + 1'244'160, 100'000'000);
  meter.Second(10'000'000 + 2 * 1'244'160, 100'000'000);
  EXPECT_EQ(meter.AverageSpeed(QStringLiteral("KB/s")),
            QLocale().toString(8.1, 'f', 1) + QStringLiteral("x (1215 KB/s)"));
  ASSERT_TRUE(meter.Remaining());
  EXPECT_EQ(*meter.Remaining(), std::llround(100'000'000.0 / (2 * 1'244'160) * 2 - 2));
  // Exactly at the mark nothing was written past it: no division by zero.
  SpeedMeter still(1385);
  still.Second(10'000'000, 100'000'000);
  EXPECT_EQ(still.AverageSpeed(QStringLiteral("KB/s")), QString());
}

TEST(ProgressRulesTest, FiguresOfTheEngine) {
  struct Case {
    float percent;
    std::optional<int> shown;
  };
  for (const Case& c :
       {Case{-0.6f, std::nullopt}, Case{0.4f, 0}, Case{42.5f, 43}, Case{100.4f, 100},
        Case{100.6f, std::nullopt}, Case{std::nanf(""), std::nullopt}}) {
    EXPECT_EQ(PercentOf(c.percent), c.shown) << c.percent;
  }
  const ProgressWords words;
  EXPECT_EQ(WrittenText(80 * 1048576.0, 100 * 1048576.0, words),
            QStringLiteral("80 of 100 MB written"));
  EXPECT_EQ(WrittenText(2, 1, words), QString()) << "more than the total is not shown";
  EXPECT_EQ(SizeText(1073741824.0, words), QLocale().toString(1024) + QStringLiteral(" MB"));
  EXPECT_EQ(SizeText(1073741825.0, words), QLocale().toString(1.0, 'f', 2) + QStringLiteral(" GB"));
  EXPECT_EQ(CaptionText(QStringLiteral("Burn"), 42, false), QStringLiteral("42% Burn"));
  EXPECT_EQ(CaptionText(QStringLiteral("Burn"), 42, true), QStringLiteral("100% Burn"));
  EXPECT_EQ(CaptionText(QStringLiteral("Burn"), 100, false), QStringLiteral("100% Burn"));
  for (const auto& [code, unit] :
       std::vector<std::pair<TMediumTypeCode, int>>{{TMediumTypeCode::mtcUnknown, 1385},
                                                    {TMediumTypeCode::mtcCD_ROM, 150},
                                                    {TMediumTypeCode::mtcCD_R, 150},
                                                    {TMediumTypeCode::mtcCD_RW, 150},
                                                    {TMediumTypeCode::mtcDD_CD_R, 1385},
                                                    {TMediumTypeCode::mtcDVD_PLUS_R, 1385},
                                                    {TMediumTypeCode::mtcBluray_R, 4495},
                                                    {TMediumTypeCode::mtcBluray_RE, 4495},
                                                    {TMediumTypeCode::mtcBluray_ROM, 1385}}) {
    EXPECT_EQ(SpeedUnitOf(code), unit) << static_cast<int>(code);
  }
  CopyCount copies{2, 0};
  EXPECT_EQ(copies.Header(words), QStringLiteral("Disc #1 of 2"));
  ++copies.done;
  EXPECT_TRUE(copies.More());
  copies.Stop();
  EXPECT_FALSE(copies.More());
}

class ProgressPageTest : public ::testing::Test {
 protected:
  ProgressPageTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
    auto desktop = std::make_unique<framework::RecordingDesktop>();
    desktop_ = desktop.get();
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("imprina"), std::move(desktop), dir_.path(),
        dir_.filePath(QStringLiteral("quillmere.ini")));
    window_ = std::make_unique<window::ToolWindow>(*context_, QString());
    runner_ = std::make_unique<framework::JobRunner>(*desktop_, [this] { ++aborts_; });
    page_ = new ProgressPage(*window_, *runner_, {false, true, true});
    page_->AddTexts(window_->Texts());
    window_->setCentralWidget(page_);
    window_->show();
  }
  ~ProgressPageTest() override { ::unsetenv("APPDATA"); }

  // A job whose start the engine accepted.
  void StartJob() {
    bool started = false;
    QObject::connect(runner_.get(), &framework::JobRunner::Started, [&] { started = true; });
    ASSERT_TRUE(runner_->Start([] { return 0; }));
    RunUntil([&] { return started; });
  }

  QTemporaryDir dir_;
  framework::RecordingDesktop* desktop_;
  std::unique_ptr<framework::ToolContext> context_;
  std::unique_ptr<window::ToolWindow> window_;
  std::unique_ptr<framework::JobRunner> runner_;
  ProgressPage* page_;
  int aborts_ = 0;
};

// The page shows the stored progress: bars, action line, amounts and the caption's
// percentage; it tells the first progress event and the closing once, and stops at the end.
TEST_F(ProgressPageTest, FollowsAJobToItsEnd) {
  std::vector<double> first;
  int finalizing = 0;
  QObject::connect(page_, &ProgressPage::FirstProgress,
                   [&](double size) { first.push_back(size); });
  QObject::connect(page_, &ProgressPage::Finalizing, [&] { ++finalizing; });
  page_->Enter(QStringLiteral("Burn Image"));
  EXPECT_EQ(page_->Remaining().text(), QStringLiteral("calculation..."));
  EXPECT_TRUE(page_->CancelButton().isVisibleTo(window_.get()));
  EXPECT_FALSE(page_->AdvanceButton().isVisibleTo(window_.get()));
  page_->StartClock();
  page_->Follow(QStringLiteral("Writing to disc..."), 1385);
  StartJob();
  page_->Refresh();
  EXPECT_TRUE(first.empty()) << "nothing until the engine reports";

  runner_->OnProcess(42.4f, 87.6f, 50, 80 * 1048576.0, 100 * 1048576.0);
  page_->Refresh();
  page_->Refresh();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.front(), 100 * 1048576.0);
  EXPECT_EQ(page_->DiscBar().value(), 42);
  EXPECT_EQ(page_->BufferBar()->value(), 88);
  EXPECT_EQ(page_->BufferValue().text(), QStringLiteral("88%"));
  EXPECT_EQ(page_->ActionLine().text(), QStringLiteral("Writing to disc... 42%"));
  EXPECT_EQ(page_->Written().text(), QStringLiteral("80 of 100 MB written"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("42% Burn Image"));
  EXPECT_TRUE(desktop_->Calls().contains(QStringLiteral("Taskbar normal 42")));

  // A figure out of range keeps what was shown.
  runner_->OnProcess(250, -3, 0, 81 * 1048576.0, 100 * 1048576.0);
  page_->Refresh();
  EXPECT_EQ(page_->DiscBar().value(), 42);
  EXPECT_EQ(page_->BufferBar()->value(), 88);

  runner_->OnFinalize();
  page_->Refresh();
  page_->Refresh();
  EXPECT_EQ(finalizing, 1);
  EXPECT_EQ(page_->ActionLine().text(), QStringLiteral("Closing track..."));
  EXPECT_EQ(page_->DiscBar().value(), 100);
  EXPECT_EQ(page_->BufferBar()->value(), 0);
  EXPECT_EQ(page_->Remaining().text(), QStringLiteral("..."));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("100% Burn Image"));
  ASSERT_FALSE(window_->Log().Lines().empty());
  EXPECT_TRUE(window_->Log().Lines().back().text.endsWith(QStringLiteral("] Closing track")));

  std::optional<framework::JobResult> result;
  QObject::connect(runner_.get(), &framework::JobRunner::Finished,
                   [&](const framework::JobResult& r) { result = r; });
  runner_->OnBurnDone(QString());
  runner_->OnJobDone();
  ASSERT_TRUE(result && result->Succeeded());
  page_->JobEnded(true);
  page_->LogTotalTime();
  page_->RunEnded(true);
  EXPECT_FALSE(page_->CancelButton().isVisibleTo(window_.get()));
  EXPECT_FALSE(page_->ShutdownBox().isVisibleTo(window_.get()));
  EXPECT_FALSE(page_->VerifyBox()->isVisibleTo(window_.get()));
  EXPECT_TRUE(page_->AdvanceButton().isVisibleTo(window_.get()));
  // The result page reads as a success: whole, with the run's time.
  EXPECT_EQ(page_->DiscBar().value(), 100);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("100% Burn Image"));
  EXPECT_EQ(page_->Elapsed().text(), page_->ElapsedText());
  EXPECT_TRUE(page_->Elapsed().text().startsWith(QStringLiteral("00:00:")));
  EXPECT_EQ(page_->Remaining().text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(window_->Log().Lines().back().kind, LogKind::Summary);
  EXPECT_TRUE(window_->Log().Lines().back().text.startsWith(QStringLiteral("Total time: 00:00:")));

  page_->Leave();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Burn Image"));
  EXPECT_TRUE(window_->Log().Lines().empty());
  EXPECT_EQ(desktop_->Calls().back(), QStringLiteral("Taskbar none 0"));
}

// After Cancel the figures stay where they are, whatever the engine still reports.
// An image job counts sectors: the amounts are shown in bytes all the same.
TEST_F(ProgressPageTest, AnImageJobsSectorsAreShownAsBytes) {
  std::vector<double> first;
  QObject::connect(page_, &ProgressPage::FirstProgress,
                   [&](double size) { first.push_back(size); });
  page_->Enter(QStringLiteral("Copy"));
  page_->Follow(QStringLiteral("Copying to image..."), 1385, ProgressPage::Stage::Image,
                ProgressPage::kSectorBytes);
  StartJob();
  runner_->OnProcess(50, 0, 0, 5 * 512, 10 * 512);
  page_->Refresh();
  EXPECT_EQ(page_->Written().text(), QStringLiteral("5 of 10 MB written"));
  EXPECT_EQ(first, std::vector<double>{10 * 1048576.0});
}

// The first of two stages, once ended well, stands whole and the run at its half while the
// second is prepared, whatever the last tick showed.
TEST_F(ProgressPageTest, AFinishedFirstStageStandsAtHalf) {
  auto* page = new ProgressPage(*window_, *runner_, {true, true, false});
  page->AddTexts(window_->Texts());
  window_->setCentralWidget(page);
  page->Enter(QStringLiteral("Copy Disc"), true);
  page->Follow(QStringLiteral("Copying to image"), 1385, ProgressPage::Stage::Image,
               ProgressPage::kSectorBytes);
  StartJob();
  runner_->OnProcess(97, 0, 0, 97, 100);
  page->Refresh();
  ASSERT_EQ(page->ImageBar()->value(), 97);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("48% Copy Disc"));
  runner_->OnBurnDone(QString());
  runner_->OnJobDone();
  page->JobEnded(true);
  EXPECT_EQ(page->ImageBar()->value(), 100);
  EXPECT_EQ(page->DiscBar().value(), 0);
  EXPECT_EQ(page->ActionLine().text(), QStringLiteral("Copying to image 100%"));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("50% Copy Disc"));
  EXPECT_EQ(desktop_->Calls().back(), QStringLiteral("Taskbar normal 50"));
}

TEST(JobEndTest, ASuccessStandsWholeAndAnyOtherEndStopsWhereItWas) {
  const framework::JobEndView good = framework::JobEndViewOf(true, QStringLiteral("Burn"), 42);
  EXPECT_EQ(good.caption, QStringLiteral("100% Burn"));
  EXPECT_EQ(good.percent, 100);
  EXPECT_EQ(good.remaining, QStringLiteral("00:00:00"));
  EXPECT_EQ(good.taskbar, framework::TaskbarStyle::Normal);
  EXPECT_EQ(good.taskbarPercent, 100);
  const framework::JobEndView bad = framework::JobEndViewOf(false, QStringLiteral("Burn"), 42);
  EXPECT_EQ(bad.caption, QStringLiteral("Burn")) << "no percentage claims work not done";
  EXPECT_EQ(bad.percent, std::nullopt);
  EXPECT_EQ(bad.remaining, QStringLiteral("..."));
  EXPECT_EQ(bad.taskbar, framework::TaskbarStyle::Error);
  EXPECT_EQ(bad.taskbarPercent, 42);
}

// A job that fails, or is cancelled, while its disc is being closed (the caption at 100%
// then) leaves a result page that does not claim it finished; a read-back that fails after a
// good burn fails the run the same way.
TEST_F(ProgressPageTest, AFailedOrCancelledRunDoesNotReadAsFinished) {
  for (const char* end : {"failed", "cancelled", "unverified"}) {
    SCOPED_TRACE(end);
    const std::string how = end;
    page_->Enter(QStringLiteral("Burn Image"));
    page_->StartClock();
    page_->Follow(QStringLiteral("Writing to disc..."), 1385);
    StartJob();
    runner_->OnProcess(60, 80, 0, 60 * 1048576.0, 100 * 1048576.0);
    page_->Refresh();
    if (how == "cancelled") page_->Cancelling();
    runner_->OnFinalize();
    page_->Refresh();
    EXPECT_EQ(window_->windowTitle(), how == "cancelled" ? QStringLiteral("60% Burn Image")
                                                         : QStringLiteral("100% Burn Image"));
    runner_->OnBurnDone(how == "unverified" ? QString() : QStringLiteral("Write error"));
    runner_->OnJobDone();
    RunUntil([&] { return !runner_->Busy(); });
    page_->JobEnded(how == "unverified");
    page_->RunEnded(false);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Burn Image"));
    EXPECT_EQ(page_->Remaining().text(), QStringLiteral("..."));
    EXPECT_EQ(page_->BufferValue().text(), QStringLiteral("0%"));
    EXPECT_NE(page_->Elapsed().text(), QStringLiteral("..."));
    // The bar stays where the job stopped: closing the disc had filled it, a cancel had not.
    EXPECT_EQ(page_->DiscBar().value(), how == "cancelled" ? 60 : 100);
    EXPECT_EQ(desktop_->Calls().back(), how == "cancelled" ? QStringLiteral("Taskbar error 60")
                                                           : QStringLiteral("Taskbar error 100"));
    page_->Leave();
  }
}

// The result page's menus offer the window's own commands, whatever the tool disabled for
// the job; back on the first page the menus are as the tool left them.
TEST_F(ProgressPageTest, TheResultPageOffersExitAndHelp) {
  auto* file = window_->menuBar()->addMenu(QStringLiteral("File"));
  auto* burn = file->addAction(QStringLiteral("Burn"));
  auto* recorder = window_->menuBar()->addMenu(QStringLiteral("Recorder"));
  recorder->addAction(QStringLiteral("Erase"));
  auto* help = window_->menuBar()->addMenu(QStringLiteral("Help"));
  window_->AddWindowCommands(file, help);
  window_->Texts().Apply();
  QAction* exit = nullptr;
  for (QAction* a : file->actions()) {
    if (a->text() == QStringLiteral("Exit")) exit = a;
  }
  ASSERT_NE(exit, nullptr);
  for (QMenu* m : {file, recorder, help}) m->menuAction()->setEnabled(false);

  page_->Enter(QStringLiteral("Burn Image"));
  page_->RunEnded(true);
  EXPECT_TRUE(file->menuAction()->isEnabled());
  EXPECT_TRUE(help->menuAction()->isEnabled());
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_FALSE(burn->isEnabled()) << "the job's commands wait for the first page";
  EXPECT_FALSE(recorder->menuAction()->isEnabled()) << "no menu opens empty";
  exit->trigger();
  EXPECT_FALSE(window_->isVisible()) << "Exit closes the window";

  window_->show();
  page_->Leave();
  for (QMenu* m : {file, recorder, help}) EXPECT_FALSE(m->menuAction()->isEnabled());
  EXPECT_TRUE(burn->isEnabled());
}

// The simulated recorder reports its buffer as a drive does, the engine passes it on, and
// the page shows it moving while the disc is written.
TEST_F(ProgressPageTest, TheBufferMovesDuringASimulatedBurn) {
  toolstest::SimulatedDrives drives;
  // Each write takes a little while, as on a drive, so that progress is reported between them.
  toolstest::WriteFile(
      drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r")) + QStringLiteral("/drive.ini"),
      "[disc]\ntype = dvd+r\n[speed]\nwrite_delay_ms = 4\n");
  framework::sdk::TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, true).failure, QString());
  sdk.SetBurnDevice(1);
  runner_->Attach(sdk);
  QTemporaryDir source;
  QFile file(source.filePath(QStringLiteral("big.bin")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.write(QByteArray(16 << 20, 'q')) == 16 << 20);
  file.close();
  sdk.SetProjectType(framework::sdk::TProjectType::ptData);
  ASSERT_TRUE(sdk.AddFile(file.fileName(), QStringLiteral("\\"), QString(), false,
                          framework::sdk::TSavePath::spDontSavePath));
  ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();

  std::set<int> reported, shown;
  QObject::connect(&sdk, &framework::sdk::TYarrowkinSDK::OnProcess,
                   [&](float, float buffer, float, double, double) {
                     reported.insert(static_cast<int>(buffer));
                     page_->Refresh();
                     shown.insert(page_->BufferBar()->value());
                   });
  std::optional<framework::JobResult> result;
  QObject::connect(runner_.get(), &framework::JobRunner::Finished,
                   [&](const framework::JobResult& r) { result = r; });
  page_->Enter(QStringLiteral("Burn Image"));
  page_->Follow(QStringLiteral("Writing to disc..."), 1385);
  ASSERT_TRUE(runner_->Start([&sdk] { return sdk.Burn() ? 0 : sdk.LastError(); }));
  RunUntil([&] { return result.has_value(); });
  ASSERT_TRUE(result->Succeeded()) << result->error.toStdString();
  EXPECT_GT(*reported.rbegin(), 0) << "the engine passes the recorder's buffer on";
  EXPECT_GT(*shown.rbegin(), 0) << "the page shows it";
  page_->JobEnded(true);
  EXPECT_EQ(page_->BufferBar()->value(), 0) << "and it is empty once the job is over";
}

TEST_F(ProgressPageTest, CancellingFreezesTheFigures) {
  page_->Enter(QStringLiteral("Burn Image"));
  page_->Follow(QStringLiteral("Writing to disc..."), 150);
  StartJob();
  runner_->OnProcess(10, 50, 0, 1048576.0, 10 * 1048576.0);
  page_->Refresh();
  page_->Cancelling();
  EXPECT_FALSE(page_->CancelButton().isEnabled());
  EXPECT_EQ(page_->ActionLine().text(), QStringLiteral("Cancelling..."));
  EXPECT_EQ(window_->Log().Lines().back().kind, LogKind::Error);
  runner_->OnProcess(60, 50, 0, 6 * 1048576.0, 10 * 1048576.0);
  page_->Refresh();
  EXPECT_EQ(page_->DiscBar().value(), 10);
  EXPECT_EQ(page_->ActionLine().text(), QStringLiteral("Cancelling..."));
}

// The page's controls take Alt letters that the menus of the window it is shown in leave free,
// in each tool's window: "Cancel" beside a menu "&Compilation", "Advance" beside "&Advanced";
// no two share one. A letter that a text marks itself stays.
TEST_F(ProgressPageTest, TheControlsTakeLettersTheMenusLeaveFree) {
  for (const char* menu : {"&Compilation", "&Advanced", "&Help"}) {
    window_->menuBar()->addMenu(QString::fromLatin1(menu));
  }
  page_->Enter(QStringLiteral("Burn"));
  QStringList texts;
  for (QAbstractButton* button : page_->findChildren<QAbstractButton*>()) texts << button->text();
  for (QLabel* label : page_->findChildren<QLabel*>()) {
    if (label->buddy()) texts << label->text();
  }
  QString used = QStringLiteral("cah");
  for (const QString& text : texts) {
    const QChar letter = window::MnemonicLetter(text);
    if (letter.isNull()) continue;
    EXPECT_FALSE(used.contains(letter)) << text.toStdString();
    used += letter;
  }
  EXPECT_TRUE(window::MnemonicLetter(page_->CancelButton().text()).isLetter())
      << page_->CancelButton().text().toStdString();
  EXPECT_TRUE(window::MnemonicLetter(page_->AdvanceButton().text()).isLetter())
      << page_->AdvanceButton().text().toStdString();
  EXPECT_EQ(page_->ShutdownBox().text(), QStringLiteral("Shutdown &when done"));
}

// The shut-down box powers the machine off through the session once the run is over, with
// the log saved first whatever SaveLog says; "-X" saves and closes; otherwise the window stays.
TEST_F(ProgressPageTest, TheEndOfARunShutsDownOrClosesWithTheLogSaved) {
  context_->SharedSettings().SetBoolean(QString::fromLatin1(framework::kSharedSection),
                                        QStringLiteral("SaveLog"), false);
  page_->Log(QStringLiteral("Burn process completed successfully"), LogKind::Success);
  EXPECT_FALSE(page_->CloseAfterRun(false));
  EXPECT_TRUE(window_->isVisible());
  page_->SaveLog(false);
  EXPECT_FALSE(QFile::exists(framework::SettingsPaths::LogFile())) << "SaveLog is off";

  page_->CloseAfterRun(true);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(QFile::exists(framework::SettingsPaths::LogFile()));
  EXPECT_FALSE(desktop_->Calls().contains(QStringLiteral("Shutdown")));
  QFile::remove(framework::SettingsPaths::LogFile());

  window_->show();
  page_->ShutdownBox().setChecked(true);
  EXPECT_TRUE(page_->CloseAfterRun(false));
  EXPECT_TRUE(desktop_->Calls().contains(QStringLiteral("Shutdown")));
  EXPECT_FALSE(window_->isVisible());
  QFile log(framework::SettingsPaths::LogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("Burn process completed successfully"));
}

// The offer over simulated recorders: declined, the disc keeps its data; accepted, it is
// erased; a disc the engine cannot erase ends the offer with the engine's reason.
TEST(EraseOfferTest, ErasesOnlyWhenTheUserAgrees) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  drives.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  framework::sdk::TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, true).failure, QString());
  sdk.SetBurnDevice(1);
  QTemporaryDir dir;
  toolstest::WriteFile(dir.filePath(QStringLiteral("a.txt")), "data");
  discfixtures::BurnSession(sdk, dir.filePath(QStringLiteral("a.txt")));
  ASSERT_NE(ReadDisc(sdk).medium.MediumUsedSize, 0);

  framework::RecordingDesktop desktop;
  framework::JobRunner runner(desktop, [&sdk] { sdk.Abort(); });
  runner.Attach(sdk);
  const EraseOfferWords words;
  EraseOffer offer(sdk, runner, words);
  QString asked;
  bool agree = false;
  int forms = 0;
  offer.SetQuestion([&](QWidget*, const QString& text) {
    asked = text;
    return agree;
  });
  offer.SetFormRunner([&](EraseForm& form) {
    ++forms;
    form.exec();
  });
  EXPECT_EQ(offer.Run(nullptr).answer, EraseOfferAnswer::Declined);
  EXPECT_EQ(asked, QStringLiteral("The rewritable disc you inserted is not empty.\nAll data on "
                                  "the disc will be erased.\n\nClick OK, to erase the disc and "
                                  "continue recording."));
  EXPECT_EQ(forms, 0);
  EXPECT_NE(ReadDisc(sdk).medium.MediumUsedSize, 0);

  agree = true;
  const EraseOfferResult erased = offer.Run(nullptr);
  EXPECT_EQ(erased.answer, EraseOfferAnswer::Erased) << erased.error.toStdString();
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(ReadDisc(sdk).medium.MediumStatus, framework::sdk::TMediumStatus::mtEmptyDisk);

  sdk.SetBurnDevice(2);
  const EraseOfferResult refused = offer.Run(nullptr);
  EXPECT_EQ(refused.answer, EraseOfferAnswer::Failed);
  EXPECT_FALSE(refused.error.isEmpty());
  EXPECT_FALSE(runner.Busy());
}

}  // namespace
}  // namespace recorder
