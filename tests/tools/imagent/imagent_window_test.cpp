// The image tool's window driven as a user drives it, on the offscreen platform with the real
// engine: adding, renaming, removing, saving and loading the compilation, making an image and
// cancelling one.
#include "main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <deque>

#include "compilation/compilation_frame.h"
#include "compilation/compilation_tree.h"
#include "compilation/frame_widgets.h"
#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/tool_context.h"
#include "options_dialog.h"
#include "tools_test_support.h"

namespace imagent {
namespace {

using compilation::Prompts;

// Answers the window's questions from a script and names the files it asks for.
class ScriptedPrompts : public Prompts {
 public:
  // The script, file name and warnings are references to the fixture's members, so a test can
  // change them after the window has taken ownership of this object. The window has to be gone
  // before the fixture is.
  ScriptedPrompts(std::deque<Answer>& answers, QString& file, QStringList& warnings)
      : answers_(answers), file_(file), warnings_(warnings) {}
  void Warn(QWidget*, const QString& text) override { warnings_ << text; }
  // The question is recorded before an answer is looked for, so asked counts unanswered ones too.
  // An empty script answers Cancel, which keeps an unexpected question from blocking the test.
  Answer Ask(QWidget*, const QString& text, bool) override {
    asked << text;
    if (answers_.empty()) return Answer::Cancel;
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
  }
  // Takes one answer from the same script as Ask. Only Yes confirms: No, Cancel and an empty
  // script all return false.
  bool Confirm(QWidget* parent, const QString& text) override {
    return Ask(parent, text, false) == Answer::Yes;
  }
  std::optional<QString> AskName(QWidget*, const QString&, const QString&,
                                 const QString&) override {
    return std::nullopt;
  }
  // Opening and saving share file_, which is read at the moment of the call, so a test sets it
  // just before the command that asks.
  QString OpenFile(QWidget*, const QString&, const QString&) override { return file_; }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return file_; }
  QStringList asked;

 private:
  std::deque<Answer>& answers_;
  QString& file_;
  QStringList& warnings_;
};

class ImagentWindowTest : public ::testing::Test {
 protected:
  // The variable is set before a window is opened, so that the program's data folder falls inside
  // the temporary folder. The first test checks that it is created there.
  ImagentWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
    toolstest::WriteFile(Data("a.txt"), "alpha");
    toolstest::WriteFile(Data("b.txt"), "beta");
    toolstest::WriteFile(Data("sub/c.txt"), "gamma");
  }
  // The environment belongs to the whole process, so the variable is removed before later tests
  // run.
  ~ImagentWindowTest() override { ::unsetenv("APPDATA"); }

  QString Data(const char* name) const {
    return dir_.filePath(QStringLiteral("data/") + QString::fromLatin1(name));
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // Builds the window on a fresh context, hooks up the script and returns once the window has
  // started up. Files named in the arguments are in the tree by then. The context is kept in the
  // fixture because the window refers to it. A second call replaces that context, so the earlier
  // window has to be destroyed first.
  std::unique_ptr<ImagentWindow> Open(const QStringList& arguments = {}) {
    auto desktop = std::make_unique<framework::RecordingDesktop>();
    // A plain pointer is kept for the checks, as ownership moves into the context two statements
    // on.
    desktop_ = desktop.get();
    context_ =
        std::make_unique<framework::ToolContext>(QStringLiteral("imagent"), std::move(desktop),
                                                 Path("program"), Path("appdata/quillmere.ini"));
    auto window = std::make_unique<ImagentWindow>(*context_, CommandLine::Parse(arguments));
    auto prompts = std::make_unique<ScriptedPrompts>(answers_, file_, warnings_);
    prompts_ = prompts.get();
    // The stop question has its own hook but draws on the same script. The lambda takes the raw
    // pointer because the prompts are moved into the frame on the next statement, which does not
    // change their address.
    window->SetStopQuestion(
        [p = prompts.get()](const QString& text) { return p->Confirm(nullptr, text); });
    window->Frame().SetPrompts(std::move(prompts));
    // Messages of the window join the warnings of the frame, so one list shows everything the user
    // would have been told.
    window->SetMessageSink([this](const QString& text) { warnings_ << text; });
    bool up = false;
    // Connected before show, so that the signal cannot be missed however early it comes.
    QObject::connect(window.get(), &ImagentWindow::StartedUp, [&up] { up = true; });
    window->show();
    toolstest::RunUntil([&] { return up; });
    return window;
  }

  // The menu command of a shortcut, as the menus hold it.
  static QAction* Command(ImagentWindow& w, const QKeySequence& keys) {
    // Looks at the direct entries of each menu in the menu bar and returns the first match;
    // entries of submenus are not searched.
    for (QAction* menu : w.menuBar()->actions()) {
      for (QAction* action : menu->menu()->actions()) {
        if (action->shortcut() == keys) return action;
      }
    }
    // The miss is recorded as a failure, and an inert action is returned in place of null, so that
    // a caller which triggers it or asks for its state does not crash.
    ADD_FAILURE() << "no command for " << keys.toString().toStdString();
    static QAction none;
    return &none;
  }

  // The menu command of a text.
  static QAction* Entry(ImagentWindow& w, const QString& text) {
    for (QAction* menu : w.menuBar()->actions()) {
      for (QAction* action : menu->menu()->actions()) {
        // The whole text has to match, so this lookup works only with the texts of the language in
        // use.
        if (action->text() == text) return action;
      }
    }
    ADD_FAILURE() << "no command " << text.toStdString();
    static QAction none;
    return &none;
  }

  // Returns the first match from the root, or null when there is none. The tests use the null to
  // show that an entry was removed.
  compilation::Entry* Named(ImagentWindow& w, const QString& name) {
    auto found = w.Frame().Tree().Named(w.Frame().Tree().Root(), name);
    return found.empty() ? nullptr : found.front();
  }

  toolstest::SimulatedDrives drives_;
  QTemporaryDir dir_;
  // Declared in the fixture so that it outlives the window, which is a local of the test body.
  std::unique_ptr<framework::ToolContext> context_;
  // Not owned: it points into context_ and changes with each Open.
  framework::RecordingDesktop* desktop_ = nullptr;
  std::deque<Prompts::Answer> answers_;
  QString file_;
  QStringList warnings_;
  // Not owned: the window's frame holds the object, so this may be used only while that window
  // exists.
  ScriptedPrompts* prompts_ = nullptr;
};

TEST_F(ImagentWindowTest, AddRenameRemoveSaveLoadAndMake) {
  auto w = Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Imagent - Quillmere Stratelle"));
  EXPECT_TRUE(QFileInfo(Path("appdata/Quillmere/Quillmere")).isDir());
  auto& frame = w->Frame();
  frame.AddPaths({Data("a.txt"), Data("b.txt"), Data("sub")});
  // The folder is not counted itself, just the file in it: a.txt, b.txt and sub/c.txt make 3.
  ASSERT_EQ(frame.Tree().Total().files, 3);

  ASSERT_NE(Named(*w, QStringLiteral("a.txt")), nullptr);
  EXPECT_TRUE(frame.RenameEntry(*Named(*w, QStringLiteral("a.txt")), QStringLiteral("first.txt")));
  frame.SelectEntries({Named(*w, QStringLiteral("b.txt"))});
  // The Delete command works on the selection, so the entry has to be selected first.
  Command(*w, QKeySequence(QKeySequence::Delete))->trigger();
  EXPECT_EQ(Named(*w, QStringLiteral("b.txt")), nullptr);
  // The renamed first.txt and sub/c.txt remain.
  EXPECT_EQ(frame.Tree().Total().files, 2);

  const QString list = Path("list.vxfl");
  ASSERT_TRUE(frame.SaveTo(list));
  frame.NewCompilation();
  EXPECT_TRUE(frame.Tree().Empty());
  ASSERT_TRUE(frame.LoadFile(list));
  // The new name comes back from the list, though the file on the disk is still called a.txt.
  EXPECT_NE(Named(*w, QStringLiteral("first.txt")), nullptr);

  frame.FileSystemList().setCurrentIndex(1);  // ISO
  frame.DiscName().setText(QStringLiteral("WINDOWTEST"));
  file_ = Path("made");  // the dialog's name; the extension is added
  bool ended = false, ok = false;
  QObject::connect(&w->Job(), &ImageJob::Ended, [&](bool s) { ended = true, ok = s; });
  // Ctrl+B asks for the target through SaveFile, which hands back file_; the image is then read as
  // made.iso.
  Command(*w, QKeySequence(Qt::CTRL | Qt::Key_B))->trigger();
  toolstest::RunUntil([&] { return ended; });
  EXPECT_TRUE(ok) << warnings_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(w->AdvanceButton().isVisible());
  EXPECT_FALSE(w->CancelButton().isVisible());
  // The result page reads as a success: whole, with the job's time; Exit works there.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("100% Imagent - Quillmere Stratelle"));
  EXPECT_EQ(w->ImageBar().value(), 100);
  EXPECT_EQ(w->ActionLine().text(), QStringLiteral("Process completed successfully"));
  // Hours and minutes are fixed and the seconds left open, so the check holds for any job under
  // one minute.
  EXPECT_TRUE(w->ElapsedTime().text().startsWith(QStringLiteral("00:00:")));
  EXPECT_EQ(w->RemainingTime().text(), QStringLiteral("00:00:00"));
  EXPECT_TRUE(Entry(*w, QStringLiteral("Exit"))->isEnabled());
  // A new image cannot be started from the result page; Advance has to be pressed first.
  EXPECT_FALSE(Command(*w, QKeySequence(Qt::CTRL | Qt::Key_B))->isEnabled());
  QProcess reader;
  reader.start(QStringLiteral("isoinfo"),
               {QStringLiteral("-d"), QStringLiteral("-i"), Path("made.iso")});
  reader.waitForFinished(-1);
  EXPECT_TRUE(reader.readAllStandardOutput().contains("Volume id: WINDOWTEST"));

  // Advance leads back to the compilation page and empties the log, so the next job starts with a
  // clean one.
  QTest::mouseClick(&w->AdvanceButton(), Qt::LeftButton);
  EXPECT_FALSE(w->ProgressPageShown());
  EXPECT_TRUE(w->Log().Lines().empty());

  // Closing with entries asks to save; Cancel keeps the window, and so does a Yes whose save
  // fails.
  answers_ = {Prompts::Answer::Cancel};
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  answers_ = {Prompts::Answer::Yes};
  // The folder does not exist, so the save fails after the Yes. The window then has to stay open
  // with its entries, or the user's work would be lost.
  file_ = Path("no such folder/list.vxfl");
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(Named(*w, QStringLiteral("first.txt")), nullptr);
  answers_ = {Prompts::Answer::No};
  EXPECT_TRUE(w->close());
}

TEST_F(ImagentWindowTest, CancelAsksAndStopsTheWrite) {
  QFile big(Data("big.bin"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // 512 << 20 is 536,870,912 bytes, meant to keep the write going while two questions are asked
  // and answered.
  ASSERT_TRUE(big.resize(int64_t{512} << 20));
  big.close();
  auto w = Open({QStringLiteral("UDF"), Data("big.bin")});
  ASSERT_EQ(w->Frame().Tree().Total().files, 1);
  bool ended = false;
  QObject::connect(&w->Job(), &ImageJob::Ended, [&](bool) { ended = true; });
  // Cancel is asked for as soon as the write runs: No first, which keeps it, then Yes.
  QObject::connect(&w->Job(), &ImageJob::ViewChanged, [&] {
    // ViewChanged comes many times during a write, so the number of questions asked serves as the
    // state: 0 leads to No, 1 leads to Yes, and from 2 on nothing more is clicked.
    if (!w->Job().Running() || !w->CancelButton().isEnabled() || prompts_->asked.size() >= 2) {
      return;
    }
    // The answer is put in place before the click, because an empty script would answer Cancel.
    answers_ = {prompts_->asked.isEmpty() ? Prompts::Answer::No : Prompts::Answer::Yes};
    QTest::mouseClick(&w->CancelButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(w->MakeImage(Path("cancelled.iso")));
  toolstest::RunUntil([&] { return ended; });
  // Exactly two questions also proves that the No kept the job running, since the second can be
  // asked only while it runs.
  EXPECT_EQ(prompts_->asked.size(), 2);
  const auto& lines = w->Log().Lines();
  // Compares the end of the line, as the log may put other text in front of the message.
  const bool cancelling = std::any_of(lines.begin(), lines.end(), [](const auto& l) {
    return l.text.endsWith(QStringLiteral("Cancelling"));
  });
  EXPECT_TRUE(cancelling);
  EXPECT_FALSE(desktop_->Awake());
  // The result page does not read as finished.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Imagent - Quillmere Stratelle"));
  // Neither the bar nor the title may look complete. The remaining time is unknown and shows
  // "...", while the elapsed time stays as it was measured.
  EXPECT_LT(w->ImageBar().value(), 100);
  EXPECT_EQ(w->ActionLine().text(), QStringLiteral("Process failed"));
  EXPECT_EQ(w->RemainingTime().text(), QStringLiteral("..."));
  EXPECT_NE(w->ElapsedTime().text(), QStringLiteral("..."));
  // The last call matters here: no later taskbar state may hide the error.
  EXPECT_TRUE(desktop_->Calls().back().startsWith(QStringLiteral("Taskbar error")));
  EXPECT_TRUE(Entry(*w, QStringLiteral("Exit"))->isEnabled());
}

// What the options show on the ISO page is what the image gets, read back by isoinfo: the
// automatic settings (ISO 9660 Level 2, no Joliet, no ";1") and Joliet chosen by hand. A label
// typed into the compilation survives Options and OK.
TEST_F(ImagentWindowTest, TheOptionsShowTheSettingsTheImageGets) {
  // The name has 44 characters: too long for the 31 of Level 2, but within the 64 that Joliet
  // allows, so the two rounds give different names.
  const QString longName = QStringLiteral("a name longer than thirty-one characters.txt");
  toolstest::WriteFile(Data("long/a name longer than thirty-one characters.txt"), "long");
  auto w = Open();
  w->Frame().AddPaths({Data("a.txt"), Data("long/") + longName});
  w->Frame().FileSystemList().setCurrentIndex(1);  // ISO
  // Both rounds use the same window, so the second starts from the settings that the first one
  // accepted.
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "automatic" : "Joliet by hand");
    w->Frame().DiscName().setText(QStringLiteral("MY_LABEL"));
    QString fileSystem, level;
    bool suffix = true;
    // Stands in for the user at the options: it changes the settings in the second round, notes
    // what the dialog shows and accepts it. A dialog of another type runs as usual.
    w->SetDialogRunner([&](QDialog& dialog) {
      auto* options = qobject_cast<OptionsDialog*>(&dialog);
      if (!options) return dialog.exec();
      if (!automatic) {
        // The automatic setting goes off first, as the file system list is enabled only without
        // it.
        options->autoISO->setChecked(false);
        options->isoFileSystem->setCurrentIndex(1);
        options->ext->setChecked(false);
      }
      // Read after the changes and before accept, so these are the values a user would see when
      // pressing OK.
      fileSystem = options->isoFileSystem->currentText();
      level = options->fileLength->currentText();
      suffix = options->ext->isChecked();
      EXPECT_EQ(options->isoFileSystem->isEnabled(), !automatic);
      options->accept();
      return static_cast<int>(QDialog::Accepted);
    });
    w->ShowOptions();
    EXPECT_EQ(w->Frame().DiscName().text(), QStringLiteral("MY_LABEL"));
    // The lambda above refers to variables of this round, so it is replaced before they go out of
    // scope.
    w->SetDialogRunner([](QDialog& dialog) { return dialog.exec(); });

    const QString image = Path(automatic ? "automatic.iso" : "joliet.iso");
    bool ended = false, ok = false;
    // The connection is kept so that it can be cut after the job. The window lives on into the
    // next round, while ended and ok do not.
    const auto connection =
        QObject::connect(&w->Job(), &ImageJob::Ended, [&](bool s) { ended = true, ok = s; });
    ASSERT_TRUE(w->MakeImage(image));
    toolstest::RunUntil([&] { return ended; });
    QObject::disconnect(connection);
    ASSERT_TRUE(ok);
    // Back to the compilation page, where the next round sets the label and opens the options
    // again.
    QTest::mouseClick(&w->AdvanceButton(), Qt::LeftButton);

    const auto run = [](const QStringList& arguments) {
      QProcess reader;
      reader.start(QStringLiteral("isoinfo"), arguments);
      reader.waitForFinished(-1);
      return QString::fromUtf8(reader.readAllStandardOutput());
    };
    const QString info = run({QStringLiteral("-d"), QStringLiteral("-i"), image});
    EXPECT_TRUE(info.contains(QStringLiteral("Volume id: MY_LABEL"))) << info.toStdString();
    const bool joliet = fileSystem == QStringLiteral("ISO 9660 + Joliet");
    // Ties the text shown to the round. Without this, a dialog and an image that were wrong in the
    // same way would still agree with each other below.
    EXPECT_EQ(joliet, !automatic) << fileSystem.toStdString();
    // isoinfo reports either the Joliet level or its absence, so both messages are checked, each
    // against the other case.
    EXPECT_EQ(info.contains(QStringLiteral("Joliet with UCS level")), joliet) << info.toStdString();
    EXPECT_EQ(info.contains(QStringLiteral("NO Joliet present")), !joliet);
    const QString jolietNames =
        run({QStringLiteral("-J"), QStringLiteral("-f"), QStringLiteral("-i"), image});
    EXPECT_EQ(jolietNames.contains(QStringLiteral("/") + longName), joliet)
        << jolietNames.toStdString();
    // The ISO 9660 names: as long as the level shown allows, with ";1" only when shown.
    const int limit = level.startsWith(QStringLiteral("ISO Level 1"))   ? 12
                      : level.startsWith(QStringLiteral("ISO Level 2")) ? 31
                                                                        : 127;
    if (automatic) {
      EXPECT_EQ(level, QStringLiteral("ISO Level 2 (31 chars)"));
    }
    const QStringList names = run({QStringLiteral("-f"), QStringLiteral("-i"), image})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two files were added, so two paths are expected. A missing or merged name would make the
    // length check below meaningless.
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char(' ')).toStdString();
    int longest = 0;
    for (const QString& name : names) {
      EXPECT_EQ(name.endsWith(QStringLiteral(";1")), suffix) << name.toStdString();
      // The leading slash is dropped before counting: "/A.TXT" counts as 5.
      longest = std::max<int>(longest, static_cast<int>(name.mid(1).size()));
    }
    // The long name is cut to the limit or kept whole, whichever is shorter: 31 against 44 gives
    // 31 at Level 2, and 127 against 44 gives 44 at a higher level.
    EXPECT_EQ(longest, std::min<int>(limit, static_cast<int>(longName.size())))
        << level.toStdString() << ": " << names.join(QLatin1Char(' ')).toStdString();
  }
}

// Files dragged from a file manager onto the list join the folder shown.
TEST_F(ImagentWindowTest, DroppedFilesAreAdded) {
  auto w = Open();
  auto& list = w->Frame().ListView();
  // The events below keep a pointer to this data and do not own it, so it has to outlive them all.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Data("a.txt")), QUrl::fromLocalFile(Data("sub"))});
  // Item views receive drag and drop on their viewport, so the events go there and not to the list
  // itself.
  QWidget* target = list.viewport();
  const QPoint where = target->rect().center();
  // The events follow the order of a real drag: enter, move, drop. An enter that is not accepted
  // ends the test, as no drop would follow it.
  QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDragMoveEvent move(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Waits for the tree to hold both files, a.txt and sub/c.txt, so the test does not depend on the
  // entries being added within the drop event itself.
  toolstest::RunUntil([&] { return w->Frame().Tree().Total().files == 2; });
  EXPECT_NE(Named(*w, QStringLiteral("sub")), nullptr);
}

// The English template holds the window's texts, the frame's and the options', each key once.
TEST_F(ImagentWindowTest, ALanguageFileTranslatesTheWindow) {
  // Written before Open, which builds the context on this program folder. The two keys sit in
  // different sections: Make is a key of this window, BurnStart is not.
  toolstest::WriteFile(Path("program/deutsch.lng"),
                       "[v3.0]\nMake=Erstellen\n[Strings]\nBurnStart=Brennen\n");
  auto w = Open();
  EXPECT_EQ(Command(*w, QKeySequence(Qt::CTRL | Qt::Key_B))->text(), QStringLiteral("Erstellen"));
  w->Frame().AddPaths({Data("a.txt")});
  bool ended = false;
  QObject::connect(&w->Job(), &ImageJob::Ended, [&](bool) { ended = true; });
  ASSERT_TRUE(w->MakeImage(Path("de.iso")));
  toolstest::RunUntil([&] { return ended; });
  // Only the build's own key names its start.
  const auto& lines = w->Log().Lines();
  // The file gives no BuildStart, so the line stays English. "Brennen" here would mean that the
  // start was looked up under the wrong key.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
    return l.text.endsWith(QStringLiteral("Build process started"));
  }));
}

// "Shutdown when done": the log is saved, the session asked to power off (the recording desktop
// only notes it) and the window closes through its usual question.
TEST_F(ImagentWindowTest, ShutdownWhenDone) {
  auto w = Open({QStringLiteral("ISO"), Data("a.txt")});
  w->ShutdownBox().setChecked(true);
  // Closing with an entry asks to save. Without this No the empty script would answer Cancel, the
  // window would stay open and the wait below would not be met.
  answers_ = {Prompts::Answer::No};
  ASSERT_TRUE(w->MakeImage(Path("last.iso")));
  // Waits for the window to disappear, not for Ended, because the shutdown and the closing follow
  // the end of the job.
  toolstest::RunUntil([&] { return !w->isVisible(); });
  EXPECT_TRUE(desktop_->Calls().contains(QStringLiteral("Shutdown")));
  EXPECT_EQ(prompts_->asked.size(), 1);
  EXPECT_TRUE(QFile::exists(Path("appdata/Quillmere/Quillmere/log.txt")));
}

TEST_F(ImagentWindowTest, LanguageTemplateOfEveryWindow) {
  auto w = Open();
  // The template is made from the tables the window itself hands over, so a text missing from them
  // shows up here.
  const QString english = QString::fromUtf8(framework::LanguageTemplate(w->LanguageTables()));
  // The last item spans two lines and so also checks that About is the first key of its section.
  // "WelcomeScreen=" checks just that the key is there.
  for (const char* line :
       {"Make=Make", "Advance=Advance", "BuildStart=Build process started",
        "HDDEmulation=Hard drive emulation", "Sparable=Sparable",
        "ClickFiles=Click here to add files",
        "WelcomeScreen=", "TestStart=Simulate process started", "Processing=Processing",
        "ClosingTrack=Closing track", "KBS=KB/s", "[Welcome Hints]\nAbout=About"}) {
    EXPECT_TRUE(english.contains(QString::fromLatin1(line))) << line;
  }
  // The line break in front keeps keys that merely end in "Make" out of the count.
  EXPECT_EQ(english.count(QStringLiteral("\nMake=")), 1);
  EXPECT_FALSE(english.contains(QStringLiteral("BurnStart")));
}

TEST_F(ImagentWindowTest, BootModeAndTheTargetThatIsASource) {
  // The mode is given in small letters and has to be recognised all the same, as the title shows.
  auto w = Open({QStringLiteral("boot")});
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Make Boot ISO - Quillmere Stratelle"));
  EXPECT_FALSE(w->Frame().FileSystemList().isVisibleTo(w.get()));
  w->Frame().AddPaths({Data("a.txt")});
  // The settings are fresh and name no boot image, so Make has to stop with this one warning.
  w->Make();
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_EQ(warnings_[0], QStringLiteral("Please specify boot image file in Options > Boot."));

  w.reset();  // one engine component per process
  auto plain = Open();
  plain->Frame().AddPaths({Data("a.txt")});
  // The list belongs to the fixture and still holds the warning of the first window.
  warnings_.clear();
  // The target is the source of an entry. It has to be refused before anything is written, since
  // opening it for the image would destroy the user's file; its five letters are read back below.
  EXPECT_FALSE(plain->MakeImage(Data("a.txt")));
  ASSERT_EQ(warnings_.size(), 1);
  QFile a(Data("a.txt"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), QByteArray("alpha"));
}

}  // namespace
}  // namespace imagent
