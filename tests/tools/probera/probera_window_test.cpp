// The information tool's window over simulated drives: a failed start, an empty drive, a disc
// of two sessions, the drive's own rows and the summary that Copy takes.
#include "probera_window.h"

#include "blankora_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"
#include "usage_wheel.h"

namespace probera {
namespace {

using toolstest::RunUntil;

// Each test sets up its simulated drives first and only then calls Start, which hands back a
// window whose start-up has ended, well or badly. The test then reads the window's item models and
// summary text. APPDATA and the ini path both point into a temporary folder owned by the fixture.
class ProberaWindowTest : public ::testing::Test {
 protected:
  ProberaWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  // The variable belongs to the whole process, so it goes before the folder it names is deleted
  // with dir_.
  ~ProberaWindowTest() override { ::unsetenv("APPDATA"); }

  // The window, shown and started.
  std::unique_ptr<ProberaWindow> Start() {
    auto window = std::make_unique<ProberaWindow>(context_);
    // The sink and the signal are hooked up before show(), so nothing reported during start-up can
    // be missed.
    window->SetFailureSink([this](const recorder::StartupFailureView& view) { failure_ = view; });
    bool started = false;
    QObject::connect(window.get(), &ProberaWindow::StartedUp, [&] { started = true; });
    window->show();
    // StartedUp has to come after a failed start too: the test without drives also waits here.
    RunUntil([&] { return started; });
    return window;
  }

  QTemporaryDir dir_;
  // Declared after dir_ because its initialisers take paths from it; members are built in
  // declaration order.
  framework::ToolContext context_{QStringLiteral("probera"),
                                  std::make_unique<framework::RecordingDesktop>(), dir_.path(),
                                  dir_.filePath(QStringLiteral("appdata/quillmere.ini"))};
  std::optional<recorder::StartupFailureView> failure_;
};

TEST_F(ProberaWindowTest, NoDriveShowsTheFailureAndCloses) {
  toolstest::SimulatedDrives drives;
  auto window = Start();
  // Stops the test here, since the next line dereferences the optional.
  ASSERT_TRUE(failure_);
  EXPECT_EQ(failure_->caption, QStringLiteral("Error 452"));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ProberaWindowTest, AnEmptyDriveShowsNoDiscAndTheDrive) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start();
  EXPECT_FALSE(failure_);
  ASSERT_EQ(window->InfoRows().rowCount(), 1);
  EXPECT_EQ(window->InfoRows().item(0)->text(), QStringLiteral("No disc"));
  EXPECT_EQ(window->Tree().rowCount(), 0);
  EXPECT_EQ(window->Wheel().toolTip(), QStringLiteral("0%"));
  EXPECT_EQ(window->Drives().SpeedBox().count(), 6);
  EXPECT_EQ(window->Drives().SpeedBox().currentText(), QStringLiteral("52x"));
  const QStringList summary = window->SummaryText().split(QLatin1Char('\n'));
  EXPECT_EQ(summary.value(0), QStringLiteral("No disc"));
  EXPECT_EQ(summary.value(1), QString()) << "no write speed without a disc";
  EXPECT_EQ(summary.value(2), QStringLiteral("Vendor: QUILLMRE"));
  // 30 lines: the two checked above, then 28 that begin with the vendor at index 2.
  EXPECT_EQ(summary.size(), 2 + 11 + 17);
  EXPECT_EQ(window->DriveRows().rowCount(), 13);
  EXPECT_EQ(window->MediaRows().rowCount(), 20);
  // A recorder writes DVD+R; nobody writes a pressed disc.
  const auto media = window->MediaRows().findItems(QStringLiteral("DVD-ROM"));
  ASSERT_EQ(media.size(), 1);
  EXPECT_EQ(window->MediaRows().item(media[0]->row(), 2)->text(), QStringLiteral("-"));
  window->CopySummary();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), window->SummaryText());
}

TEST_F(ProberaWindowTest, ATwoSessionDiscIsShownSessionBySession) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  // Drives are numbered from 1 in the order they are added, so the disc in "b" is reached as 2,
  // both in the component and in the window.
  drives.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  QTemporaryDir source;
  toolstest::WriteFile(source.filePath(QStringLiteral("one.txt")), "one\n");
  toolstest::WriteFile(source.filePath(QStringLiteral("two.txt")), "two\n");
  QString secondStart;  // where the engine says the second session begins
  {
    // The component lives only in this block and is gone before the window opens the same drives.
    framework::sdk::TYarrowkinSDK sdk;
    ASSERT_FALSE(recorder::ScanDrives(sdk, true).drives.isEmpty());
    sdk.SetBurnDevice(2);
    discfixtures::BurnSession(sdk, source.filePath(QStringLiteral("one.txt")));
    discfixtures::BurnSession(sdk, source.filePath(QStringLiteral("two.txt")));
    ASSERT_TRUE(sdk.GetSessionInformation(-1, 2));
    secondStart = QString::number(sdk.SessionInformation().StartLBA);
  }
  auto window = Start();
  bool refreshed = false;
  // Connected after Start, so a refresh during start-up cannot end the wait below.
  QObject::connect(window.get(), &ProberaWindow::Refreshed, [&] { refreshed = true; });
  window->Drives().ChooseDrive(2);
  // The test raises the signal itself, with the number just chosen, as a user's pick would.
  emit window->Drives().DriveChosen(2);
  RunUntil([&] { return refreshed; });
  ASSERT_EQ(window->Tree().rowCount(), 1);
  QStandardItem* disc = window->Tree().item(0);
  EXPECT_EQ(disc->text(), QStringLiteral("DVD+R"));
  ASSERT_EQ(disc->rowCount(), 2);
  EXPECT_TRUE(disc->child(1)->text().startsWith(QStringLiteral("Session 2: ")));
  // Track numbers run on across sessions: the first track of session 2 is track 2.
  EXPECT_TRUE(disc->child(1)->child(0)->text().startsWith(QStringLiteral("Track 2: ")));
  EXPECT_EQ(window->InfoRows().item(1, 1)->text(), QStringLiteral("Incomplete disc"));
  EXPECT_EQ(window->InfoRows().item(5, 1)->text(), QStringLiteral("2"));
  const QString summary = window->SummaryText();
  EXPECT_TRUE(summary.contains(QStringLiteral("\n -Session 2: ")));
  // Each session with its own track, start and file systems, none of them another's.
  const QStringList discPart = summary.split(QLatin1Char('\n')).mid(0, 8);
  // Eight lines: the disc, three for each of two sessions, and the status. The dashes give the
  // depth, and files of four bytes round down to 0 MB.
  const QStringList expected = {
      QStringLiteral("DVD+R"),
      QStringLiteral(" -Session 1: 0 MB, LBA: 0"),
      QStringLiteral(" --Track 1: 0 MB, LBA: 0, MODE1"),
      QStringLiteral(" ---ISO9660 + Joliet"),
      QStringLiteral(" -Session 2: 0 MB, LBA: ") + secondStart,
      QStringLiteral(" --Track 2: 0 MB, LBA: ") + secondStart + QStringLiteral(", MODE1"),
      QStringLiteral(" ---ISO9660 + Joliet"),
      QStringLiteral("Disc status: Incomplete disc")};
  EXPECT_EQ(discPart, expected);
  // Were the second start 0, the comparison above could not tell it from the first session's.
  EXPECT_NE(secondStart, QStringLiteral("0"));
  // The line breaks on both sides pin the whole line, so a longer speed text with the same
  // beginning does not match.
  EXPECT_TRUE(summary.contains(QStringLiteral("\nCurrent write speed: ") +
                               window->Drives().SpeedBox().itemText(0) + QLatin1Char('\n')));
}

// What Probera tells of a rewritable disc before and after Blankora erased it: the disc with
// its data, then an empty disc.
TEST_F(ProberaWindowTest, ADiscErasedByBlankoraIsDescribedAsEmpty) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+rw"));
  discfixtures::BurnSmallSession();
  // Finds the row by its label, not its position. A missing or repeated label gives an empty
  // string, which fails the comparison instead of reading a null item.
  const auto status = [](ProberaWindow& window) {
    const auto rows = window.InfoRows().findItems(QStringLiteral("Disc status"));
    return rows.size() == 1 ? window.InfoRows().item(rows[0]->row(), 1)->text() : QString();
  };
  {
    // This window is destroyed at the end of the block, before the eraser opens the drive.
    auto window = Start();
    EXPECT_EQ(status(*window), QStringLiteral("Complete disc"));
    ASSERT_EQ(window->Tree().rowCount(), 1);
    EXPECT_TRUE(window->Tree().item(0)->hasChildren());
  }
  {
    framework::ToolContext eraserContext(
        QStringLiteral("blankora"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        dir_.filePath(QStringLiteral("appdata/quillmere.ini")));
    blankora::BlankoraWindow eraser(eraserContext);
    QString told;
    eraser.SetReportSink([&](const QString& text, bool) { told = text; });
    bool started = false;
    QObject::connect(&eraser, &blankora::BlankoraWindow::StartedUp, [&] { started = true; });
    eraser.show();
    RunUntil([&] { return started; });
    eraser.Erase();
    // Read straight after Erase() with no wait, so the report must arrive before that call
    // returns. A failed erase ends the test, as the checks below would describe the old disc.
    ASSERT_EQ(told, QStringLiteral("Disc erased successfully."));
  }
  auto window = Start();
  EXPECT_EQ(status(*window), QStringLiteral("Empty disc"));
  // An empty disc keeps its top row, without which item(0) would be null; a drive with no disc has
  // no rows at all.
  ASSERT_EQ(window->Tree().rowCount(), 1);
  EXPECT_EQ(window->Tree().item(0)->text(), QStringLiteral("DVD+RW"));
  EXPECT_TRUE(window->SummaryText().contains(QStringLiteral("\nDisc status: Empty disc\n")));
}

}  // namespace
}  // namespace probera
