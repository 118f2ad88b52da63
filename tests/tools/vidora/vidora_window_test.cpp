// The media tool's window over a simulated recorder, driven by hand: a DVD-Video folder of
// another name burned as \VIDEO_TS, a second copy that equals the first, and a new compilation
// that leaves nothing of the one before on the next disc.
#include "vidora_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "compilation/compilation_frame.h"
#include "dvd_mode_dialog.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "program_run.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"

namespace vidora {
namespace {

using toolstest::RunUntil;

using toolstest::Output;

// The digests of every file below `folder` with its path there.
QStringList Listing(const QString& folder) {
  // Each entry is the relative path, a blank and the MD5 digest. Paths are relative so that two
  // discs unpacked into different folders can be compared, and the list is sorted because
  // QDirIterator promises no order.
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    files << QDir(folder).relativeFilePath(path) + QLatin1Char(' ') +
                 QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
  }
  files.sort();
  return files;
}

// The frame's questions: the save question is answered No, messages are kept.
class TestPrompts : public compilation::Prompts {
 public:
  // Keeps a reference to the fixture's list, so the window that owns these prompts must go before
  // the fixture does.
  explicit TestPrompts(QStringList& told) : told_(told) {}
  void Warn(QWidget*, const QString& text) override { told_ << text; }
  // No lets a new compilation or a close go on without a file dialog, which nothing here would
  // answer.
  Answer Ask(QWidget*, const QString&, bool) override { return Answer::No; }

 private:
  QStringList& told_;
};

// Each test writes its files below `dir_`, gets a window from Start, burns with Burn and reads the
// image in the drive or those kept in `burned_`. The window refers to `context_` and its callbacks
// to the fixture, so a window has to be a local of the test, which is destroyed first.
class VidoraWindowTest : public ::testing::Test {
 protected:
  VidoraWindowTest() {
    ::setenv("APPDATA", Path("appdata").toLocal8Bit().constData(), 1);
    drive_ = drives_.Add(QStringLiteral("d1"), QStringLiteral("dvd+r"));
    // A fixed label and the compilation's date on every file: two copies can be alike.
    Settings("[Quillmere]\nMP3DiscLabel=Copy %disc%\nDVDDiscLabel=Film\nDates=1\nSaveLog=0\n");
  }
  // The variable belongs to the whole process. Left set, it would point later tests at a folder
  // that is deleted with `dir_`.
  ~VidoraWindowTest() override { ::unsetenv("APPDATA"); }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  // Replaces the whole file and then the context, so it must be called before Start: a window
  // already open would still refer to the old context. Keys written by an earlier call are lost
  // unless they are given again.
  void Settings(const QByteArray& text) {
    toolstest::WriteFile(Path("appdata/quillmere.ini"), text);
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("vidora"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        Path("appdata/quillmere.ini"));
  }

  // The window of `mode`, started; `modeDialog` answers the DVD-Video mode dialog.
  std::unique_ptr<VidoraWindow> Start(Mode mode,
                                      std::function<void(DvdModeDialog&)> modeDialog = {},
                                      CommandLine line = {}) {
    // The `mode` argument wins over whatever mode the command line carries.
    line.mode = mode;
    auto window = std::make_unique<VidoraWindow>(*context_, line);
    window->SetMessageSink([this](const QString& text) { told_ << text; });
    window->SetReportSink([this](const QString& text, bool) { told_ << text; });
    window->Frame().SetPrompts(std::make_unique<TestPrompts>(told_));
    // Stands in for the user at every dialog the window runs through it. The mode dialog and the
    // options are filled in and accepted without being shown; any other dialog is really executed
    // and returns only when something closes it.
    window->SetDialogRunner([this, modeDialog](QDialog& dialog) {
      if (auto* asked = qobject_cast<DvdModeDialog*>(&dialog)) {
        if (modeDialog) modeDialog(*asked);
        // The test's callback may already have accepted the dialog. OK is clicked only if it has
        // not, so a callback need only set the controls.
        if (asked->result() != QDialog::Accepted) asked->ok->click();
        return asked->result();
      }
      if (auto* options = qobject_cast<OptionsDialog*>(&dialog)) {
        options->copies->setValue(copies_);
        options->okButton->click();
        return options->result();
      }
      return dialog.exec();
    });
    // A further disc: the one burned is kept aside and a blank one put in.
    window->SetPromptRunner([this](recorder::InsertDiscPrompt&) {
      NextDisc();
      return true;
    });
    bool started = false;
    QObject::connect(window.get(), &VidoraWindow::StartedUp, [&] { started = true; });
    window->show();
    // Events are handled until startup has ended, so a test can read the outcome of the mode
    // dialog as soon as Start returns.
    RunUntil([&] { return started; });
    return window;
  }

  // The image is copied before drive.ini changes, as the new disc takes the place of the burned
  // one. The number comes from the list's length: disc1.img, then disc2.img.
  void NextDisc() {
    const QString kept = Path("disc%1.img").arg(burned_.size() + 1);
    QFile::copy(drive_ + QStringLiteral("/user.img"), kept);
    burned_ << kept;
    // Another kind of blank DVD: a changed drive.ini is a new disc.
    blankPlus_ = !blankPlus_;
    toolstest::WriteFile(drive_ + QStringLiteral("/drive.ini"),
                         blankPlus_ ? "[disc]\ntype = dvd+r\n" : "[disc]\ntype = dvd-r\n");
  }

  // Returns only when the run has reported its end, so the exit code and the image can be read
  // straight after.
  void Burn(VidoraWindow& window) {
    bool ended = false;
    QObject::connect(&window, &VidoraWindow::RunEnded, [&] { ended = true; });
    window.Burn();
    RunUntil([&] { return ended; });
  }

  // What 7zz takes out of a disc image.
  QStringList Files(const QString& image) {
    // Each call unpacks into a new folder, out1, out2 and so on, so files of one image are never
    // listed with those of another.
    const QString out = Path("out%1").arg(++extracted_);
    Output(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-o") + out, image});
    return Listing(out);
  }

  // Declared first and so destroyed last, after the drives and the context whose files lie in it.
  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
  QString drive_;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList told_;
  // Holds only discs that were taken out. The one burned last is still in the drive as user.img.
  QStringList burned_;
  // Reaches the window only through the options dialog, so a test sets it before it calls
  // ShowOptions.
  int copies_ = 1;
  int extracted_ = 0;
  bool blankPlus_ = true;
};

TEST_F(VidoraWindowTest, AVideoTsFolderOfAnotherNameIsBurnedAsVideoTs) {
  // An authored set in a folder of another name: a plain one, and one with a character that a
  // disc name cannot hold, so that the compilation's entry is named otherwise than the folder.
  const QString mpg = Path("title.mpg");
  Output(QStringLiteral("ffmpeg"),
         {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=rate=25"),
          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=sample_rate=48000"), QStringLiteral("-t"), QStringLiteral("1"),
          QStringLiteral("-target"), QStringLiteral("pal-dvd"), mpg});
  // dvdauthor takes the video standard from VIDEO_FORMAT when nothing else names it, so both of
  // its calls get this environment.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
  const QString authored = Path("authored");
  Output(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), authored, QStringLiteral("-t"), mpg},
         environment);
  // The first call wrote the title set; this one, with -T, writes the table of contents,
  // VIDEO_TS.IFO. It has to come second because it is built from the title sets already in the
  // folder.
  Output(QStringLiteral("dvdauthor"), {QStringLiteral("-o"), authored, QStringLiteral("-T")},
         environment);
  QString film = authored + QStringLiteral("/VIDEO_TS");
  // `notOnDisc` is a text the listing would show if the folder's own name got onto the disc. For
  // the second case only the word after the colon is sought, so the check does not depend on what
  // replaces the colon.
  const struct {
    const char* name;
    const char* notOnDisc;
  } cases[] = {{"My Film", "MY_FILM"}, {"DVD: Holiday", "HOLIDAY"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString named = Path(c.name);
    // One authored set serves both cases: it is renamed from VIDEO_TS to "My Film" and from there
    // to "DVD: Holiday". `film` must follow each rename, as the next round starts from it.
    ASSERT_TRUE(QDir().rename(film, named));
    film = named;
    ASSERT_TRUE(QFile::exists(film + QStringLiteral("/VIDEO_TS.IFO")));

    auto window = Start(Mode::Dvd, [&](DvdModeDialog& dialog) {
      // The chooser is set before the button is checked, so a request for a folder gets `film`
      // instead of opening a real dialog.
      dialog.SetFolderChooser([&](const QString&) { return film; });
      dialog.videoTs->setChecked(true);
    });
    EXPECT_EQ(window->Choice(), DvdChoice::VideoTsFolder);
    // The folder stands in the compilation as one entry, not as its separate files.
    ASSERT_EQ(window->Frame().Tree().Root().children.size(), 1u);
    Burn(*window);
    EXPECT_EQ(window->ExitCode(), 0) << told_.join('\n').toStdString();
    const QString disc = drive_ + QStringLiteral("/user.img");
    const QString listing =
        Output(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), disc});
    EXPECT_TRUE(listing.contains(QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")))
        << listing.toStdString();
    EXPECT_FALSE(listing.contains(QString::fromLatin1(c.notOnDisc))) << listing.toStdString();
    const QString titles = Output(QStringLiteral("lsdvd"), {disc});
    // lsdvd finds the title through the IFO files, so this shows that the set still works as a DVD
    // and not only that its files are there.
    EXPECT_TRUE(titles.contains(QStringLiteral("Title: 01, Length: 00:00:01")))
        << titles.toStdString();
    window->close();
    // The next round needs a blank disc again, and its window must find it at the start.
    NextDisc();
  }
}

TEST_F(VidoraWindowTest, WithoutConversionTheFilesGoAsTheyAre) {
  toolstest::WriteFile(Path("film/Holiday at the sea.mp4"), QByteArray(20000, 'h'));
  // No conversion is chosen in the mode dialog, which ConvertDvd() then reports as false.
  auto window = Start(Mode::Dvd, [](DvdModeDialog& dialog) { dialog.asIs->setChecked(true); });
  EXPECT_FALSE(window->ConvertDvd());
  window->Frame().AddPaths({Path("film/Holiday at the sea.mp4")});
  Burn(*window);
  EXPECT_EQ(window->ExitCode(), 0) << told_.join('\n').toStdString();
  const QString disc = drive_ + QStringLiteral("/user.img");
  // ISO 9660 level 3, whose names are longer than 8.3 (in d-characters, as the engine writes
  // them), beside UDF with the name as it is.
  const QString listing =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), disc});
  EXPECT_TRUE(listing.contains(QStringLiteral("/HOLIDAY_AT_THE_SEA.MP4"))) << listing.toStdString();
  EXPECT_TRUE(Output(QStringLiteral("udfinfo"), {disc}).contains(QStringLiteral("udfrev=")));
  const QStringList files = Files(disc);
  ASSERT_EQ(files.size(), 1);
  // The blank at the end is the one Listing puts between path and digest, so the whole name is
  // matched and not just its beginning.
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("Holiday at the sea.mp4 ")))
      << files[0].toStdString();
}

TEST_F(VidoraWindowTest, TheSecondCopyEqualsTheFirst) {
  toolstest::WriteFile(Path("music/one.mp3"), QByteArray(100000, '1'));
  toolstest::WriteFile(Path("music/two/deep.mp3"), QByteArray(3000, '2'));
  auto window = Start(Mode::Mp3);
  copies_ = 2;
  // The dialog runner copies `copies_` into the options dialog and accepts it.
  window->ShowOptions();
  window->Frame().AddPaths({Path("music")});
  Burn(*window);
  EXPECT_EQ(window->ExitCode(), 0) << told_.join('\n').toStdString();
  // Two copies need one change of disc: the first copy was put aside in NextDisc and the second is
  // still in the drive.
  ASSERT_EQ(burned_.size(), 1);
  const QStringList first = Files(burned_[0]);
  const QStringList second = Files(drive_ + QStringLiteral("/user.img"));
  EXPECT_EQ(first.size(), 2);
  EXPECT_EQ(first, second);
  // The label counts the copies.
  const auto id = [](const QString& image) {
    // Takes the text after "Volume id: " up to the end of its line.
    return Output(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), image})
        .section(QStringLiteral("Volume id: "), 1)
        .section(QLatin1Char('\n'), 0, 0);
  };
  // The label "Copy %disc%" becomes "Copy 1" for the first disc, which the primary descriptor
  // holds in d-characters as COPY_1.
  EXPECT_EQ(id(burned_[0]), QStringLiteral("COPY_1"));
  EXPECT_EQ(id(drive_ + QStringLiteral("/user.img")), QStringLiteral("COPY_2"));
}

TEST_F(VidoraWindowTest, AfterNewOnlyTheNewCompilationIsBurned) {
  toolstest::WriteFile(Path("old/old.mp3"), QByteArray(5000, 'o'));
  toolstest::WriteFile(Path("new/new.mp3"), QByteArray(7000, 'n'));
  auto window = Start(Mode::Mp3);
  window->Frame().AddPaths({Path("old/old.mp3")});
  Burn(*window);
  ASSERT_EQ(window->ExitCode(), 0) << told_.join('\n').toStdString();
  window->ShowCompilationPage();
  window->Frame().Actions().newCompilation->trigger();
  EXPECT_TRUE(window->Frame().Tree().Empty());
  window->Frame().AddPaths({Path("new/new.mp3")});
  Burn(*window);
  ASSERT_EQ(window->ExitCode(), 0) << told_.join('\n').toStdString();
  // The first run found a blank disc and asked for nothing. The second found the disc just burned
  // and asked for another, which gives the one entry here.
  ASSERT_EQ(burned_.size(), 1);
  const QStringList files = Files(drive_ + QStringLiteral("/user.img"));
  // A single file shows that old.mp3 is gone from the engine's project as well as from the tree.
  ASSERT_EQ(files.size(), 1) << files.join('\n').toStdString();
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("new.mp3 "))) << files[0].toStdString();
}

TEST_F(VidoraWindowTest, AStoredRecorderThatIsNotThereAndTheValuesKeptOnClose) {
  // Called before Start so that the window sees these keys. The colour is left out on purpose of
  // the check at the end, which expects the default to be written.
  Settings("[Quillmere]\nDevice=5\nPAL=1\n");
  auto window = Start(Mode::Dvd, [](DvdModeDialog& dialog) {
    // The stored PAL=1 preselects row 1. Choosing row 3 must then show in VideoStandard() and,
    // after the close, in the file.
    EXPECT_EQ(dialog.standards->currentIndex(), 1);
    dialog.standards->setCurrentIndex(3);
  });
  // Recorder 5 does not exist, so the window falls back to the one drive there is. It is slot 1
  // here and is saved as Device 0.
  EXPECT_EQ(window->Drives().DriveSlot(), 1);
  EXPECT_EQ(window->VideoStandard(), 3);
  // An empty compilation closes without the save question.
  window->close();
  EXPECT_FALSE(window->isVisible());
  const framework::Settings saved(Path("appdata/quillmere.ini"));
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("Device")), QStringLiteral("0"));
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("PAL")), QStringLiteral("3"));
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("DiscColor")),
            QStringLiteral("$00aba601"));
  // The close also stores column settings in a section of their own, which the file did not have
  // before.
  EXPECT_TRUE(saved.Find(QStringLiteral("DataCD"), QStringLiteral("Column1")).has_value());
}

// The toolbar's Disc information and Erase disc run the Recorder menu's commands, and the
// compilation's keys answer with the focus beside the frame too.
TEST_F(VidoraWindowTest, TheToolbarRunsTheRecorderCommandsAndTheKeysWorkEverywhere) {
  auto window = Start(Mode::Mp3);
  QPushButton* info = nullptr;
  QPushButton* erase = nullptr;
  // The buttons are found by their tooltips, so a changed text or shortcut leaves a pointer null
  // and ends the test at the assertions below.
  for (auto* button : window->findChildren<QPushButton*>()) {
    if (button->toolTip() == QStringLiteral("Disc information (F5)")) info = button;
    if (button->toolTip() == QStringLiteral("Erase disc (Ctrl+Del)")) erase = button;
  }
  ASSERT_NE(info, nullptr);
  ASSERT_NE(erase, nullptr);
  // The medium is read under its wait form first; the information form is closed once shown.
  bool shown = false;
  // click() does not return while the form is open, so the form has to be closed from within its
  // own event loop. The timer looks every 10 ms and, thanks to the cast, passes over the wait form
  // that comes first.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* form = qobject_cast<recorder::DiscInfoForm*>(QApplication::activeModalWidget())) {
      shown = true;
      form->close();
    }
  });
  closer.start(10);
  info->click();
  closer.stop();
  EXPECT_TRUE(shown);
  // A blank DVD+R cannot be erased: the command tells so.
  told_.clear();
  erase->click();
  EXPECT_EQ(told_.size(), 1);

  toolstest::WriteFile(Path("a.mp3"), "a");
  window->Frame().AddPaths({Path("a.mp3")});
  ASSERT_FALSE(window->Frame().Tree().Empty());
  window->activateWindow();
  // A widget reports focus only in an active window, so the check of hasFocus() below needs this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  erase->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(erase->hasFocus());
  // The key goes to a toolbar button outside the frame and must still start a new compilation. The
  // tree was checked to hold a file before, so its being empty is the key's doing.
  QTest::keyClick(erase, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(window->Frame().Tree().Empty());
}

TEST_F(VidoraWindowTest, BurnedAtOnceTheFirstCompilationConvertsAndEveryNewAsks) {
  toolstest::WriteFile(Path("notes.txt"), "no video here");
  CommandLine line;
  line.paths = {Path("notes.txt")};
  line.burnAtOnce = true;
  // Counts how often the mode dialog comes up, as the callback runs once for each.
  int asked = 0;
  bool ended = false;
  auto window = Start(
      Mode::Dvd, [&](DvdModeDialog&) { ++asked; }, line);
  QObject::connect(window.get(), &VidoraWindow::RunEnded, [&] { ended = true; });
  // The run may have ended before the signal was connected, as Start handles events itself. Busy()
  // covers that case, where `ended` would never become true.
  RunUntil([&] { return ended || !window->Busy(); });
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(window->ConvertDvd());
  // Nothing to convert: the run fails and nothing is written.
  EXPECT_EQ(window->ExitCode(), 1);
  // QFileInfo gives 0 for a missing file too, so this holds whether the image is empty or was
  // never made.
  EXPECT_EQ(QFileInfo(drive_ + QStringLiteral("/user.img")).size(), 0);
  window->ShowCompilationPage();
  window->NewCompilation();
  // Only the compilation given on the command line skips the question; a new one asks as usual.
  EXPECT_EQ(asked, 1);
}

TEST_F(VidoraWindowTest, TheMediumChoosesTheDiscSizeAndTheModeOffersItsOwn) {
  // The drive name is the fixture's own, so this changes the disc in the same recorder. It has to
  // happen before Start, which reads the medium.
  drives_.Add(QStringLiteral("d1"), QStringLiteral("dvd+r-dl"));
  auto window = Start(Mode::Dvd);
  EXPECT_EQ(window->DiscItem(), 1);
  EXPECT_EQ(window->Frame().DiscSizeList().currentText(), QStringLiteral("DVD DL 8.5GB"));
  // No callback was given, so this is what the mode dialog yields when OK is clicked on its
  // defaults.
  EXPECT_TRUE(window->ConvertDvd());
  EXPECT_EQ(window->Sdk().ProjectType(), framework::sdk::TProjectType::ptVideoDVD);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("DVD-Video - Quillmere Stratelle"));
  // The sizes the mode does not offer cannot be chosen.
  QComboBox& sizes = window->Frame().DiscSizeList();
  // Rows and items are counted differently: row 1 of the list is item 0, and row 2 is item 1.
  sizes.setCurrentIndex(1);
  EXPECT_EQ(window->DiscItem(), 0);
  sizes.setFocus();
  // sendEvent delivers at once and does not take ownership, so one event on the stack can be sent
  // twice.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&sizes, &down);
  // The first press moves from row 1 to row 2; the second finds no further size on offer and stays
  // there.
  QCoreApplication::sendEvent(&sizes, &down);
  EXPECT_EQ(window->DiscItem(), 1);
  EXPECT_EQ(sizes.currentIndex(), 2);
}

}  // namespace
}  // namespace vidora
