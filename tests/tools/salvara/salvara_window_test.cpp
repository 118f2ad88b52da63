// The recovery tool's window over simulated drives: the drive chosen is the one read, the
// sessions of a disc of two, and a disc without anything to list.
#include "salvara_window.h"

#include "salvara_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include "discbrowser/browser_view.h"

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/disc_path.h"
#include "framework/language.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"

namespace salvara {
namespace {

using toolstest::RunUntil;

class SalvaraWindowTest : public SalvaraTest {
 protected:
  // The texts stand in the box's own order, so an entry's place here is also the index that
  // ShowEntry takes and currentIndex gives.
  static QStringList Entries(SalvaraWindow& window) {
    QStringList entries;
    for (int i = 0; i < window.SessionBox().count(); ++i) {
      entries << window.SessionBox().itemText(i);
    }
    return entries;
  }

  // The model gives a null item for a cell it does not have, so the row count is asserted before a
  // cell is read.
  static QString Cell(SalvaraWindow& window, int row, int column) {
    return window.Overview().item(row, column)->text();
  }

  // The names the list shows, in its order.
  static QStringList Listed(SalvaraWindow& window) {
    QStringList names;
    auto& model = window.Browser().ListModel();
    for (int i = 0; i < model.Count(); ++i) names << model.Row(i).entry.name;
    return names;
  }
};

// The two discs are told apart by their size alone: the overview's second column keeps the byte
// count as data beside the text it shows, and that count is held against the size of the second
// image file.
TEST_F(SalvaraWindowTest, TheDriveChosenIsTheOneRead) {
  toolstest::SimulatedDrives drives;
  discfixtures::PutIsoDisc(drives.Add(QStringLiteral("a"), QStringLiteral("none")),
                           {{QStringLiteral("a.txt"), "small\n"}});
  const QString second = drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  discfixtures::PutIsoDisc(second, discfixtures::SampleFiles());
  const QString secondBytes =
      QString::number(QFileInfo(second + QStringLiteral("/disc.iso")).size());
  auto window = Start();
  ASSERT_EQ(window->Overview().rowCount(), 1);
  const QString firstBytes = window->Overview().item(0, 1)->data(Qt::UserRole + 2).toString();
  // Discs of equal size would let the last comparison pass even with the first disc still shown.
  EXPECT_NE(firstBytes, secondBytes);

  // The second drive: its disc, not the first drive's, though the first was read before.
  window->Drives().ChooseDrive(2);
  // A combo box emits activated only for a user's choice, not for one made in code, so the test
  // emits it by hand. The signal carries an index counted from 0, while ChooseDrive counts from 1:
  // drive 2 is index 1.
  emit window->Drives().DriveList().activated(1);
  ASSERT_EQ(window->Overview().rowCount(), 1);
  EXPECT_EQ(window->Overview().item(0, 1)->data(Qt::UserRole + 2).toString(), secondBytes);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

// Each session holds one file of its own name, so the names listed tell which session was opened.
// The test goes through the ways to open one in turn: a selected row, Load session without a
// selection, and Enter on the focused row. They share one window, so the sort order set on the way
// holds for the later steps.
TEST_F(SalvaraWindowTest, ADiscOfTwoSessionsListsBothAndOpensTheOneChosen) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  QTemporaryDir source;
  toolstest::WriteFile(source.filePath(QStringLiteral("one.txt")), "one\n");
  toolstest::WriteFile(source.filePath(QStringLiteral("two.txt")), QByteArray(100000, 't'));
  {
    // The block ends this engine object before Start makes the window, so the burning side is gone
    // when the window reads the drive.
    framework::sdk::TYarrowkinSDK sdk;
    // The scan comes before a burn device is chosen by number, and the assertion stops the test
    // here if no drive was found.
    ASSERT_FALSE(recorder::ScanDrives(sdk, true).drives.isEmpty());
    sdk.SetBurnDevice(1);
    discfixtures::BurnSession(sdk, source.filePath(QStringLiteral("one.txt")));
    discfixtures::BurnSession(sdk, source.filePath(QStringLiteral("two.txt")));
  }
  auto window = Start();
  const QStringList entries = Entries(*window);
  // One entry for the disc and one for each of the two sessions: index 0 is the overview, and
  // session n stands at index n.
  ASSERT_EQ(entries.size(), 3) << entries.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(entries[0], QStringLiteral("DVD+R"));
  EXPECT_TRUE(entries[1].startsWith(QStringLiteral(" Session 1 ("))) << entries[1].toStdString();
  EXPECT_TRUE(entries[2].startsWith(QStringLiteral(" Session 2 ("))) << entries[2].toStdString();
  ASSERT_EQ(window->Overview().rowCount(), 2);
  EXPECT_EQ(Cell(*window, 0, 0), QStringLiteral("Session 1"));
  EXPECT_EQ(Cell(*window, 1, 2), QStringLiteral("Disc session"));
  EXPECT_EQ(Cell(*window, 1, 3), QStringLiteral("-"));
  // While the overview is shown there is no open session, so the file view is hidden and Extract
  // all is off.
  EXPECT_FALSE(window->View().isVisible());
  EXPECT_FALSE(window->ExtractAllButton().isEnabled());
  // The overview has its own status row: empty when shown and while sessions are selected,
  // the root's path once the selection is dropped.
  EXPECT_TRUE(window->OverviewStatus().isVisible());
  EXPECT_TRUE(window->OverviewStatus().text().isEmpty());
  // The selection is made first so that dropping it below is a real change; with nothing selected,
  // clearSelection would have nothing to report.
  window->OverviewList().selectAll();
  EXPECT_TRUE(window->OverviewStatus().text().isEmpty());
  EXPECT_TRUE(window->OverviewTotals().text().isEmpty());
  window->OverviewList().clearSelection();
  EXPECT_EQ(window->OverviewStatus().text(), framework::ShownDiscPath(QStringLiteral("\\")));
  EXPECT_TRUE(window->OverviewTotals().text().isEmpty());

  // Sorted by name descending the rows keep their sessions: the first row opens session 2.
  window->OverviewList().header()->setSortIndicator(0, Qt::DescendingOrder);
  // Row 0 now holds session 2. Were the session worked out from the row's position, opening row 0
  // would give session 1 and one.txt.
  ASSERT_EQ(Cell(*window, 0, 0), QStringLiteral("Session 2"));
  // ClearAndSelect drops what was selected before, and Rows widens the one index to its whole row,
  // as a click in the list would.
  window->OverviewList().selectionModel()->select(
      window->Overview().index(0, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  window->OpenSelected();
  EXPECT_EQ(window->SessionBox().currentIndex(), 2);
  EXPECT_TRUE(window->View().isVisible());
  EXPECT_EQ(Listed(*window), QStringList{QStringLiteral("two.txt")});
  EXPECT_TRUE(window->ExtractAllButton().isEnabled());

  // Back to the overview; Load session with no row selected opens session 1.
  window->ShowEntry(0);
  EXPECT_FALSE(window->View().isVisible());
  // The overview still has both rows after a session was opened and left again.
  ASSERT_EQ(window->Overview().rowCount(), 2);
  window->OverviewList().clearSelection();
  window->LoadSession();
  EXPECT_EQ(window->SessionBox().currentIndex(), 1);
  EXPECT_EQ(Listed(*window), QStringList{QStringLiteral("one.txt")});

  // By keyboard: Enter on the row that has the focus, selected or not, opens its session.
  window->ShowEntry(0);
  window->OverviewList().clearSelection();
  // Setting the current index may select the row as well, so the selection is cleared once more.
  // clearSelection leaves the current index in place, and the row keeps the focus without being
  // selected.
  window->OverviewList().setCurrentIndex(window->Overview().index(0, 0));
  window->OverviewList().clearSelection();
  QTest::keyClick(&window->OverviewList(), Qt::Key_Return);
  // The list is still sorted descending, so row 0 is session 2. The result also tells this path
  // from Load session, which opens session 1 when nothing is selected.
  EXPECT_EQ(window->SessionBox().currentIndex(), 2);
  EXPECT_EQ(Listed(*window), QStringList{QStringLiteral("two.txt")});
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SalvaraWindowTest, AnEmptyDriveShowsNoDiscAndNothingToDo) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  auto window = Start();
  EXPECT_EQ(Entries(*window), QStringList{QStringLiteral("No disc")});
  EXPECT_EQ(window->Overview().rowCount(), 0);
  for (QToolButton* button : {&window->ExtractButton(), &window->ExtractAllButton(),
                              &window->VerifyButton(), &window->PropertiesButton()}) {
    EXPECT_FALSE(button->isEnabled());
    // Each command shows its picture; its hint names it.
    EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
  }
  // A drive without a disc is a plain state and not an error, so neither sink has been given a
  // message.
  EXPECT_TRUE(messages_.isEmpty());
}

// The engine keeps a cache of 1 MiB for this tool, and a data disc is read at the drive's
// highest speed, whatever speed was set before.
TEST_F(SalvaraWindowTest, ADataDiscIsReadAtTheHighestSpeedWithTheToolsCache) {
  toolstest::SimulatedDrives drives;
  discfixtures::PutIsoDisc(drives.Add(QStringLiteral("a"), QStringLiteral("none")),
                           {{QStringLiteral("a.txt"), "small\n"}});
  auto window = Start();
  auto& sdk = window->Sdk();
  // The shift gives 1,048,576 bytes; it is done in 64 bits to match the expected type.
  EXPECT_EQ(sdk.Options().CacheSize, int64_t{1} << 20);
  const int highest = sdk.MaxReadSpeed();
  ASSERT_GT(highest, 0);
  // The speed is lowered first and seen to be lower. Otherwise the last check would pass even if
  // LoadDisc left the speed alone.
  sdk.SetReadSpeed(1);
  ASSERT_LT(sdk.ReadSpeed(), highest);
  window->LoadDisc();
  EXPECT_EQ(sdk.ReadSpeed(), highest);
  EXPECT_EQ(window->Overview().rowCount(), 1);
}

// The text translates the title and the Properties hint and has nothing for Extract, so one window
// shows both cases: a translated hint that still ends in its key, and an untranslated one that
// stays English.
TEST_F(SalvaraWindowTest, TranslatedHintsKeepTheirKeys) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  // The current language is shared by the whole process. It is set before the window is made and
  // put back right after Start, ahead of the checks, so a failing check cannot leave it to later
  // tests; the window keeps the texts it took while starting.
  framework::Language::SetCurrent(framework::Language::FromText(
      "[v2.3.0]\nProbera=Info\n[v2.1.2]\nProperties2=Eigenschaften\n[v3.0]\nSalvara2=Rettung\n"));
  auto window = Start();
  framework::Language::SetCurrent({});
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Rettung - Quillmere Stratelle"));
  EXPECT_EQ(window->PropertiesButton().toolTip(), QStringLiteral("Eigenschaften (F4)"));
  EXPECT_EQ(window->ExtractButton().toolTip(), QStringLiteral("Extract selected (Ctrl+B)"));
  EXPECT_EQ(window->ExtractButton().text(), QStringLiteral("Extract"));
  EXPECT_EQ(window->ExtractAllButton().text(), QStringLiteral("Extract all"));
}

TEST_F(SalvaraWindowTest, EjectClosesTheSessionAndShowsTheEmptyDrive) {
  toolstest::SimulatedDrives drives;
  discfixtures::PutIsoDisc(drives.Add(QStringLiteral("a"), QStringLiteral("none")),
                           discfixtures::SampleFiles());
  auto window = Start();
  window->ShowEntry(1);
  // Without an open session the check after Eject would prove nothing.
  ASSERT_TRUE(window->Browser().HasSession());
  window->Eject();
  EXPECT_FALSE(window->Browser().HasSession());
  EXPECT_EQ(Entries(*window), QStringList{QStringLiteral("No disc")});
  EXPECT_FALSE(window->ExtractAllButton().isEnabled());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace salvara
