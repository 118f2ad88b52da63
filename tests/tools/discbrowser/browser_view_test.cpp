// The browser's frame and the properties window under the offscreen platform: what the keys,
// header clicks and an opened row do to the tree and the list, and what the properties show.
#include "discbrowser/browser_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "discbrowser/properties_window.h"
#include "fake_session.h"

namespace discbrowser {
namespace {

class BrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    browser.Load(tree, QStringLiteral("LABEL"));
    view.show();
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  QString TreeFolder() const { return browser.TreeModel().PathOf(view.Tree()->currentIndex()); }

  FakeSession session = SampleSession();
  DiscTree tree = session.Read();
  DiscBrowser browser;
  BrowserView view{browser};
};

TEST_F(BrowserViewTest, ARowOpensItsOwnFolderAndBackspaceReturns) {
  // A new session selects the tree's root, which lists it.
  EXPECT_EQ(TreeFolder(), kRootPath);
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("/"));

  ASSERT_TRUE(view.OpenRow(browser.ListModel().RowOfPath(QStringLiteral("\\lib"))));
  ASSERT_TRUE(view.OpenRow(browser.ListModel().RowOfPath(QStringLiteral("\\lib\\src"))));
  EXPECT_EQ(TreeFolder(), QStringLiteral("\\lib\\src"));
  EXPECT_EQ(browser.CurrentFolder(), QStringLiteral("\\lib\\src"));
  EXPECT_EQ(view.StatusLabel()->text(), QStringLiteral("/lib/src"));

  // A header click adds ".." and shows the sort on the header; Backspace then goes up and
  // selects the folder left, the tree staying where it was.
  view.List()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(view.List()->horizontalHeader()->sortIndicatorSection(), 1);
  EXPECT_EQ(view.List()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  ASSERT_TRUE(browser.ListModel().HasParentRow());
  view.List()->setFocus();
  QTest::keyClick(view.List(), Qt::Key_Backspace);
  EXPECT_EQ(browser.CurrentFolder(), QStringLiteral("\\lib"));
  EXPECT_EQ(TreeFolder(), QStringLiteral("\\lib\\src"));
  ASSERT_EQ(view.SelectedRows().size(), 1u);
  EXPECT_EQ(browser.ListModel().Row(view.SelectedRows()[0]).entry.path,
            QStringLiteral("\\lib\\src"));
  EXPECT_EQ(view.TotalsLabel()->text(), QStringLiteral("Selected: 500 bytes (Folders: 1) "));

  // Without "..", Backspace at a first-level folder of the tree goes to the root.
  ASSERT_TRUE(view.SelectFolder(QStringLiteral("\\src")));
  QTest::keyClick(view.List(), Qt::Key_Backspace);
  EXPECT_EQ(TreeFolder(), kRootPath);
  EXPECT_EQ(browser.CurrentFolder(), kRootPath);
}

TEST_F(BrowserViewTest, EnterAndADoubleClickActivateTheRow) {
  QSignalSpy activated(&view, &BrowserView::RowActivated);
  const int row = browser.ListModel().RowOfPath(QStringLiteral("\\b.txt"));
  view.List()->setCurrentIndex(browser.ListModel().index(row, 0));
  view.List()->setFocus();
  QTest::keyClick(view.List(), Qt::Key_Return);
  ASSERT_EQ(activated.size(), 1);
  EXPECT_EQ(activated[0][0].toInt(), row);
  EXPECT_FALSE(view.OpenRow(row));  // a file opens no folder
  view.SelectAll();
  EXPECT_EQ(view.TotalsLabel()->text(), QStringLiteral("Selected: 6 KB (Files: 1, Folders: 3) "));

  // Another folder drops the selection, and says so to the commands that need one.
  QSignalSpy selection(&view, &BrowserView::SelectionChanged);
  ASSERT_TRUE(view.OpenRow(browser.ListModel().RowOfPath(QStringLiteral("\\lib"))));
  EXPECT_GE(selection.size(), 1);
  EXPECT_TRUE(view.SelectedRows().empty());
  EXPECT_EQ(view.TotalsLabel()->text(), QStringLiteral("Total size: 5 KB (Files: 2, Folders: 1) "));
}

QImage IconImage(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(PropertiesWindowTest, ShowsTheRowWithTheIconOfItsKindAndClosesOnEnterOrEscape) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  compilation::FileTypes types;
  ListRow folder;
  folder.entry = {QStringLiteral("notes.txt"),
                  QStringLiteral("\\docs\\notes.txt"),
                  QString(),
                  true,
                  1572864,
                  QDateTime(QDate(2024, 6, 1), QTime(12, 0))};
  const EntryProperties shown = PropertiesOf(folder, types, compilation::Words());
  EXPECT_EQ(shown.source, QStringLiteral("/docs/notes.txt"));
  EXPECT_EQ(shown.size, QStringLiteral("1.5 MB (1,572,864 bytes)"));
  EXPECT_EQ(shown.type, types.TypeName(QString(), true));
  ListRow file = folder;
  file.entry.folder = false;
  file.entry.origin = QStringLiteral("track 2");
  EXPECT_EQ(PropertiesOf(file, types, compilation::Words()).source, QStringLiteral("track 2"));

  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    PropertiesWindow window(shown, types);
    window.show();
    // A folder whose name ends in ".txt" shows the folder's icon: its kind decides.
    const auto* icon = window.findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconImage(icon->pixmap()), IconImage(types.Icon(QString(), true).pixmap(32, 32)));
    EXPECT_NE(IconImage(icon->pixmap()),
              IconImage(types.Icon(QStringLiteral("notes.txt"), false).pixmap(32, 32)));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("size"))->text(), shown.size);
    QStringList captions;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      if (label->buddy()) captions << label->text();
    }
    EXPECT_EQ(captions, (QStringList{"Type:", "Source:", "Size:", "Modified:"}));
    QTest::keyClick(&window, key);
    EXPECT_FALSE(window.isVisible()) << key;
  }
  QLocale::setDefault(QLocale::system());
}

// The date column shows a whole date and time of the locale, whichever the locale is and
// however large the font.
TEST(BrowserViewColumns, TheDateColumnFitsTheLocalesDate) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(16);
  QApplication::setFont(large);
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                QLocale(QLocale::Portuguese, QLocale::Brazil),
                                QLocale(QLocale::Finnish, QLocale::Finland)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    DiscBrowser browser;
    BrowserView view(browser);
    DiscEntry dated;
    dated.modified = QDateTime(QDate(2019, 12, 30), QTime(22, 47));
    const int column = compilation::FolderListModel::kModified;
    EXPECT_GT(view.List()->columnWidth(column),
              view.List()->fontMetrics().horizontalAdvance(FileListModel::ModifiedText(dated)));
  }
  QLocale::setDefault(QLocale::system());
  QApplication::setFont(before);
}

}  // namespace
}  // namespace discbrowser
