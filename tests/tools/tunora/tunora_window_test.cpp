// The audio CD tool's window over simulated recorders: the recorder the command line names by
// its letter (and the run that fails when none has it), the keys the window keeps, and the save
// question, which keeps the compilation unless it was saved or let go, while New and Open start
// the next disc without the last one's album texts.
#include "tunora_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>

#include "compilation/add_files_dialog.h"
#include "compilation/compilation_frame.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "playlist/playlist_files.h"
#include "program_run.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"

namespace tunora {
namespace {

using toolstest::RunUntil;

// The window's questions: answered as the test says, with the file names it gives.
class TestPrompts : public compilation::Prompts {
 public:
  Answer answer = Answer::No;
  QString saveAs, openName;
  QStringList told;
  int asked = 0;

  void Warn(QWidget*, const QString& text) override { told << text; }
  Answer Ask(QWidget*, const QString&, bool) override {
    ++asked;
    return answer;
  }
  QString OpenFile(QWidget*, const QString&, const QString&) override { return openName; }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return saveAs; }
};

class TunoraWindowTest : public ::testing::Test {
 protected:
  TunoraWindowTest() {
    ::setenv("APPDATA", Path("appdata").toLocal8Bit().constData(), 1);
    drives_.Add(QStringLiteral("d1"), QStringLiteral("cd-r"));
    drives_.Add(QStringLiteral("d2"), QStringLiteral("cd-r"));
    Settings("[Quillmere]\nSaveLog=0\n");
  }
  ~TunoraWindowTest() override { ::unsetenv("APPDATA"); }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  QString IniPath() const { return Path("appdata/quillmere.ini"); }
  void Settings(const QByteArray& text) {
    toolstest::WriteFile(IniPath(), text);
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("tunora"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        IniPath());
  }

  std::unique_ptr<TunoraWindow> Start(const QStringList& arguments = {}) {
    auto window = std::make_unique<TunoraWindow>(*context_, CommandLine::Parse(arguments));
    window->SetMessageSink([this](const QString& text) { told_ << text; });
    window->SetReportSink([this](const QString& text, bool) { told_ << text; });
    auto prompts = std::make_unique<TestPrompts>();
    prompts_ = prompts.get();
    window->SetPrompts(std::move(prompts));
    bool started = false;
    QObject::connect(window.get(), &TunoraWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }

  static Track ATrack(const QString& name) {
    Track track;
    track.name = name;
    track.sourcePath = track.burnPath = QStringLiteral("/music/") + name;
    track.seconds = 200;
    track.title = name;
    return track;
  }

  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
  std::unique_ptr<framework::ToolContext> context_;
  TestPrompts* prompts_ = nullptr;
  QStringList told_;
};

TEST_F(TunoraWindowTest, TheRecorderOfTheLetterOrAFailedRun) {
  {
    // "E" and "E:" are the second recorder; without "-B" an unknown letter keeps the stored one.
    for (const char* letter : {"E", "e:"}) {
      auto window = Start({Path("none.m3u"), QString::fromLatin1(letter)});
      EXPECT_EQ(window->Drives().DriveSlot(), 2) << letter;
      EXPECT_FALSE(window->CommandLineFailed());
    }
    auto window = Start({Path("none.m3u"), QStringLiteral("Q")});
    EXPECT_EQ(window->Drives().DriveSlot(), 1);
    EXPECT_FALSE(window->CommandLineFailed());
  }
  // With "-B" a letter no recorder has fails the run before anything is burned.
  auto window = Start({Path("none.m3u"), QStringLiteral("Q"), QStringLiteral("-B")});
  EXPECT_TRUE(window->CommandLineFailed());
  EXPECT_FALSE(window->ProgressShown());
  ASSERT_FALSE(told_.isEmpty());
  EXPECT_TRUE(told_.last().contains(QStringLiteral("Q:"))) << told_.last().toStdString();
}

TEST_F(TunoraWindowTest, CloseKeepsTheColumnsTheRecorderAndTheGaugeColour) {
  Settings("[Quillmere]\nDevice=7\nDiscColor=$000000FF\n[Tunora]\nColumn2=150\n");
  auto window = Start();
  // A stored recorder beyond the list is the first one.
  EXPECT_EQ(window->Drives().DriveSlot(), 1);
  EXPECT_EQ(window->ListView().columnWidth(0), 280);
  EXPECT_EQ(window->ListView().columnWidth(1), 150);
  window->Drives().ChooseDrive(2);
  // Closing with an empty list never asks.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(prompts_->asked, 0);
  const framework::Settings saved(IniPath());
  const QString tunora = QStringLiteral("Tunora");
  EXPECT_EQ(saved.Integer(tunora, QStringLiteral("Column1"), 0), 280);
  EXPECT_EQ(saved.Integer(tunora, QStringLiteral("Column2"), 0), 150);
  EXPECT_EQ(saved.Integer(tunora, QStringLiteral("Column4"), 0), 250);
  EXPECT_TRUE(saved.Find(tunora, QStringLiteral("Width")));
  EXPECT_EQ(saved.Text(tunora, QStringLiteral("Maximized")), QStringLiteral("0"));
  EXPECT_EQ(saved.Integer(QStringLiteral("Quillmere"), QStringLiteral("Device"), -1), 1);
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("DiscColor")),
            QStringLiteral("$000000ff"));
}

TEST_F(TunoraWindowTest, YesKeepsTheCompilationUnlessItWasSaved) {
  auto window = Start();
  window->Tracks().Append(ATrack(QStringLiteral("one.flac")));
  prompts_->answer = compilation::Prompts::Answer::Yes;
  // No file chosen, and a file that cannot be written: the window stays with its tracks.
  for (const QString& name : {QString(), Path("missing/folder/list.pls")}) {
    prompts_->saveAs = name;
    EXPECT_FALSE(window->close()) << name.toStdString();
    EXPECT_EQ(window->Tracks().Count(), 1);
    window->NewCompilation();
    EXPECT_EQ(window->Tracks().Count(), 1);
  }
  EXPECT_FALSE(prompts_->told.isEmpty());
  prompts_->answer = compilation::Prompts::Answer::Cancel;
  EXPECT_FALSE(window->close());
  prompts_->answer = compilation::Prompts::Answer::Yes;
  prompts_->saveAs = Path("list.pls");
  EXPECT_TRUE(window->close());
  QFile saved(prompts_->saveAs);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().startsWith("[playlist]\r\nNumberOfEntries=1\r\n"));
}

TEST_F(TunoraWindowTest, NewAndOpenStartWithoutTheAlbumTexts) {
  auto window = Start();
  const auto fill = [&] {
    window->Tracks().Append(ATrack(QStringLiteral("one.flac")));
    window->AlbumTexts().title = QStringLiteral("Last Disc");
    window->AlbumTexts().ean = QStringLiteral("1234567890123");
  };
  fill();
  prompts_->answer = compilation::Prompts::Answer::No;
  window->NewCompilation();
  EXPECT_TRUE(window->Tracks().Empty());
  EXPECT_EQ(window->AlbumTexts(), Album{});
  fill();
  toolstest::WriteFile(Path("empty.m3u"), "#EXTM3U\r\n");
  prompts_->openName = Path("empty.m3u");
  window->OpenPlaylist();
  EXPECT_TRUE(window->Tracks().Empty());
  EXPECT_EQ(window->AlbumTexts(), Album{});
}

TEST_F(TunoraWindowTest, BurnWithAnEmptyListOpensNoBrowser) {
  toolstest::WriteFile(Path("empty.m3u"), "#EXTM3U\r\n");
  int dialogs = 0;
  auto window = std::make_unique<TunoraWindow>(
      *context_,
      CommandLine::Parse({Path("empty.m3u"), QStringLiteral("D"), QStringLiteral("-B")}));
  window->SetMessageSink([this](const QString& text) { told_ << text; });
  window->SetDialogRunner([&](QDialog&) { return ++dialogs, int(QDialog::Rejected); });
  bool ended = false;
  QObject::connect(window.get(), &TunoraWindow::RunEnded, [&] { ended = true; });
  window->show();
  RunUntil([&] { return ended; });
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(told_, QStringList{QStringLiteral("Please add at least one file to the list.")});
  EXPECT_EQ(window->ExitCode(), 1);
}

// Burn from the window with an empty list offers the browser first; a playlist that cannot be
// read is said to be so and leaves the list as it was.
TEST_F(TunoraWindowTest, BurnOffersTheBrowserAndAnUnreadablePlaylistKeepsTheList) {
  auto window = Start();
  int browsers = 0;
  window->SetDialogRunner([&](QDialog& dialog) {
    if (qobject_cast<compilation::AddFilesDialog*>(&dialog)) ++browsers;
    return int(QDialog::Rejected);
  });
  window->BurnCommand();
  EXPECT_EQ(browsers, 1);
  EXPECT_EQ(told_, QStringList{QStringLiteral("Please add at least one file to the list.")});

  window->Tracks().Append(ATrack(QStringLiteral("one.flac")));
  // Far larger than any playlist (and sparse): it is not read.
  toolstest::WriteFile(Path("huge.m3u"), "#EXTM3U\r\none.flac\r\n");
  ASSERT_TRUE(QFile(Path("huge.m3u")).resize(playlist::kMaxFileBytes + 1));
  prompts_->openName = Path("huge.m3u");
  told_.clear();
  window->OpenPlaylist();
  EXPECT_EQ(window->Tracks().Count(), 1);
  ASSERT_EQ(told_.size(), 1);
  EXPECT_TRUE(told_[0].startsWith(QStringLiteral("The playlist could not be read: ")));
}

TEST_F(TunoraWindowTest, ANewDefaultPauseIsEveryTracksAndTheMethodReachesTheEngine) {
  auto window = Start();
  window->Tracks().Append(ATrack(QStringLiteral("one.flac")));
  window->Tracks().Append(ATrack(QStringLiteral("two.flac")));
  window->SetDialogRunner([](QDialog& dialog) {
    auto& options = static_cast<OptionsDialog&>(dialog);
    options.pause->setValue(3);
    options.method->setCurrentIndex(0);
    options.okButton->click();
    return options.result();
  });
  window->ShowOptions();
  for (const Track& track : window->Tracks().Tracks()) EXPECT_EQ(track.pause, 3);
  EXPECT_EQ(window->Sdk().Options().WriteMethod, framework::sdk::TWriteMethod::wmTAO);
  EXPECT_EQ(window->CurrentSettings().pause, 3);
}

// A cue sheet opened gives each FILE one track with its block's texts and the album its own; the
// list saved as PLS and opened again gives the tracks the same titles.
TEST_F(TunoraWindowTest, ACueSheetOpenedAndTheListSavedAndOpenedAgain) {
  for (const char* name : {"one.flac", "two.wav"}) {
    toolstest::Output(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("sine=sample_rate=44100:duration=2"),
                       QStringLiteral("-metadata"), QStringLiteral("title=Tag Title"), Path(name)});
  }
  toolstest::WriteFile(Path("album.cue"),
                       "PERFORMER \"The Band\"\nTITLE \"The Album\"\n"
                       "FILE \"one.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"First\"\n"
                       "    PERFORMER \"Jay-Z\"\n    INDEX 01 00:00:00\n"
                       "FILE two.wav WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
  auto window = Start();
  prompts_->openName = Path("album.cue");
  window->OpenPlaylist();
  ASSERT_EQ(window->Tracks().Count(), 2);
  EXPECT_EQ(window->Tracks().At(0).title, QStringLiteral("First"));
  EXPECT_EQ(window->Tracks().At(0).performer, QStringLiteral("Jay-Z"));
  EXPECT_EQ(window->Tracks().At(0).seconds, 2);
  // A block without a title keeps the tag's.
  EXPECT_EQ(window->Tracks().At(1).title, QStringLiteral("Tag Title"));
  EXPECT_EQ(window->AlbumTexts().title, QStringLiteral("The Album"));
  EXPECT_EQ(window->AlbumTexts().performer, QStringLiteral("The Band"));

  prompts_->saveAs = Path("saved.pls");
  ASSERT_TRUE(window->SavePlaylist());
  prompts_->openName = prompts_->saveAs;
  window->OpenPlaylist();
  ASSERT_EQ(window->Tracks().Count(), 2);
  EXPECT_EQ(window->Tracks().At(0).title, QStringLiteral("First"));
  EXPECT_EQ(window->Tracks().At(1).title, QStringLiteral("Tag Title"));
  EXPECT_EQ(window->AlbumTexts(), Album{});
}

// With -X nobody reads the adding window: a file of the playlist that the engine refuses fails the
// run before anything is burned.
TEST_F(TunoraWindowTest, UnattendedARefusedFileFailsTheRunBeforeTheBurn) {
  toolstest::Output(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=sample_rate=44100:duration=1"), Path("good.wav")});
  toolstest::WriteFile(Path("bad.mp3"), "no sound in here");
  toolstest::WriteFile(Path("list.m3u"), "good.wav\r\nbad.mp3\r\n");
  auto window =
      Start({Path("list.m3u"), QStringLiteral("D"), QStringLiteral("-B"), QStringLiteral("-X")});
  EXPECT_EQ(window->Tracks().Count(), 1);
  EXPECT_TRUE(window->CommandLineFailed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->Road().GoodCopies(), 0);
  // No burn was begun.
  EXPECT_TRUE(window->Log().Lines().empty());
}

}  // namespace
}  // namespace tunora
