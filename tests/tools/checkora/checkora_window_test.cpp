// The verification tool's window over simulated drives: the files that cannot be read, a disc
// whose file system cannot be read, an empty drive, and the order of the list.
#include "checkora_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"

namespace checkora {
namespace {

using toolstest::RunUntil;

// Fixture that gives each test its own temporary folder for the settings and collects what the
// window reports as pairs of text and error flag. A test sets up its simulated drives first, then
// calls Start(), then drives the window and compares reports_, the window's list and its status.
class CheckoraWindowTest : public ::testing::Test {
 protected:
  CheckoraWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~CheckoraWindowTest() override { ::unsetenv("APPDATA"); }

  // Returns a window that has already emitted StartedUp, so a test can call Verify() at once. The
  // signal is connected before show(), because one emitted while the window is being shown would
  // otherwise be missed and the wait would not end on it.
  std::unique_ptr<CheckoraWindow> Start() {
    auto window = std::make_unique<CheckoraWindow>(context_);
    // The sink writes into the fixture, so the window must not outlive it; the tests hold the
    // window in a local variable.
    window->SetReportSink([this](const QString& text, bool error) {
      reports_.push_back({text, error});
    });
    bool started = false;
    QObject::connect(window.get(), &CheckoraWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }
  // Reads the first column in the model's own row order, so a sort shows up here only when it
  // moves the rows of the model itself.
  QStringList Names(CheckoraWindow& window) {
    QStringList names;
    for (int r = 0; r < window.Files().rowCount(); ++r) names << window.Files().item(r)->text();
    return names;
  }

  // Must stay declared before context_, whose initialiser already takes paths from it; members are
  // built in the order of declaration.
  QTemporaryDir dir_;
  framework::ToolContext context_{QStringLiteral("checkora"),
                                  std::make_unique<framework::RecordingDesktop>(), dir_.path(),
                                  dir_.filePath(QStringLiteral("appdata/quillmere.ini"))};
  std::vector<std::pair<QString, bool>> reports_;
};

// Finds where each file lies on a clean copy of the disc, then makes one of its sectors bad.
QString BadSectorIn(const QString& drive, const std::map<QString, QByteArray>& files,
                    const QStringList& names) {
  // Callers pass this function's result as an argument to their own PutIsoDisc, so this fault-free
  // disc is in the drive first and is then replaced by one with the same files and the bad
  // sectors. The addresses hold only if both discs are laid out alike.
  discfixtures::PutIsoDisc(drive, files);
  framework::sdk::TYarrowkinSDK sdk;
  EXPECT_FALSE(recorder::ScanDrives(sdk, false).drives.isEmpty());
  sdk.SetBurnDevice(1);
  const uint64_t session = sdk.OpenDiskSession(-1);
  QStringList sectors;
  // Only these two folders are searched, so a test file has to lie in one of them to be found.
  for (const QString& folder : {QString(), QStringLiteral("\\dir")}) {
    std::vector<framework::sdk::TFileEntry> entries;
    sdk.ReadDirectory(session, folder, entries);
    for (const auto& e : entries) {
      // The sector after the file's first, so the file must be longer than one sector: 20000 bytes
      // fill ten sectors of 2048. Files at 100 and 204 give "unreadable = 101, 205".
      if (names.contains(e.FileName)) sectors << QString::number(e.Address + 1);
    }
  }
  sdk.CloseDiskSession(session);
  // Catches a name that was not found, or one found in both folders. It is an EXPECT because
  // ASSERT returns without a value, which a function returning a QString does not allow.
  EXPECT_EQ(sectors.size(), names.size());
  return QStringLiteral("unreadable = ") + sectors.join(QStringLiteral(", "));
}

TEST_F(CheckoraWindowTest, ListsExactlyTheFileWithTheBadSector) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  const auto files = discfixtures::SampleFiles();
  discfixtures::PutIsoDisc(drive, files, BadSectorIn(drive, files, {QStringLiteral("big.bin")}));
  auto window = Start();
  window->Verify();
  ASSERT_EQ(reports_.size(), 1u);
  // The count includes the file that failed: all three were checked, one of them with an error.
  EXPECT_EQ(reports_[0].first, QStringLiteral("Verify process failed.\n\n3 files checked"));
  EXPECT_TRUE(reports_[0].second);
  ASSERT_EQ(window->Files().rowCount(), 1);
  EXPECT_EQ(window->Files().item(0, 0)->text(), QStringLiteral("big.bin"));
  EXPECT_EQ(window->Files().item(0, 1)->text(), QStringLiteral("/dir/")) << "shown with /";
  EXPECT_EQ(window->Files().item(0, 2)->text(), QStringLiteral("Unable to read file"));
  EXPECT_EQ(window->Status().text(), QStringLiteral("Errors: 1"));
  EXPECT_EQ(window->FilesChecked(), 3);
}

TEST_F(CheckoraWindowTest, AGoodDiscSucceedsAndAnUnreadableOneDoesNot) {
  toolstest::SimulatedDrives drives;
  discfixtures::PutIsoDisc(drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom")),
                           discfixtures::SampleFiles());
  // No image is put on this disc, so there is a medium but no file system to walk.
  drives.Add(QStringLiteral("b"), QStringLiteral("dvd+rw"));
  drives.Add(QStringLiteral("c"), QStringLiteral("none"));
  auto window = Start();
  window->Verify();
  // The first Verify() ran on drive "a"; slots count from 1, so 2 and 3 are "b" and "c" in the
  // order they were added.
  for (int slot : {2, 3}) {
    window->Drives().ChooseDrive(slot);
    window->Verify();
  }
  const std::vector<std::pair<QString, bool>> expected = {
      {"Verify process completed successfully.\n\n3 files checked", false},
      {"Verify process failed.\n\nThe file system of the disc could not be read.", true},
      {"There is no disc in the drive.", true}};
  EXPECT_EQ(reports_, expected);
}

// Cancel in the verify form stops the walk: the run says it was cancelled, never that it
// succeeded, with the files counted so far, and the window can close afterwards.
TEST_F(CheckoraWindowTest, ACancelledRunIsNoSuccessAndTheWindowCloses) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(drive, {{QStringLiteral("a.dat"), QByteArray(64 << 20, 'a')},
                                   {QStringLiteral("b.txt"), "b\n"}});
  auto window = Start();
  // Rejects the form as soon as the walk announces that it is reading. With the form as the
  // connection's context object, the connection ends with the form and the lambda cannot use a
  // dead reference.
  window->SetVerifyFormHook([](QDialog& form, recorder::ReadBack& walk) {
    QObject::connect(&walk, &recorder::ReadBack::Reading, &form, [&form] { form.reject(); });
  });
  window->Verify();
  ASSERT_EQ(reports_.size(), 1u);
  // The file being read when the cancel came is counted, the other one is not. It is not listed as
  // a failure either, so the list stays empty.
  EXPECT_EQ(reports_[0].first, QStringLiteral("Verify process cancelled.\n\n1 files checked"));
  EXPECT_TRUE(reports_[0].second);
  EXPECT_EQ(window->Files().rowCount(), 0);
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
}

// Each cause is set alone and cleared before the next, so every verdict rests on one field. Which
// cause wins when several are set together is not pinned down here.
TEST(VerifyOutcomeTest, OnlyAWholeRunWithoutFailuresSucceeds) {
  recorder::ReadBackResult result;
  EXPECT_EQ(OutcomeOf(result), VerifyOutcome::Succeeded);
  result.cancelled = true;
  EXPECT_EQ(OutcomeOf(result), VerifyOutcome::Cancelled);
  result.cancelled = false;
  result.treeUnreadable = true;
  EXPECT_EQ(OutcomeOf(result), VerifyOutcome::Unreadable);
  result.treeUnreadable = false;
  result.failures.push_back({QStringLiteral("a"), QStringLiteral("\\")});
  EXPECT_EQ(OutcomeOf(result), VerifyOutcome::Failed);
}

// Any header sorts by name, ignoring case; the same header again reverses; columns are kept.
TEST_F(CheckoraWindowTest, HeadersSortByNameAndColumnsAreKept) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  std::map<QString, QByteArray> files = {{QStringLiteral("b.bin"), QByteArray(20000, 'b')},
                                         {QStringLiteral("A.bin"), QByteArray(20000, 'a')},
                                         {QStringLiteral("dir/c.bin"), QByteArray(20000, 'c')}};
  // All three files are made unreadable because the list holds only failures, and the sort needs
  // three rows.
  const QStringList bad = {QStringLiteral("b.bin"), QStringLiteral("A.bin"),
                           QStringLiteral("c.bin")};
  discfixtures::PutIsoDisc(drive, files, BadSectorIn(drive, files, bad));
  {
    auto window = Start();
    window->Verify();
    ASSERT_EQ(window->Files().rowCount(), 3);
    window->SortByHeader(1);
    EXPECT_EQ(Names(*window), (QStringList{"A.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(window->FileView().header()->sortIndicatorOrder(), Qt::AscendingOrder);
    window->SortByHeader(1);
    EXPECT_EQ(Names(*window), (QStringList{"c.bin", "b.bin", "A.bin"}));
    EXPECT_EQ(window->FileView().header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A different header starts ascending again, although the last order was descending, and the
    // rows still follow the names, not the column clicked.
    window->SortByHeader(2);
    EXPECT_EQ(Names(*window), (QStringList{"A.bin", "b.bin", "c.bin"}));
    EXPECT_EQ(window->FileView().header()->sortIndicatorSection(), 2);
    window->FileView().setColumnWidth(1, 321);
    window->close();
  }
  // Read only after the first window has been closed and destroyed, through a new Settings object
  // on the same file. The keys count columns from 1, so model column 1 is "Column2"; the default
  // of 0 would show that nothing had been saved.
  framework::Settings saved(dir_.filePath(QStringLiteral("appdata/quillmere.ini")));
  EXPECT_EQ(saved.Integer(QStringLiteral("Verify"), QStringLiteral("Column2"), 0), 321);
  auto again = Start();
  EXPECT_EQ(again->FileView().columnWidth(1), 321);
}

}  // namespace
}  // namespace checkora
