// The compilation frame driven as a user would: showing folders, adding through the worker,
// editing by entry, and the save question that never discards an unsaved compilation.
#include "compilation/compilation_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <thread>

#include "compilation/adding.h"
#include "compilation/compilation_document.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "compilation_test_support.h"
#include "playlist/playlist_files.h"

namespace compilation {
namespace {

using compilationtest::FrameFixture;
using compilationtest::WriteBytes;
using Answer = Prompts::Answer;

Entry* AddFile(CompilationFrame& frame, Entry& folder, const QString& name, int64_t size) {
  return frame.Tree().Attach(folder, MakeFile(name, QStringLiteral("/src/") + name, size, {}));
}

Entry* AddFolder(CompilationFrame& frame, Entry& folder, const QString& name) {
  return frame.Tree().Attach(folder, compilation::MakeFolder(name, {}));
}

QStringList RowNames(CompilationFrame& frame) {
  QStringList names;
  FolderListModel& model = frame.ListModel();
  for (int row = 0; row < model.rowCount(); ++row) {
    names << model.data(model.index(row, FolderListModel::kName)).toString();
  }
  return names;
}

class CompilationFrameTest : public ::testing::Test, protected FrameFixture {};

// The answers to "Do you want to save your compilation?", what becomes of the save, and
// whether what asked may go on.
struct SaveAnswer {
  const char* what;
  Answer answer;
  enum Save { kNone, kFails, kSucceeds } save;
  bool goOn;
};
constexpr SaveAnswer kSaveAnswers[] = {
    {"cancelled", Answer::Cancel, SaveAnswer::kNone, false},
    {"save dialog left", Answer::Yes, SaveAnswer::kNone, false},
    {"save failed", Answer::Yes, SaveAnswer::kFails, false},
    {"saved", Answer::Yes, SaveAnswer::kSucceeds, true},
    {"not saved on purpose", Answer::No, SaveAnswer::kNone, true},
};
// The file the save dialog answers with.
QString SavePath(const SaveAnswer& answer, const QTemporaryDir& out, const char* name) {
  switch (answer.save) {
    case SaveAnswer::kFails:
      return QStringLiteral("/nonexistent/") + QLatin1String(name);
    case SaveAnswer::kSucceeds:
      return out.filePath(QLatin1String(name));
    case SaveAnswer::kNone:
      break;
  }
  return {};
}

TEST_F(CompilationFrameTest, OpeningAFolderReadsOnlyItsOwnEntries) {
  // Four folders of 25,000 files each: the root's rows show their totals without a walk.
  Entry& root = frame.Tree().Root();
  for (int f = 0; f < 4; ++f) {
    auto folder = compilation::MakeFolder(QStringLiteral("F%1").arg(f), {});
    for (int i = 0; i < 25'000; ++i) {
      AppendDetached(*folder, MakeFile(QStringLiteral("n%1").arg(i), {}, 2, {}));
    }
    RecountTotals(*folder);
    frame.Tree().Attach(root, std::move(folder));
  }
  uint64_t before = frame.Tree().Visits();
  frame.ShowFolder(root);
  EXPECT_EQ(frame.Tree().Visits() - before, 4u);
  FolderListModel& model = frame.ListModel();
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.data(model.index(0, FolderListModel::kSize)).toString(),
            QLocale().toString(50'000));

  before = frame.Tree().Visits();
  frame.OpenRow(1);
  EXPECT_EQ(frame.Tree().Visits() - before, 25'000u);
  EXPECT_EQ(frame.CurrentPath(), QStringLiteral("\\F1"));
  EXPECT_EQ(model.rowCount(), 25'001);  // ".." first
  EXPECT_TRUE(model.IsParentRow(0));
}

TEST_F(CompilationFrameTest, FoldersComeFirstInBothDirectionsAndParentStaysOnTop) {
  Entry& root = frame.Tree().Root();
  Entry* sub = AddFolder(frame, root, QStringLiteral("sub"));
  AddFile(frame, *sub, QStringLiteral("a.txt"), 3);
  AddFolder(frame, *sub, QStringLiteral("zeta"));
  AddFile(frame, *sub, QStringLiteral("B.txt"), 1);
  frame.ShowFolder(*sub);
  EXPECT_EQ(RowNames(frame), QStringList({"..", "zeta", "a.txt", "B.txt"}));
  frame.ListModel().sort(FolderListModel::kName, Qt::DescendingOrder);
  EXPECT_EQ(RowNames(frame), QStringList({"..", "zeta", "B.txt", "a.txt"}));
  frame.ListModel().sort(FolderListModel::kSize, Qt::AscendingOrder);
  EXPECT_EQ(RowNames(frame), QStringList({"..", "zeta", "B.txt", "a.txt"}));
}

TEST_F(CompilationFrameTest, HeaderClicksSortAndDatesOrderOnlyFiles) {
  Entry& root = frame.Tree().Root();
  const QDateTime day(QDate(2024, 1, 1), QTime(12, 0));
  frame.Tree().Attach(root, compilation::MakeFolder(QStringLiteral("b-folder"), day.addDays(5)));
  frame.Tree().Attach(root, compilation::MakeFolder(QStringLiteral("a-folder"), day));
  frame.Tree().Attach(root,
                      MakeFile(QStringLiteral("late"), QStringLiteral("/l"), 1, day.addDays(3)));
  frame.Tree().Attach(root,
                      MakeFile(QStringLiteral("early"), QStringLiteral("/e"), 2, day.addDays(1)));
  frame.Tree().Attach(root, MakeFile(QStringLiteral("undated"), QStringLiteral("/u"), 3, {}));
  frame.ShowFolder(root);
  QHeaderView* header = frame.ListView().header();
  emit header->sectionClicked(FolderListModel::kModified);
  // Files by date; the folders keep the order they had (by name), and a file without a date
  // stays where it was.
  EXPECT_EQ(RowNames(frame), QStringList({"a-folder", "b-folder", "early", "late", "undated"}));
  emit header->sectionClicked(FolderListModel::kModified);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(RowNames(frame), QStringList({"a-folder", "b-folder", "late", "early", "undated"}));
  emit header->sectionClicked(FolderListModel::kSize);  // another column sorts ascending
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(header->sortIndicatorSection(), FolderListModel::kSize);
  EXPECT_EQ(RowNames(frame), QStringList({"a-folder", "b-folder", "late", "early", "undated"}));
}

TEST_F(CompilationFrameTest, RemoveAndRenameActOnTheSelectedEntryNotOnItsName) {
  Entry& root = frame.Tree().Root();
  Entry* lower = AddFile(frame, root, QStringLiteral("a"), 1);
  Entry* upper = AddFile(frame, root, QStringLiteral("A"), 2);
  frame.ShowFolder(root);
  frame.SelectEntries({upper});
  EXPECT_TRUE(frame.RenameEntry(*upper, QStringLiteral("B")));
  EXPECT_EQ(lower->name, QStringLiteral("a"));
  EXPECT_EQ(upper->name, QStringLiteral("B"));
  frame.SelectEntries({upper});
  frame.RemoveSelected();
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children.front().get(), lower);
  EXPECT_EQ(frame.Tree().Total().bytes, 1);
  EXPECT_TRUE(prompts->warnings.isEmpty());
}

TEST_F(CompilationFrameTest, RenameAndNewFolderRefuseWhatNoDiscCanHold) {
  Entry& root = frame.Tree().Root();
  Entry* file = AddFile(frame, root, QStringLiteral("report.txt"), 1);
  AddFolder(frame, root, QStringLiteral("docs"));
  AddFile(frame, root, QStringLiteral("notes"), 1);
  frame.ShowFolder(root);
  struct Case {
    QString name;
    bool renamed;
    int warnings;
  };
  const std::vector<Case> renames = {
      {QStringLiteral("Report.txt"), true, 0},  // case only: no clash with itself
      {QStringLiteral("a:b"), false, 1},
      {QStringLiteral("."), false, 1},
      {QStringLiteral(".."), false, 1},
      {QStringLiteral("   "), false, 0},
      {QStringLiteral("DOCS"), false, 1},
      {QStringLiteral(" x "), true, 0},   // blanks are kept as typed
      {QStringLiteral(" x "), false, 1},  // its own name again: "already exists"
  };
  for (const Case& c : renames) {
    prompts->warnings.clear();
    EXPECT_EQ(frame.RenameEntry(*file, c.name), c.renamed) << c.name.toStdString();
    EXPECT_EQ(prompts->warnings.size(), c.warnings) << c.name.toStdString();
  }
  EXPECT_EQ(file->name, QStringLiteral(" x "));

  const int before = static_cast<int>(root.children.size());
  prompts->warnings.clear();
  EXPECT_FALSE(frame.MakeFolder(QStringLiteral("Docs")));  // a folder docs is there
  EXPECT_TRUE(frame.MakeFolder(QStringLiteral("Notes")));  // a file notes does not block it
  EXPECT_FALSE(frame.MakeFolder(QStringLiteral("..")));
  EXPECT_FALSE(frame.MakeFolder(QStringLiteral("a|b")));
  EXPECT_EQ(prompts->warnings.size(), 3);
  EXPECT_EQ(static_cast<int>(root.children.size()), before + 1);
  EXPECT_EQ(frame.Tree().Total().folders, 2);
  // The new folder is selected.
  ASSERT_EQ(frame.SelectedEntries().size(), 1u);
  EXPECT_EQ(frame.SelectedEntries().front()->name, QStringLiteral("Notes"));
}

TEST_F(CompilationFrameTest, SelectionSummaryLeavesOutTheParentRow) {
  Entry& root = frame.Tree().Root();
  Entry* sub = AddFolder(frame, root, QStringLiteral("sub"));
  Entry* small = AddFile(frame, *sub, QStringLiteral("small"), 1'048'575);
  Entry* inner = AddFolder(frame, *sub, QStringLiteral("inner"));
  AddFile(frame, *inner, QStringLiteral("one"), 1);
  frame.ShowFolder(*sub);
  frame.SelectEntries({small});
  EXPECT_EQ(frame.SelectionText(), QStringLiteral("Selected: 1024 KB (Files: 1)"));
  frame.SelectEntries({small, inner});
  EXPECT_EQ(frame.SelectionText(), QStringLiteral("Selected: 1 MB (Files: 1, Folders: 1)"));
  // ".." chosen with others is taken out of the selection.
  frame.ListView().selectAll();
  EXPECT_EQ(frame.SelectedEntries().size(), 2u);
  EXPECT_FALSE(frame.ListView().selectionModel()->isRowSelected(0, {}));
  EXPECT_TRUE(frame.Actions().remove->isEnabled());
  // ".." alone: nothing to remove.
  frame.ListView().selectionModel()->select(
      frame.ListModel().index(0, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_FALSE(frame.Actions().remove->isEnabled());
  EXPECT_FALSE(frame.Actions().properties->isEnabled());
}

TEST_F(CompilationFrameTest, DraggedEntriesMoveIntoAFolderOrUpAndClashesStay) {
  Entry& root = frame.Tree().Root();
  Entry* target = AddFolder(frame, root, QStringLiteral("T"));
  AddFile(frame, *target, QStringLiteral("same"), 1);
  Entry* sub = AddFolder(frame, root, QStringLiteral("S"));
  Entry* same = AddFile(frame, *sub, QStringLiteral("SAME"), 2);
  Entry* other = AddFile(frame, *sub, QStringLiteral("other"), 3);
  frame.ShowFolder(*sub);
  frame.MoveEntries({same, other}, root);  // onto ".."
  EXPECT_EQ(other->parent, &root);
  EXPECT_EQ(same->parent, &root);
  frame.ShowFolder(root);
  frame.MoveEntries({same, other, target}, *target);
  EXPECT_EQ(same->parent, &root);  // T holds "same" already
  EXPECT_EQ(other->parent, target);
  EXPECT_EQ(frame.Tree().Total(), (Totals{6, 2, 3}));
}

TEST_F(CompilationFrameTest, AStalePathShowsTheRootAndLeavesThePathList) {
  Entry& root = frame.Tree().Root();
  Entry* docs = AddFolder(frame, root, QStringLiteral("Docs"));
  frame.ShowFolder(*docs);
  frame.ShowFolder(root);
  ASSERT_EQ(frame.PathList().count(), 2);
  frame.SelectEntries({docs});
  frame.RemoveSelected();
  frame.ChoosePath(QStringLiteral("\\Docs"));
  EXPECT_EQ(frame.CurrentPath(), QStringLiteral("\\"));
  EXPECT_EQ(frame.PathList().count(), 1);
}

// The path list reads as paths read here while the frame goes by the disc path.
TEST_F(CompilationFrameTest, ThePathListShowsFoldersWithSlashesAndOpensThem) {
  Entry& root = frame.Tree().Root();
  Entry* docs = AddFolder(frame, root, QStringLiteral("Docs"));
  Entry* old = AddFolder(frame, *docs, QStringLiteral("Old"));
  frame.ShowFolder(*old);
  EXPECT_EQ(frame.PathList().currentText(), QStringLiteral("/Docs/Old"));
  frame.ShowFolder(root);
  EXPECT_EQ(frame.PathList().currentText(), QStringLiteral("/"));
  ASSERT_EQ(frame.PathList().count(), 2);
  emit frame.PathList().activated(1);
  EXPECT_EQ(frame.CurrentPath(), QStringLiteral("\\Docs\\Old"));
  EXPECT_EQ(frame.PathList().count(), 2);
}

// Yes to "save?" goes on only when the compilation was saved.
TEST_F(CompilationFrameTest, YesToSaveNeverDiscardsAnUnsavedCompilation) {
  AddFile(frame, frame.Tree().Root(), QStringLiteral("keep"), 10);
  CompilationTree* tree = &frame.Tree();
  QTemporaryDir out;
  for (const SaveAnswer& c : kSaveAnswers) {
    SCOPED_TRACE(c.what);
    prompts->answers = {c.answer};
    prompts->savePaths = {SavePath(c, out, "x.vxfl")};
    prompts->warnings.clear();
    EXPECT_EQ(frame.QuerySave(), c.goOn);
    EXPECT_EQ(prompts->warnings.size(), c.save == SaveAnswer::kFails ? 1 : 0);
  }
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("x.vxfl"))));
  // The "New" command after a failed save keeps the compilation.
  prompts->answers = {Answer::Yes};
  prompts->savePaths = {QStringLiteral("/nonexistent/y.vxfl")};
  frame.Actions().newCompilation->trigger();
  EXPECT_EQ(&frame.Tree(), tree);
  EXPECT_EQ(frame.Tree().Total().files, 1);
  // Saved, it goes.
  prompts->answers = {Answer::Yes};
  prompts->savePaths = {out.filePath(QStringLiteral("y.vxfl"))};
  frame.Actions().newCompilation->trigger();
  EXPECT_TRUE(frame.Tree().Empty());
  // An empty compilation is not asked about.
  prompts->questions.clear();
  EXPECT_TRUE(frame.QuerySave());
  EXPECT_TRUE(prompts->questions.isEmpty());
}

// Opening a compilation file asks about the unsaved one first and loads only after a save
// that succeeded, or No; Cancel, or a save that did not happen, keeps everything.
TEST_F(CompilationFrameTest, OpeningAFileNeverDiscardsAnUnsavedCompilation) {
  QTemporaryDir out;
  const QString other = out.filePath(QStringLiteral("other.vxfl"));
  {
    CompilationTree saved;
    saved.Attach(saved.Root(), MakeFile(QStringLiteral("o"), QStringLiteral("/o"), 7, {}));
    ASSERT_FALSE(SaveCompilation(saved, other));
  }
  for (const SaveAnswer& c : kSaveAnswers) {
    SCOPED_TRACE(c.what);
    frame.NewCompilation();
    AddFile(frame, frame.Tree().Root(), QStringLiteral("unsaved"), 10);
    frame.ShowFolder(frame.Tree().Root());
    prompts->answers = {c.answer};
    prompts->savePaths = {SavePath(c, out, "mine.vxfl")};
    prompts->openPaths = {other};
    prompts->questions.clear();
    frame.Actions().open->trigger();
    EXPECT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(frame.Tree().Total().bytes, c.goOn ? 7 : 10);
    // The file is asked for only once the unsaved compilation is safe.
    EXPECT_EQ(prompts->openPaths.empty(), c.goOn);
  }
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("mine.vxfl"))));
  // An empty compilation is replaced without a question.
  frame.NewCompilation();
  prompts->questions.clear();
  prompts->openPaths = {other};
  frame.Actions().open->trigger();
  EXPECT_TRUE(prompts->questions.isEmpty());
  EXPECT_EQ(frame.Tree().Total().bytes, 7);
}

TEST_F(CompilationFrameTest, SavedAndLoadedWithTheDiscNameAndABadFileKeepsTheCompilation) {
  AddFile(frame, frame.Tree().Root(), QStringLiteral("f"), 10);
  frame.DiscName().setText(QStringLiteral("Holiday"));
  QTemporaryDir out;
  const QString good = out.filePath(QStringLiteral("good.vxfl"));
  ASSERT_TRUE(frame.SaveTo(good));
  const QString bad = out.filePath(QStringLiteral("bad.vxfl"));
  compilationtest::WriteBytes(bad, 0);
  QFile(bad).open(QIODevice::WriteOnly);
  {
    QFile file(bad);
    file.open(QIODevice::WriteOnly);
    file.write("<compilation>\n<file name=\"a\" size=\"lots\"/>\n</compilation>");
  }
  frame.NewCompilation();
  ASSERT_TRUE(frame.LoadFile(good));
  EXPECT_EQ(frame.DiscName().text(), QStringLiteral("Holiday"));
  EXPECT_EQ(frame.Tree().Total().bytes, 10);
  CompilationTree* loaded = &frame.Tree();
  EXPECT_FALSE(frame.LoadFile(bad));
  ASSERT_EQ(prompts->warnings.size(), 1);
  EXPECT_TRUE(prompts->warnings[0].contains(QStringLiteral("\"lots\" (line 2)")))
      << prompts->warnings[0].toStdString();
  EXPECT_EQ(&frame.Tree(), loaded);
  EXPECT_EQ(frame.Tree().Total().bytes, 10);
  // A file that is not there any more is passed over quietly.
  EXPECT_FALSE(frame.LoadFile(out.filePath(QStringLiteral("gone.vxfl"))));
  EXPECT_EQ(prompts->warnings.size(), 1);
}

TEST_F(CompilationFrameTest, TheDiscLabelComesFromItsTemplateUntilTheUserTypesOne) {
  frame.SetLabelTemplate(QStringLiteral("%disc%Backup"));
  frame.PrepareDiscLabel();
  EXPECT_EQ(frame.DiscName().text(), QStringLiteral("Backup"));
  EXPECT_EQ(frame.LabelTemplate(), QStringLiteral("%disc%Backup"));
  frame.DiscName().setText(QStringLiteral("Mine"));
  EXPECT_EQ(frame.LabelTemplate(), QStringLiteral("Mine"));
  EXPECT_EQ(ExpandDiscLabel(QStringLiteral("%time%_%dd%%mm%%yyyy%"),
                            QDateTime(QDate(2025, 12, 31), QTime(9, 5))),
            QStringLiteral("0905_31122025"));
  EXPECT_EQ(
      ExpandDiscLabel(QStringLiteral("%YY%-%Mm%"), QDateTime(QDate(2024, 3, 5), QTime(14, 7))),
      QStringLiteral("24-03"));
}

TEST_F(CompilationFrameTest, TheSizeDisplayFollowsTheDiscAndFileSystem) {
  EXPECT_EQ(frame.CurrentFill().percent, 0);
  EXPECT_EQ(frame.CurrentFill().freeText, QStringLiteral("Free space: 703 MB"));
  Entry& root = frame.Tree().Root();
  auto folder = compilation::MakeFolder(QStringLiteral("data"), {});
  for (int i = 0; i < 999; ++i)
    AppendDetached(*folder, MakeFile(QString::number(i), {}, 734'003, {}));
  AppendDetached(*folder, MakeFile(QStringLiteral("last"), {}, 734'003'200 - 999 * 734'003, {}));
  RecountTotals(*folder);
  frame.Tree().Attach(root, std::move(folder));
  frame.FileSystemList().setCurrentIndex(1);  // ISO
  // 734,003,200 bytes + 1,001 entries x 1,073.
  EXPECT_EQ(frame.CurrentFill().sizeOnDisc, 734'003'200 + 1001 * 1073);
  EXPECT_EQ(frame.CurrentFill().percent, 99);
  EXPECT_TRUE(frame.CurrentFill().fits);
  frame.FileSystemList().setCurrentIndex(2);  // ISO+UDF no longer fits
  EXPECT_FALSE(frame.CurrentFill().fits);
  EXPECT_EQ(frame.CurrentFill().percent, 100);
  EXPECT_TRUE(frame.CurrentFill().freeText.endsWith(QStringLiteral("MB required")));
  frame.DiscSizeList().setCurrentIndex(1);  // DVD
  EXPECT_TRUE(frame.CurrentFill().fits);
  EXPECT_EQ(frame.DiscSizeList().itemText(1), QStringLiteral("DVD 4.7GB"));
}

TEST_F(CompilationFrameTest, AToolsOfferOfDiscSizesHidesTheOthersAndCountsItsEntryBytes) {
  AddFile(frame, frame.Tree().Root(), QStringLiteral("clip.vob"), 1'000'000);
  frame.OfferDiscSizes({1, 2}, 4'330);  // DVD and DVD DL
  QComboBox& sizes = frame.DiscSizeList();
  auto* view = qobject_cast<QListView*>(sizes.view());
  auto* model = qobject_cast<QStandardItemModel*>(sizes.model());
  ASSERT_TRUE(view && model);
  // Every size keeps its own position; the CD the list stood on is not offered.
  ASSERT_EQ(sizes.count(), 7);
  EXPECT_EQ(sizes.currentIndex(), 1);
  EXPECT_EQ(frame.DiscItem(), 0);
  for (int row = 0; row < sizes.count(); ++row) {
    const bool offered = row == 1 || row == 2;
    EXPECT_EQ(view->isRowHidden(row), !offered) << row;
    EXPECT_EQ(model->item(row)->isEnabled(), offered) << row;
  }
  // The entries count the tool's bytes, whatever the hidden file-system list holds.
  EXPECT_FALSE(frame.FileSystemList().isVisibleTo(&frame));
  EXPECT_EQ(frame.CurrentFill().sizeOnDisc, 1'004'330);
  frame.FileSystemList().setCurrentIndex(1);
  EXPECT_EQ(frame.CurrentFill().sizeOnDisc, 1'004'330);
  frame.SetDiscItem(1);
  EXPECT_EQ(sizes.currentIndex(), 2);
  EXPECT_EQ(frame.DiscItem(), 1);
  frame.SetDiscItem(9);
  EXPECT_EQ(sizes.currentIndex(), 2);
  // The texts rebuild the list (another language): the offer and the choice stay.
  frame.Texts().Apply();
  EXPECT_TRUE(view->isRowHidden(0));
  EXPECT_FALSE(model->item(3)->isEnabled());
  EXPECT_EQ(sizes.currentIndex(), 2);
}

// ---- Adding through the worker ----------------------------------------------------------

class AddingTest : public ::testing::Test, protected FrameFixture {
 protected:
  static void SetUpTestSuite() {
    host_ = new QTemporaryDir;
    // 100,000 files in four folders of 25,000; every file of the first holds a byte.
    for (int f = 0; f < 4; ++f) {
      const QString folder = host_->filePath(QStringLiteral("F%1").arg(f));
      QDir().mkpath(folder);
      for (int i = 0; i < 25'000; ++i) {
        WriteBytes(folder + QStringLiteral("/file%1.dat").arg(i), f == 0 ? 1 : 0);
      }
    }
  }
  static void TearDownTestSuite() { delete host_; }
  static QStringList Folders() {
    QStringList folders;
    for (int f = 0; f < 4; ++f) folders << host_->filePath(QStringLiteral("F%1").arg(f));
    return folders;
  }
  static QTemporaryDir* host_;
};
QTemporaryDir* AddingTest::host_ = nullptr;

TEST_F(AddingTest, AHundredThousandFilesJoinThroughTheWorkerWithProgress) {
  QString lastCounts;
  prompts->exec = [&](QDialog& dialog) {
    const int result = dialog.exec();
    lastCounts = static_cast<AddingDialog&>(dialog).CountsText();
    return result;
  };
  frame.AddPaths(Folders());
  EXPECT_EQ(frame.Tree().Total(), (Totals{25'000, 4, 100'000}));
  EXPECT_TRUE(lastCounts.contains(QLocale().toString(100'000))) << lastCounts.toStdString();
  EXPECT_EQ(frame.ListModel().rowCount(), 4);
  EXPECT_EQ(frame.SelectedEntries().size(), 4u);  // what was added is selected
  EXPECT_TRUE(prompts->warnings.isEmpty());
  // Showing the root again reads its four rows, not the hundred thousand below them.
  const uint64_t before = frame.Tree().Visits();
  frame.ShowFolder(frame.Tree().Root());
  EXPECT_EQ(frame.Tree().Visits() - before, 4u);
}

TEST_F(AddingTest, CancelLeavesTheCompilationAsItWas) {
  AddFile(frame, frame.Tree().Root(), QStringLiteral("kept"), 5);
  frame.ShowFolder(frame.Tree().Root());
  std::atomic<bool> scanned{false};
  prompts->exec = [&](QDialog& dialog) {
    auto& adding = static_cast<AddingDialog&>(dialog);
    // A watcher cancels as soon as the scan is under way, while much is still to read.
    std::thread watcher([&] {
      while (adding.Job().Progress().files < 1000) std::this_thread::yield();
      QMetaObject::invokeMethod(
          &adding, [&] { adding.reject(); }, Qt::QueuedConnection);
    });
    const int result = dialog.exec();
    watcher.join();
    scanned = adding.Job().Progress().files < 100'000;
    return result;
  };
  frame.AddPaths(Folders());
  EXPECT_TRUE(scanned);
  EXPECT_EQ(frame.Tree().Total(), (Totals{5, 0, 1}));
  EXPECT_EQ(frame.ListModel().rowCount(), 1);
  EXPECT_TRUE(prompts->warnings.isEmpty());
}

TEST_F(AddingTest, WhatCannotBeAddedIsNamedAndClashesAreAsked) {
  QTemporaryDir host;
  WriteBytes(host.filePath(QStringLiteral("dup/a.txt")), 3);
  WriteBytes(host.filePath(QStringLiteral("ok.txt")), 4);
  QFile::link(host.filePath(QStringLiteral("nowhere")),
              host.filePath(QStringLiteral("dup/dangling")));
  QFile::link(host.path(), host.filePath(QStringLiteral("dup/loop")));
  AddFile(frame, frame.Tree().Root(), QStringLiteral("OK.TXT"), 1);
  frame.ShowFolder(frame.Tree().Root());
  prompts->answers = {Answer::Yes};  // overwrite OK.TXT
  frame.AddPaths({host.filePath(QStringLiteral("dup")), host.filePath(QStringLiteral("ok.txt")),
                  host.filePath(QStringLiteral("missing.txt"))});
  ASSERT_EQ(prompts->questions.size(), 1);
  EXPECT_TRUE(prompts->questions[0].contains(QStringLiteral("ok.txt")));
  ASSERT_EQ(prompts->warnings.size(), 1);
  const QString& named = prompts->warnings[0];
  EXPECT_TRUE(named.contains(host.filePath(QStringLiteral("dup/dangling")))) << named.toStdString();
  EXPECT_TRUE(named.contains(host.filePath(QStringLiteral("missing.txt"))));
  EXPECT_TRUE(named.contains(host.filePath(QStringLiteral("dup/loop/dup")))) << named.toStdString();
  // The loop is followed once, then named: dup, loop (the host folder), its dup and ok.txt.
  const Entry& root = frame.Tree().Root();
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1]->name, QStringLiteral("ok.txt"));
  EXPECT_EQ(root.children[1]->size, 4);
}

// ---- Playlists --------------------------------------------------------------------------

class PlaylistTest : public ::testing::Test, protected FrameFixture {
 protected:
  PlaylistTest() {
    WriteBytes(host.filePath(QStringLiteral("a.mp3")), 3);
    WriteBytes(host.filePath(QStringLiteral("sub/b.mp3")), 5);
    // Entries relative to the playlist's folder; a comment, a folder and a missing file are
    // not taken.
    m3u = Write(QStringLiteral("List.M3U"),
                "#EXTM3U\n#EXTINF:1,x - y\na.mp3\nsub\nsub/b.mp3\n"
                "missing.mp3\n");
    pls = Write(QStringLiteral("list.Pls"),
                "[playlist]\nNumberOfEntries=2\nFile1=a.mp3\nFile2=sub/b.mp3\n");
    frame.SetNewCompilation([this] {
      ++started;
      frame.NewCompilation();
    });
  }
  QString Write(const QString& name, const QByteArray& text) {
    QFile file(host.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  }
  QStringList RootNames() {
    QStringList names;
    for (const auto& child : frame.Tree().Root().children) names << child->name;
    return names;
  }

  QTemporaryDir host;
  QString m3u, pls;
  int started = 0;
};

// Open reads a playlist chosen by name into the tool's new compilation, only once the unsaved
// compilation is safe; where the tool takes no playlists it is a file like any other.
TEST_F(PlaylistTest, OpenReadsAPlaylistIntoTheToolsNewCompilationAfterTheSaveQuestion) {
  frame.SetPlaylists(Playlists::Open);
  AddFile(frame, frame.Tree().Root(), QStringLiteral("unsaved"), 10);
  prompts->answers = {Answer::Cancel};
  prompts->openPaths = {m3u};
  frame.Actions().open->trigger();
  EXPECT_EQ(prompts->questions.size(), 1);
  EXPECT_EQ(prompts->openPaths.size(), 1u);  // not even asked for
  EXPECT_EQ(started, 0);
  EXPECT_EQ(RootNames(), QStringList({"unsaved"}));

  for (const QString& list : {m3u, pls}) {
    SCOPED_TRACE(list.toStdString());
    prompts->answers = {Answer::No};
    prompts->openPaths = {list};
    frame.Actions().open->trigger();
    EXPECT_EQ(RootNames(), QStringList({"a.mp3", "b.mp3"}));
    EXPECT_EQ(frame.Tree().Total().bytes, 8);
  }
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(prompts->warnings.isEmpty());
  // The New command starts the tool's compilation too.
  prompts->answers = {Answer::No};
  frame.Actions().newCompilation->trigger();
  EXPECT_EQ(started, 3);
  EXPECT_TRUE(frame.Tree().Empty());

  // The dialog lists the playlists only where dropped ones are read too.
  const QString lists = QStringLiteral(
      ";;M3U Playlist (*.m3u);;PLS Playlist (*.pls);;"
      "M3U8 Playlist (*.m3u8)");
  EXPECT_EQ(prompts->openFilters.first(), QStringLiteral("Quillmere File List (*.vxfl)"));
  frame.SetPlaylists(Playlists::OpenAndDrop);
  frame.Actions().open->trigger();
  EXPECT_EQ(prompts->openFilters.last(), QStringLiteral("Quillmere File List (*.vxfl)") + lists);

  // A tool without playlists loads the file as a compilation, refuses it and keeps its own.
  frame.SetPlaylists(Playlists::None);
  AddFile(frame, frame.Tree().Root(), QStringLiteral("kept"), 1);
  prompts->answers = {Answer::No};
  prompts->openPaths = {m3u};
  frame.Actions().open->trigger();
  EXPECT_EQ(started, 3);
  EXPECT_EQ(prompts->warnings.size(), 1);
  EXPECT_EQ(RootNames(), QStringList({"kept"}));
}

// One playlist dropped alone joins the compilation below the folder shown where the tool
// reads dropped playlists; otherwise what is dropped is added as files.
TEST_F(PlaylistTest, ADroppedPlaylistIsReadOnlyAloneAndWhereTheToolSaysSo) {
  struct Case {
    const char* what;
    Playlists use;
    bool both;  // the two playlists dropped together
    QStringList added;
  } const cases[] = {
      {"one, read", Playlists::OpenAndDrop, false, {"a.mp3", "b.mp3"}},
      {"two, files", Playlists::OpenAndDrop, true, {"List.M3U", "list.Pls"}},
      {"one, a file here", Playlists::Open, false, {"list.Pls"}},
      {"one, a file without playlists", Playlists::None, false, {"list.Pls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.NewCompilation();
    frame.SetPlaylists(c.use);
    Entry* in = AddFolder(frame, frame.Tree().Root(), QStringLiteral("In"));
    frame.ShowFolder(*in);
    frame.DropPaths(c.both ? QStringList{m3u, pls} : QStringList{pls});
    QStringList names;
    for (const auto& child : in->children) names << child->name;
    names.sort();
    EXPECT_EQ(names, c.added);
    EXPECT_EQ(frame.Tree().Root().children.size(), 1u);  // the compilation stays
  }
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(prompts->warnings.isEmpty());
}

// A playlist without usable entries adds nothing and says nothing; one that cannot be read
// is named and leaves the compilation; one with more entries than are read says so.
TEST_F(PlaylistTest, WhatAPlaylistCannotGiveIsToldOnlyWhenItMatters) {
  frame.SetPlaylists(Playlists::OpenAndDrop);
  const QString empty = Write(QStringLiteral("empty.m3u8"), "#EXTM3U\n\nnothing.mp3\n");
  const QString huge = Write(QStringLiteral("huge.pls"), "[playlist]\n");
  QFile(huge).resize(playlist::kMaxFileBytes + 1);  // sparse: no room taken
  QByteArray many;
  for (int i = 0; i <= playlist::kMaxEntries; ++i) many += "a.mp3\n";
  const QString cut = Write(QStringLiteral("many.m3u"), many);

  AddFile(frame, frame.Tree().Root(), QStringLiteral("kept"), 1);
  EXPECT_TRUE(frame.AddPlaylist(empty));
  EXPECT_TRUE(prompts->warnings.isEmpty());
  EXPECT_FALSE(frame.AddPlaylist(host.filePath(QStringLiteral("gone.m3u"))));
  EXPECT_TRUE(prompts->warnings.isEmpty());

  prompts->answers = {Answer::No};
  prompts->openPaths = {huge};
  frame.Actions().open->trigger();
  ASSERT_EQ(prompts->warnings.size(), 1);
  EXPECT_TRUE(prompts->warnings[0].contains(huge));
  EXPECT_TRUE(prompts->warnings[0].contains(QStringLiteral("too large")));
  EXPECT_EQ(started, 0);
  EXPECT_EQ(RootNames(), QStringList({"kept"}));

  // The same file a hundred thousand times and once more: it joins once, and the cut is told.
  prompts->answers = {Answer::NoToAll};
  EXPECT_TRUE(frame.AddPlaylist(cut));
  EXPECT_EQ(RootNames(), QStringList({"kept", "a.mp3"}));
  ASSERT_EQ(prompts->warnings.size(), 2);
  EXPECT_TRUE(prompts->warnings[1].contains(QLocale().toString(playlist::kMaxEntries)));
  EXPECT_TRUE(prompts->warnings[1].contains(cut));
}

// The save dialog gives a name typed without an extension the one its filter names: a
// compilation file, or the image the image tool makes.
TEST(PromptsTest, ANameWithoutExtensionTakesTheFiltersOne) {
  QTemporaryDir folder;
  for (const auto& [filter, expected] : {std::pair{"Quillmere File List (*.vxfl)", "made.vxfl"},
                                         std::pair{"ISO Image File (*.iso)", "made.iso"}}) {
    QTimer::singleShot(0, [&folder] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->selectFile(folder.filePath(QStringLiteral("made")));
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
    });
    Prompts prompts;
    const QString chosen = prompts.SaveFile(nullptr, QString(), QString::fromLatin1(filter));
    EXPECT_EQ(QFileInfo(chosen).fileName(), QString::fromLatin1(expected)) << filter;
  }
}

}  // namespace
}  // namespace compilation
