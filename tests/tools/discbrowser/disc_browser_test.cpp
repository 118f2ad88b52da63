// The browser's rules without a window: a session read whole with every entry bound to its
// disc path, the folder a list shows (never another one), its sort, Backspace, opening a
// folder row, and the totals.
#include "discbrowser/disc_browser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QStyle>

#include "fake_session.h"

namespace discbrowser {
namespace {

// Scripts small disc sessions and checks what the browser's models and texts say about them. A
// session's Read gives the folders keyed by disc path, Load hands them to the browser and shows
// the root, and ShowFolder fills the list model, which Names reads back in row order. Calls build
// on one another: a sort or a selection stays in the browser until a later call changes it, so the
// steps of a test cannot be reordered freely. The expected texts also depend on the default
// locale, which is set around each test.
class DiscBrowserTest : public ::testing::Test {
 protected:
  // Texts such as "1,023 bytes" and "1.5 MB" need the digit grouping and decimal point of US
  // English.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // The default locale belongs to the whole process, so it is put back for tests outside this
  // fixture. The framework calls this even when an ASSERT has ended the test early.
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  // Built anew for each test, so a test may erase folders or mark entries here without affecting
  // another.
  FakeSession session = SampleSession();

  // A ".." row is a row of the model like the others, so it appears here as the first name once a
  // header click has added it.
  QStringList Names() {
    QStringList names;
    for (int i = 0; i < browser.ListModel().Count(); ++i) {
      names << browser.ListModel().Row(i).entry.name;
    }
    return names;
  }

  DiscBrowser browser;
};

TEST_F(DiscBrowserTest, EntriesAreBoundToTheirPathsAndFolderSizesSumEverythingBelow) {
  const DiscTree tree = session.Read();
  const DiscFolder* root = tree.Folder(kRootPath);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->entries.size(), 4u);
  EXPECT_EQ(root->entries[0].path, QStringLiteral("\\lib"));
  // 5500: 5000 from the two files directly in \lib and 500 from \lib\src one level down. A sum of
  // the direct files alone would stop at 5000.
  EXPECT_EQ(root->entries[0].size, 2000 + 3000 + 500);
  EXPECT_EQ(tree.Folder(QStringLiteral("\\lib\\src"))->entries[0].path,
            QStringLiteral("\\lib\\src\\deep.c"));
  EXPECT_EQ(tree.Folder(QStringLiteral("\\src"))->entries[0].name, QStringLiteral("top.c"));
  // \SRC and \src differ in case alone and are separate folders. A lookup that ignored case could
  // return the one holding top.c.
  EXPECT_TRUE(tree.Folder(QStringLiteral("\\SRC"))->entries.empty());
}

TEST_F(DiscBrowserTest, ALoopInTheFileSystemIsReadOnceAndAnUnreadableFolderIsMarked) {
  // \a\back has the disc address of \a: a damaged directory that points at its own parent.
  FakeSession looped{{
      {QStringLiteral("\\"), {{QStringLiteral("a"), -1, 50}, {QStringLiteral("bad"), -1, 60}}},
      {QStringLiteral("\\a"), {{QStringLiteral("back"), -1, 50}, {QStringLiteral("f"), 10}}},
      {QStringLiteral("\\a\\back"), {{QStringLiteral("back"), -1, 50}}},
  }};
  const DiscTree tree = looped.Read();
  // The fake records each path it is asked to list. \bad is asked for and fails, having no listing
  // in the script; \a\back is not asked for, because its address 50 was already read as \a.
  EXPECT_EQ(looped.listed, (std::vector<QString>{QStringLiteral("\\"), QStringLiteral("\\a"),
                                                 QStringLiteral("\\bad")}));
  // A folder that was not read has no node at all, while one whose reading failed keeps a node
  // with readable set to false.
  EXPECT_EQ(tree.Folder(QStringLiteral("\\a\\back")), nullptr);
  ASSERT_NE(tree.Folder(QStringLiteral("\\bad")), nullptr);
  EXPECT_FALSE(tree.Folder(QStringLiteral("\\bad"))->readable);
}

// A file whose entry the engine could not read is marked in the list, not shown as a good empty
// file; the root node has the picture it is given, every other node the folder's.
TEST_F(DiscBrowserTest, AnUnreadableFileIsMarkedAndTheRootHasItsOwnPicture) {
  // lost.bin has size 0 and the unreadable flag, so the flag is all that tells it from an empty
  // file. \sub has an empty listing, which counts as readable.
  FakeSession marked{{
      {QStringLiteral("\\"),
       {{QStringLiteral("sub"), -1, 50},
        {QStringLiteral("good.txt"), 10},
        {QStringLiteral("lost.bin"), 0, 0, {}, true}}},
      {QStringLiteral("\\sub"), {}},
  }};
  const DiscTree tree = marked.Read();
  const QIcon disc = QApplication::style()->standardIcon(QStyle::SP_DriveCDIcon);
  browser.TreeModel().SetRootIcon(disc);
  browser.Load(tree, QStringLiteral("LABEL"));
  auto& list = browser.ListModel();
  // QIcon has no comparison by content, so the icon is rendered to an image, which has one. Both
  // sides of a comparison must use the same 16 pixel size.
  const auto icon = [&list](const char* path) {
    return list.data(list.index(list.RowOfPath(QString::fromLatin1(path)), 0), Qt::DecorationRole)
        .value<QIcon>()
        .pixmap(16)
        .toImage();
  };
  const QImage warning =
      QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16).toImage();
  EXPECT_EQ(icon("\\lost.bin"), warning);
  EXPECT_NE(icon("\\good.txt"), warning);
  EXPECT_NE(icon("\\sub"), warning);
  auto& nodes = browser.TreeModel();
  const QModelIndex root = nodes.RootIndex();
  // Copies of a QIcon share their cache key, so equal keys show that the root returns the very
  // icon it was given.
  EXPECT_EQ(nodes.data(root, Qt::DecorationRole).value<QIcon>().cacheKey(), disc.cacheKey());
  EXPECT_NE(nodes.data(nodes.index(0, 0, root), Qt::DecorationRole).value<QIcon>().cacheKey(),
            disc.cacheKey());
}

TEST_F(DiscBrowserTest, OpeningAFolderRowShowsThatFolderNotTheFirstOfItsName) {
  const DiscTree tree = session.Read();
  browser.Load(tree, QStringLiteral("LABEL"));
  ASSERT_TRUE(browser.ShowFolder(QStringLiteral("\\lib")));
  const int row = browser.ListModel().RowOfPath(QStringLiteral("\\lib\\src"));
  // RowOfPath gives a negative number when no row has the path.
  ASSERT_GE(row, 0);
  const QString folder = browser.FolderOfRow(row);
  EXPECT_EQ(folder, QStringLiteral("\\lib\\src"));
  const QModelIndex node = browser.TreeModel().IndexOfPath(folder);
  ASSERT_TRUE(node.isValid());
  // The parent tells the two folders named src apart: a search by name could have stopped at \src,
  // whose parent is the root.
  EXPECT_EQ(browser.TreeModel().PathOf(browser.TreeModel().parent(node)), QStringLiteral("\\lib"));
  ASSERT_TRUE(browser.ShowFolder(folder));
  // deep.c is in \lib\src; \src would have listed top.c.
  EXPECT_EQ(Names(), QStringList{QStringLiteral("deep.c")});
  EXPECT_EQ(browser.StatusText(), QStringLiteral("/lib/src"));
  // A file row opens nothing.
  browser.ShowFolder(kRootPath);
  EXPECT_TRUE(
      browser.FolderOfRow(browser.ListModel().RowOfPath(QStringLiteral("\\b.txt"))).isEmpty());
}

TEST_F(DiscBrowserTest, AVolumeLabelWithABackslashIsOnlyTheRootsText) {
  const DiscTree tree = session.Read();
  // The label reads like the path of a real folder, so a model that built paths from the texts of
  // its nodes would mix the two up.
  browser.Load(tree, QStringLiteral("lib\\src"));
  FolderTreeModel& model = browser.TreeModel();
  const QModelIndex root = model.RootIndex();
  EXPECT_EQ(model.data(root, Qt::DisplayRole).toString(), QStringLiteral("lib\\src"));
  EXPECT_EQ(model.PathOf(root), kRootPath);
  // The tree has nodes for the folders lib, src and SRC. The list below counts 4 because it also
  // has b.txt.
  EXPECT_EQ(model.rowCount(root), 3);
  EXPECT_EQ(model.PathOf(model.IndexOfPath(QStringLiteral("\\lib\\src"))),
            QStringLiteral("\\lib\\src"));
  EXPECT_EQ(Names().size(), 4);
}

TEST_F(DiscBrowserTest, AnUnreadableFolderSaysSoAndTheListDoesNotShowTheRoot) {
  // The root still lists \src as an entry; it is the listing of \src itself that now fails.
  session.folders.erase(QStringLiteral("\\src"));
  const DiscTree tree = session.Read();
  browser.Load(tree, QString());
  EXPECT_FALSE(browser.ShowFolder(QStringLiteral("\\src")));
  // ShowFolder returns false yet still moves to the folder, so the list is emptied instead of
  // keeping the root's rows under another path.
  EXPECT_EQ(browser.CurrentFolder(), QStringLiteral("\\src"));
  EXPECT_EQ(browser.ListModel().Count(), 0);
  EXPECT_EQ(browser.StatusText(), QStringLiteral("The folder /src cannot be read."));
  EXPECT_TRUE(browser.TotalsText().isEmpty());

  // A folder the engine listed but could read only in part shows what did read, and says
  // that it is not whole.
  session.folders[kRootPath][0].unreadable = true;  // \lib
  const DiscTree partly = session.Read();
  browser.Load(partly, QString());
  // False means that the folder was not read whole, not that there is nothing to show: the rows
  // that did read are filled in.
  EXPECT_FALSE(browser.ShowFolder(QStringLiteral("\\lib")));
  EXPECT_EQ(Names(),
            (QStringList{QStringLiteral("src"), QStringLiteral("a.bin"), QStringLiteral("z.bin")}));
  EXPECT_EQ(browser.StatusText(), QStringLiteral("The folder /lib cannot be read."));
  // Clearing the selection must not replace the failure text with the plain path.
  browser.SetSelection({});
  EXPECT_EQ(browser.StatusText(), QStringLiteral("The folder /lib cannot be read."));
  // The mark belongs to \lib alone and does not pass down to a subfolder that read whole.
  EXPECT_TRUE(browser.ShowFolder(QStringLiteral("\\lib\\src")));

  // A failure also drops the session loaded before it: the tree loses even its root node.
  browser.ShowSessionFailure(QStringLiteral("No disc"));
  EXPECT_FALSE(browser.HasSession());
  EXPECT_EQ(browser.TreeModel().rowCount(), 0);
  EXPECT_EQ(browser.StatusText(), QStringLiteral("The session cannot be opened: No disc"));
}

TEST_F(DiscBrowserTest, HeaderClicksSortWithFoldersFirstAndTheParentRowOnlyAfterAClick) {
  const DiscTree tree = session.Read();
  browser.Load(tree, QString());
  FileListModel& list = browser.ListModel();
  ASSERT_TRUE(browser.ShowFolder(QStringLiteral("\\lib")));
  // A fill sorts by Name ascending and adds no "..".
  EXPECT_EQ(Names(), (QStringList{"src", "a.bin", "z.bin"}));
  // The clicks act on one list in turn, so each line starts from the sort the line before it left.
  // A second click on a column reverses it, and another column starts ascending. By size z.bin
  // comes before a.bin, the reverse of their order by name, while src stays ahead of the files in
  // both directions.
  const struct {
    int column;
    bool descending;
    QStringList names;
  } clicks[] = {
      // The sort starts at Name ascending: the first click on Name reverses it.
      {0, true, {"..", "src", "z.bin", "a.bin"}},
      {0, false, {"..", "src", "a.bin", "z.bin"}},
      {1, false, {"..", "src", "z.bin", "a.bin"}},
      {1, true, {"..", "src", "a.bin", "z.bin"}},
  };
  for (const auto& click : clicks) {
    list.HeaderClicked(click.column);
    EXPECT_EQ(list.SortDescending(), click.descending);
    EXPECT_EQ(Names(), click.names) << click.column;
  }
  EXPECT_TRUE(list.Row(0).parentRow);
  // The ".." row carries the path of the folder above, here the root, as \lib is a first-level
  // folder.
  EXPECT_EQ(list.Row(0).entry.path, kRootPath);
  // The sort holds for later fills, which add no "..", and the root never gets one.
  ASSERT_TRUE(browser.ShowFolder(QStringLiteral("\\lib")));
  // This is still size descending from the last click: a.bin is the larger file.
  EXPECT_EQ(Names(), (QStringList{"src", "a.bin", "z.bin"}));
  browser.ShowFolder(kRootPath);
  list.HeaderClicked(0);
  EXPECT_FALSE(list.HasParentRow());
  // Clicking Name after a descending size sort starts ascending again. Case does not decide the
  // order: by character code SRC would come first.
  EXPECT_EQ(Names(), (QStringList{"lib", "src", "SRC", "b.txt"}));
}

TEST_F(DiscBrowserTest, SortingByDateOrdersOnlyFilesWithDates) {
  const QDateTime early(QDate(2020, 1, 1), QTime(12, 0));
  const QDateTime late(QDate(2024, 6, 1), QTime(12, 0));
  // The folders need different disc addresses, 1 and 2, since a repeated address is taken for a
  // loop and not read again.
  FakeSession dated{{{QStringLiteral("\\"),
                      {{QStringLiteral("late"), 1, 0, late},
                       {QStringLiteral("f2"), -1, 2, early},
                       {QStringLiteral("early"), 1, 0, early},
                       {QStringLiteral("f1"), -1, 1, late}}},
                     {QStringLiteral("\\f1"), {}},
                     {QStringLiteral("\\f2"), {}}}};
  const DiscTree tree = dated.Read();
  browser.Load(tree, QString());
  browser.ListModel().HeaderClicked(3);
  // Folders keep their name order: by date f2, the earlier one, would come before f1. The second
  // click below turns round the files and leaves the folders as they are.
  EXPECT_EQ(Names(), (QStringList{"f1", "f2", "early", "late"}));
  browser.ListModel().HeaderClicked(3);
  EXPECT_EQ(Names(), (QStringList{"f1", "f2", "late", "early"}));
}

TEST_F(DiscBrowserTest, BackspaceGoesUpFromTheParentRowElseToTheTreesRoot) {
  const DiscTree tree = session.Read();
  browser.Load(tree, QString());
  ASSERT_TRUE(browser.ShowFolder(QStringLiteral("\\lib\\src")));
  // Without "..": the tree at a second-level folder gives nothing, at a first-level one its root.
  EXPECT_EQ(browser.Backspace(QStringLiteral("\\lib\\src")).kind, DiscBrowser::BackStep::kNothing);
  EXPECT_EQ(browser.Backspace(QStringLiteral("\\lib")).kind,
            DiscBrowser::BackStep::kSelectTreeRoot);
  // The root has nothing above it, so there is no step to take.
  EXPECT_EQ(browser.Backspace(kRootPath).kind, DiscBrowser::BackStep::kNothing);

  // The click adds the ".." row, and that changes the answer: the same argument gave kNothing
  // above and now moves the list up.
  browser.ListModel().HeaderClicked(1);
  const DiscBrowser::BackStep step = browser.Backspace(QStringLiteral("\\lib\\src"));
  EXPECT_EQ(step.kind, DiscBrowser::BackStep::kWentUp);
  EXPECT_EQ(browser.CurrentFolder(), QStringLiteral("\\lib"));
  // selectRow is an index into the list as refilled for \lib, where it points at the folder just
  // left.
  ASSERT_GE(step.selectRow, 0);
  EXPECT_EQ(browser.ListModel().Row(step.selectRow).entry.path, QStringLiteral("\\lib\\src"));
}

TEST_F(DiscBrowserTest, TotalsSayTheSizeInUnitsAndTheCounts) {
  BrowserWords words;
  // Totals holds bytes, files and folders in that order. A count of zero is left out, but an empty
  // selection still says "Folders: 0", while an empty folder has no text at all. 1023 and 1024
  // stand on either side of the step to KB, and 1572864 is 1.5 times 1048576. The folder text
  // groups its counts, as in 1,500, and the selection text does not. The 5 is widened before the
  // shift because 5 GB does not fit in 32 bits.
  const struct {
    Totals totals;
    QString folder, selection;
  } cases[] = {
      {{0, 0, 0}, "", "Selected: 0 bytes (Folders: 0) "},
      {{1023, 1, 0}, "Total size: 1,023 bytes (Files: 1) ", "Selected: 1,023 bytes (Files: 1) "},
      {{1024, 0, 2}, "Total size: 1 KB (Folders: 2) ", "Selected: 1 KB (Folders: 2) "},
      {{1572864, 1500, 2000},
       "Total size: 1.5 MB (Files: 1,500, Folders: 2,000) ",
       "Selected: 1.5 MB (Files: 1500, Folders: 2000) "},
      {{int64_t(5) << 30, 1, 1},
       "Total size: 5 GB (Files: 1, Folders: 1) ",
       "Selected: 5 GB (Files: 1, Folders: 1) "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderTotalsText(c.totals, words), c.folder);
    EXPECT_EQ(SelectionTotalsText(c.totals, words), c.selection);
  }

  const DiscTree tree = session.Read();
  browser.Load(tree, QString());
  EXPECT_EQ(browser.TotalsText(), QStringLiteral("Total size: 6 KB (Files: 1, Folders: 3) "));
  browser.SetSelection({browser.ListModel().RowOfPath(QStringLiteral("\\lib")),
                        browser.ListModel().RowOfPath(QStringLiteral("\\b.txt"))});
  EXPECT_EQ(browser.TotalsText(), QStringLiteral("Selected: 6 KB (Files: 1, Folders: 1) "));
  // An empty selection brings back the totals of the folder shown.
  browser.SetSelection({});
  EXPECT_EQ(browser.TotalsText(), QStringLiteral("Total size: 6 KB (Files: 1, Folders: 3) "));
}

TEST_F(DiscBrowserTest, TheLanguageFileGivesTheBrowsersWords) {
  framework::TextTable texts;
  // Registers the browser's words under their keys, which has to come before Apply so that the
  // language text has something to replace.
  AddBrowserTexts(texts, browser);
  texts.Apply(
      framework::Language::FromText("[Captions2]\nDataColumn2=Taille\n"
                                    "[Strings2]\nKB=Ko\n[v11.1]\nTotalSize=Total :\n"
                                    "[Browser]\nUnreadableFolder=Illisible : %1\n"));
  EXPECT_EQ(browser.ListModel().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Taille"));
  // The language text has no entry for this column, so the built-in word stays.
  EXPECT_EQ(browser.ListModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Name"));
  session.folders.erase(QStringLiteral("\\src"));
  const DiscTree tree = session.Read();
  browser.Load(tree, QString());
  // Words from the language text and built-in ones mix in one line: "Files" and "Folders" were not
  // translated. The unreadable \src still counts among the 3 folders.
  EXPECT_EQ(browser.TotalsText(), QStringLiteral("Total : 6 Ko (Files: 1, Folders: 3) "));
  browser.ShowFolder(QStringLiteral("\\src"));
  // %1 in the translated text takes the folder's path, written with forward slashes.
  EXPECT_EQ(browser.StatusText(), QStringLiteral("Illisible : /src"));
}

}  // namespace
}  // namespace discbrowser
