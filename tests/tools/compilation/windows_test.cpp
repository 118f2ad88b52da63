// The frame's windows and its list as a user meets them: the properties windows write what
// was chosen and nothing else, the add-files browser keeps its place and filter, files dropped
// from a file manager are added, and the list's keys and its rename prompt.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "compilation/add_files_dialog.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_icons.h"
#include "compilation/frame_widgets.h"
#include "compilation/properties_dialog.h"
#include "compilation/window_texts.h"
#include "compilation_test_support.h"
#include "framework/host_paths.h"
#include "framework/settings.h"

namespace compilation {
namespace {

using compilationtest::FrameFixture;
using compilationtest::WriteBytes;

TEST(PropertiesTest, SeveralEntriesKeepWhatDiffersUnlessItIsSet) {
  CompilationTree tree;
  Entry* a =
      tree.Attach(tree.Root(), MakeFile(QStringLiteral("a"), QStringLiteral("/a"), 1'048'576, {}));
  Entry* b =
      tree.Attach(tree.Root(), MakeFile(QStringLiteral("b"), QStringLiteral("/b"), 1'048'576, {}));
  Entry* d = tree.Attach(tree.Root(), MakeFolder(QStringLiteral("d"), {}));
  tree.Attach(*d, MakeFile(QStringLiteral("c"), QStringLiteral("/c"), 1'048'576, {}));
  a->hidden = true;
  a->priority = 75;
  b->priority = 25;
  const std::vector<Entry*> chosen{a, b, d};
  {
    MultiPropertiesDialog dialog(chosen, Words{}, nullptr);
    EXPECT_EQ(dialog.FilesText(), QStringLiteral("3"));
    EXPECT_EQ(dialog.FoldersText(), QStringLiteral("1"));
    EXPECT_EQ(dialog.SizeText(), QStringLiteral("3 MB"));
    EXPECT_EQ(dialog.HiddenBox().checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(dialog.PriorityList().currentIndex(), -1);
    dialog.Apply(chosen);  // OK untouched
  }
  EXPECT_TRUE(a->hidden);
  EXPECT_FALSE(b->hidden);
  EXPECT_EQ(a->priority, 75);
  EXPECT_EQ(b->priority, 25);
  {
    MultiPropertiesDialog dialog(chosen, Words{}, nullptr);
    dialog.HiddenBox().setCheckState(Qt::Checked);
    dialog.PriorityList().setCurrentIndex(4);
    dialog.Apply(chosen);
  }
  for (const Entry* entry : chosen) {
    EXPECT_TRUE(entry->hidden);
    EXPECT_EQ(entry->priority, 100);
  }
  // One entry: a priority that is none of the five stays unless one is chosen.
  b->priority = 30;
  PropertiesDialog single(*b, QStringLiteral("Text"), Words{}, nullptr);
  EXPECT_EQ(single.PriorityList().currentIndex(), -1);
  single.HiddenBox().setChecked(false);
  single.Apply(*b);
  EXPECT_EQ(b->priority, 30);
  EXPECT_FALSE(b->hidden);
  // A file's source is its path on the host; a folder's, its place in the compilation, written
  // as paths are written here.
  EXPECT_EQ(single.SourceText(), QStringLiteral("/b"));
  Entry* inner = tree.Attach(*d, MakeFolder(QStringLiteral("inner"), {}));
  EXPECT_EQ(PropertiesDialog(*inner, QString(), Words{}, nullptr).SourceText(),
            QStringLiteral("/d/inner"));
}

class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest() : settings_(folder_.filePath(QStringLiteral("quillmere.ini"))) {
    WriteBytes(host_.filePath(QStringLiteral("a.ogg")), 1);
    WriteBytes(host_.filePath(QStringLiteral("b.mp3")), 1);
  }
  QTemporaryDir folder_, host_;
  framework::Settings settings_;
};

TEST_F(BrowserTest, KeepsItsFolderAndFilterByKindAndItsViewAndSize) {
  settings_.SetInteger(QStringLiteral("Quillmere - MP3"), QStringLiteral("Filter"), 3);
  settings_.SetText(QStringLiteral("Quillmere - MP3"), QStringLiteral("Path"), host_.path());
  settings_.SetInteger(QStringLiteral("Quillmere - Data"), QStringLiteral("Height"), 500);
  settings_.SetInteger(QStringLiteral("Quillmere - Data"), QStringLiteral("View"), 1);
  {
    AddFilesDialog audio(settings_, Kind::Mp3);
    EXPECT_TRUE(audio.FilterShown());
    EXPECT_EQ(audio.FilterList().currentText(), QStringLiteral(" - OGG"));
    EXPECT_EQ(audio.FilterPatterns(), QStringList({"*.ogg"}));
    EXPECT_EQ(audio.Folder(), host_.path());
    EXPECT_EQ(audio.height(), 500);
    EXPECT_EQ(audio.width(), 800);
    EXPECT_EQ(audio.CurrentView(), AddFilesDialog::kList);
    audio.SetFilter(0);
    audio.FilterList().setCurrentIndex(0);
    audio.SetView(AddFilesDialog::kDetails);
    audio.reject();
  }
  // Saved on close, and kept apart from the data browser's folder.
  framework::Settings stored(settings_.Path());
  EXPECT_EQ(stored.Integer(QStringLiteral("Quillmere - MP3"), QStringLiteral("Filter"), -1), 0);
  AddFilesDialog data(stored, Kind::Data);
  EXPECT_FALSE(data.FilterShown());
  EXPECT_EQ(data.Folder(), QDir::homePath());  // nothing stored for data yet
  // A stored folder that is gone opens the home folder.
  stored.SetText(QStringLiteral("Quillmere - Data"), QStringLiteral("Path"),
                 host_.filePath(QStringLiteral("gone")));
  AddFilesDialog again(stored, Kind::Data);
  EXPECT_EQ(again.Folder(), QDir::homePath());
}

TEST_F(BrowserTest, AddHandsTheSelectedPathsOverAndStaysOpen) {
  AddFilesDialog browser(settings_, Kind::Data);
  browser.SetFolder(host_.path());
  std::vector<QStringList> added;
  QObject::connect(&browser, &AddFilesDialog::AddRequested,
                   [&](const QStringList& paths) { added.push_back(paths); });
  // The folder's listing comes from the file system model's thread.
  compilationtest::WaitUntil([&] {
    browser.SelectNames({QStringLiteral("a.ogg"), QStringLiteral("b.mp3")});
    return browser.SelectedPaths().size() == 2;
  });
  EXPECT_TRUE(browser.AddButton().isEnabled());
  browser.AddButton().click();
  ASSERT_EQ(added.size(), 1);
  QStringList paths = added[0];
  paths.sort();
  EXPECT_EQ(paths, QStringList({host_.filePath(QStringLiteral("a.ogg")),
                                host_.filePath(QStringLiteral("b.mp3"))}));
}

// The browser's list names, sizes and pictures its rows as the compilation list does, with no
// icon theme to lean on, and its columns have room for what they show.
TEST_F(BrowserTest, ItsListReadsLikeTheCompilationList) {
  WriteBytes(host_.filePath(QStringLiteral("big.pdf")), 1'234'567);
  QDir(host_.path()).mkdir(QStringLiteral("sub"));
  AddFilesDialog browser(settings_, Kind::Data);
  browser.SetFolder(host_.path());
  auto* view = browser.findChild<QTreeView*>();
  ASSERT_NE(view, nullptr);
  auto* files = qobject_cast<QFileSystemModel*>(view->model());
  ASSERT_NE(files, nullptr);
  const QModelIndex pdf = files->index(host_.filePath(QStringLiteral("big.pdf")));
  const QModelIndex sub = files->index(host_.filePath(QStringLiteral("sub")));
  compilationtest::WaitUntil([&] { return files->rowCount(view->rootIndex()) == 4; });
  const auto shown = [&](const QModelIndex& row, int column, int role = Qt::DisplayRole) {
    return files->data(row.siblingAtColumn(column), role);
  };
  FileTypes types;
  EXPECT_EQ(shown(pdf, FolderListModel::kSize).toString(), FolderListModel::Bytes(1'234'567));
  EXPECT_EQ(shown(sub, FolderListModel::kSize).toString(), QString());
  EXPECT_EQ(shown(pdf, FolderListModel::kType).toString(),
            types.TypeName(QStringLiteral("big.pdf"), false));
  EXPECT_EQ(shown(sub, FolderListModel::kType).toString(), types.TypeName(QString(), true));
  EXPECT_EQ(shown(pdf, FolderListModel::kModified).toString(),
            FolderListModel::DisplayDate(
                QFileInfo(host_.filePath(QStringLiteral("big.pdf"))).lastModified()));
  for (const QModelIndex& row : {pdf, sub}) {
    const QIcon icon = shown(row, FolderListModel::kName, Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(icon.pixmap(16, 16).isNull());
  }
  EXPECT_EQ(files->headerData(FolderListModel::kModified, Qt::Horizontal).toString(),
            QStringLiteral("Modified"));
  const QFontMetrics metrics = view->fontMetrics();
  for (int column : {FolderListModel::kSize, FolderListModel::kType, FolderListModel::kModified}) {
    EXPECT_GT(view->header()->sectionSize(column),
              metrics.horizontalAdvance(shown(pdf, column).toString()))
        << column;
  }
}

// A filter of file types hides other files but never a folder, which one must be able to open.
TEST_F(BrowserTest, AFilterLeavesFoldersListed) {
  QDir(host_.path()).mkdir(QStringLiteral("Albums"));
  AddFilesDialog audio(settings_, Kind::Mp3);
  audio.SetFolder(host_.path());
  audio.FilterList().setCurrentIndex(3);  // " - OGG"
  auto* view = audio.findChild<QTreeView*>();
  ASSERT_NE(view, nullptr);
  QAbstractItemModel& files = *view->model();
  const auto names = [&] {
    QStringList listed;
    for (int row = 0; row < files.rowCount(view->rootIndex()); ++row) {
      listed << files.index(row, 0, view->rootIndex()).data().toString();
    }
    listed.sort();
    return listed;
  };
  compilationtest::WaitUntil([&] { return names().size() >= 2; });
  EXPECT_EQ(names(), QStringList({"Albums", "a.ogg"}));
}

// A type is known by the whole ending of a name, so that a tarball does not name what a
// compressed file is, nor the other way round, whichever comes first.
TEST(FileTypesTest, ATypeGoesByTheWholeEndingItIsKnownBy) {
  FileTypes seen;
  const QString tarball = seen.TypeName(QStringLiteral("a.tar.gz"), false);
  const QString gzip = seen.TypeName(QStringLiteral("b.gz"), false);
  EXPECT_NE(tarball, gzip);
  EXPECT_EQ(gzip, FileTypes().TypeName(QStringLiteral("b.gz"), false));
  EXPECT_EQ(seen.TypeName(QStringLiteral("C.TXT"), false),
            FileTypes().TypeName(QStringLiteral("c.txt"), false));
}

TEST(DropTest, UrlsBecomeHostPathsByteForByte) {
  const QList<QUrl> urls = {QUrl(QStringLiteral("file:///tmp/a%20b.txt")),
                            QUrl(QStringLiteral("file:///tmp/caf%C3%A9")),
                            QUrl(QStringLiteral("file:///tmp/bad%FFname")),
                            QUrl(QStringLiteral("https://example.org/x"))};
  const QStringList paths = HostPathsOfUrls(urls);
  ASSERT_EQ(paths.size(), 3);
  EXPECT_EQ(paths[0], QStringLiteral("/tmp/a b.txt"));
  EXPECT_EQ(paths[1], QStringLiteral("/tmp/café"));
  // A name that is not UTF-8 keeps its byte.
  EXPECT_EQ(framework::ToHostPath(paths[2]), QByteArray("/tmp/bad\xFFname"));
}

class FrameWindowTest : public ::testing::Test, protected FrameFixture {};

TEST_F(FrameWindowTest, FilesDroppedFromAFileManagerAreAdded) {
  QTemporaryDir host;
  WriteBytes(host.filePath(QStringLiteral("dropped.txt")), 9);
  frame.show();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(host.filePath(QStringLiteral("dropped.txt")))});
  QWidget* viewport = frame.ListView().viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_TRUE(drop.isAccepted());
  compilationtest::WaitUntil([&] { return !frame.Tree().Empty(); });
  ASSERT_EQ(frame.Tree().Root().children.size(), 1u);
  EXPECT_EQ(frame.Tree().Root().children[0]->name, QStringLiteral("dropped.txt"));
  EXPECT_EQ(frame.Tree().Total().bytes, 9);
  EXPECT_FALSE(frame.NoteShown());
}

TEST_F(FrameWindowTest, EnterOpensBackspaceGoesUpAndF2AsksForTheName) {
  Entry& root = frame.Tree().Root();
  Entry* docs = frame.Tree().Attach(root, compilation::MakeFolder(QStringLiteral("Docs"), {}));
  Entry* file =
      frame.Tree().Attach(*docs, MakeFile(QStringLiteral("old.txt"), QStringLiteral("/o"), 1, {}));
  frame.ShowFolder(root);
  frame.show();
  FileListView& list = frame.ListView();
  list.setFocus();
  frame.SelectEntries({docs});
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&list, &enter);
  EXPECT_EQ(frame.CurrentPath(), QStringLiteral("\\Docs"));
  // F2 asks for the name, starting from the current one; the list never edits it in place.
  FolderListModel& model = frame.ListModel();
  EXPECT_FALSE(model.flags(model.index(model.RowOf(file), FolderListModel::kName)) &
               Qt::ItemIsEditable);
  frame.SelectEntries({file});
  QAction& rename = *frame.Actions().rename;
  EXPECT_EQ(rename.shortcut(), QKeySequence(Qt::Key_F2));
  prompts->names = {QStringLiteral("new.txt"), QStringLiteral(".."), QStringLiteral("new.txt")};
  rename.trigger();
  EXPECT_EQ(prompts->namePrompts,
            QStringList({QStringLiteral("Rename|Type a name for the file:|old.txt")}));
  EXPECT_EQ(file->name, QStringLiteral("new.txt"));
  EXPECT_EQ(list.viewport()->findChild<QLineEdit*>(), nullptr);
  // A refused name, and the same name again, each say why and change nothing.
  rename.trigger();
  rename.trigger();
  EXPECT_EQ(file->name, QStringLiteral("new.txt"));
  EXPECT_EQ(prompts->warnings,
            QStringList({QStringLiteral("\".\" and \"..\" cannot be used as names."),
                         QStringLiteral("File with this name already exists.")}));
  // Left without OK, nothing changes and nothing is said.
  rename.trigger();
  EXPECT_EQ(file->name, QStringLiteral("new.txt"));
  EXPECT_EQ(prompts->warnings.size(), 2);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(&list, &back);
  EXPECT_EQ(frame.CurrentPath(), QStringLiteral("\\"));
  // Back on the folder just left.
  EXPECT_EQ(model.EntryAt(list.currentIndex().row()), docs);
  // Enter on a file opens its source with the desktop's program.
  frame.ShowFolder(*docs);
  frame.SelectEntries({file});
  QApplication::sendEvent(&list, &enter);
  EXPECT_TRUE(Desktop().Calls().contains(QStringLiteral("OpenFile /o")));
}

TEST_F(FrameWindowTest, TheWindowsTextsMakeTheLanguageTemplate) {
  WindowTexts windows(context, Kind::Mp3);
  std::vector<const framework::TextTable*> tables{&frame.Texts()};
  for (const framework::TextTable* table : windows.Tables()) tables.push_back(table);
  const QByteArray english = framework::LanguageTemplate(tables);
  for (const char* line :
       {"DataColumn4=Modified", "Confirm=Do you want to save your compilation?", "Hidden=&Hidden",
        "AudioFormats=All audio formats", "CheckingFiles=Checking files",
        "AddingWait=Adding files and folders, please wait..."}) {
    EXPECT_TRUE(english.contains(line)) << line;
  }
}

TEST(DropTest, CopiedFilesOfAFileManagerArePasted) {
  QMimeData copied;
  copied.setData(QStringLiteral("x-special/gnome-copied-files"),
                 "copy\nfile:///home/u/a%20b.txt\nfile:///home/u/c\n");
  EXPECT_EQ(ClipboardPaths(&copied), QStringList({"/home/u/a b.txt", "/home/u/c"}));
  QMimeData text;
  text.setText(QStringLiteral("just text"));
  EXPECT_TRUE(ClipboardPaths(&text).isEmpty());
}

// Every command picture of the frame draws something at the toolbar's size, and the names the
// code asks for are those the library holds.
TEST(FrameIcons, EveryPictureDrawsAtSixteenPixels) {
  const QStringList used = {"up",    "add",     "new_folder",  "remove", "properties",
                            "paste", "extract", "extract_all", "verify", "disc"};
  for (const QString& name : used) {
    SCOPED_TRACE(name.toStdString());
    const QImage image = FrameIcon(name.toLatin1().constData()).pixmap(16, 16).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16));
    int painted = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    }
    EXPECT_GT(painted, 16);
  }
  QStringList held = QDir(QStringLiteral(":/frame")).entryList();
  for (QString& name : held) name.chop(4);  // ".svg"
  held.sort();
  QStringList sorted = used;
  sorted.sort();
  EXPECT_EQ(held, sorted);
}

// Whether to stop a running job is a warning with Yes and No, nothing in between.
TEST(Prompts, ConfirmAsksYesOrNoOnly) {
  for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
    QMessageBox::StandardButtons offered;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      offered = box->standardButtons();
      icon = box->icon();
      box->button(button)->click();
    });
    Prompts prompts;
    EXPECT_EQ(prompts.Confirm(nullptr, QStringLiteral("Stop?")), button == QMessageBox::Yes);
    EXPECT_EQ(offered, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(icon, QMessageBox::Warning);
  }
}

}  // namespace
}  // namespace compilation
