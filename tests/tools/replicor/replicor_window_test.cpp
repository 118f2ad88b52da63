// The disc copy window over simulated recorders, as a user drives it: the drive lists and the
// source disc's panel, a direct copy to the end and back, the two-stage question of one drive,
// a target prompt given up, a rewritable target erased on the way, the options dialog that
// stores all or nothing, and a start without drives.
#include "replicor_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "recorder/drive_panel.h"
#include "recorder/erase_form.h"
#include "recorder/progress_page.h"
#include "tools_test_support.h"

namespace replicor {
namespace {

using toolstest::RunUntil;

// An unreadable file gives the same empty array as an empty one, so a caller cannot tell the two
// apart.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test adds its drives first, then calls Start, then CopyAndWait. The window is built on
// context_, so it has to go before the fixture does; held as a local of the test body, it does.
class ReplicorWindowTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so the destructor takes it away again before the
  // next test points it at its own folder.
  ReplicorWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~ReplicorWindowTest() override { ::unsetenv("APPDATA"); }

  QString SettingsFile() const { return dir_.filePath(QStringLiteral("appdata/quillmere.ini")); }
  // Writes the settings file before the window exists, so its content is what the window starts
  // with; the default empty file leaves every key missing. Meant for one call a test, since
  // another would replace the context that the first window was built on.
  std::unique_ptr<ReplicorWindow> Start(const QByteArray& settings = {}) {
    toolstest::WriteFile(SettingsFile(), settings);
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("replicor"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        SettingsFile());
    auto window = std::make_unique<ReplicorWindow>(*context_);
    // The three sinks share one list, so a test that compares messages_ as a whole also notices a
    // message that came by another way.
    window->SetReportSink([this](const QString& text, bool) { messages_.push_back(text); });
    window->SetMessageSink([this](const QString& text) { messages_.push_back(text); });
    window->SetFailureSink(
        [this](const recorder::StartupFailureView& view) { messages_.push_back(view.message); });
    bool started = false;
    // Connected before show(), so that a StartedUp emitted while the window is being shown still
    // ends the wait below.
    QObject::connect(window.get(), &ReplicorWindow::StartedUp, [&] { started = true; });
    QObject::connect(window.get(), &ReplicorWindow::CopyEnded, [this](bool ok) {
      ended_ = true;
      succeeded_ = ok;
    });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }
  // ended_ is cleared before Copy, because the copy may end inside that call. The wait is entered
  // only while the road runs: a copy refused at a question starts nothing, and no CopyEnded would
  // come to end it. succeeded_ keeps its earlier value until a CopyEnded arrives.
  void CopyAndWait(ReplicorWindow& window) {
    ended_ = false;
    window.Copy();
    if (window.Road().Running()) RunUntil([this] { return ended_; });
  }
  QString LogText(ReplicorWindow& window) const {
    QStringList lines;
    for (const auto& line : window.Log().Lines()) lines.push_back(line.text);
    return lines.join(QLatin1Char('\n'));
  }
  // Adds the first drive, which the window shows as D:, and returns the bytes of its disc for
  // comparison with what a target holds after the copy. Called before any other drive is added, so
  // that the source comes first.
  QByteArray PutSource() {
    source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
    discfixtures::PutIsoDisc(source_, discfixtures::SampleFiles());
    return ReadAll(source_ + QStringLiteral("/disc.iso"));
  }

  // Members are destroyed in reverse order, so the context goes first, then the simulated drives,
  // and the folder with the settings file last.
  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
  QString source_;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList messages_;
  bool ended_ = false, succeeded_ = false;
};

TEST_F(ReplicorWindowTest, ListsTheDrivesAndDescribesTheSourceDisc) {
  PutSource();
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  auto window = Start();
  ASSERT_EQ(window->TargetList().count(), 2);
  // The second drive is preselected as the target, so source and target differ without any choice
  // by the user.
  EXPECT_EQ(window->TargetList().currentIndex(), 1);
  EXPECT_TRUE(window->TargetList().currentText().startsWith(QStringLiteral("E: ")));
  // The label is found through its buddy, the link that lets the mnemonic after the & move the
  // focus to the list.
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    if (label->buddy() == &window->TargetList()) {
      EXPECT_EQ(label->text(), QStringLiteral("D&estination drive:"));
    }
  }
  const QStringList values = window->PanelValues();
  EXPECT_EQ(values[1], QStringLiteral("DVD-ROM"));
  EXPECT_TRUE(values[2].endsWith(QStringLiteral(" KB"))) << values[2].toStdString();
  EXPECT_EQ(values[3], QStringLiteral("Complete disc"));
  // Drives are numbered from 1 here, while the list counts from 0: drive 2 is the entry at index
  // 1, the empty DVD+R.
  window->Drives().ChooseDrive(2);
  window->RefreshPanel();
  EXPECT_EQ(window->PanelValues()[3], QStringLiteral("Empty disc"));
  EXPECT_EQ(window->PanelValues()[2], QStringLiteral("..."));
}

// Copy runs on the progress page to its end; Advance leads back to the drives.
TEST_F(ReplicorWindowTest, CopiesDirectlyAndReturns) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  // Only Eject is given, so Direct keeps its default of true, and two different drives lead to the
  // direct road without a question.
  auto window = Start("[Quillmere]\nEject=0\n");
  CopyAndWait(*window);
  ASSERT_TRUE(succeeded_) << LogText(*window).toStdString();
  EXPECT_TRUE(window->ShowingProgress());
  EXPECT_TRUE(window->Progress().AdvanceButton().isVisible());
  EXPECT_FALSE(window->Progress().CancelButton().isVisible());
  EXPECT_TRUE(LogText(*window).contains(QStringLiteral("Copy process completed successfully")));
  EXPECT_TRUE(LogText(*window).contains(QStringLiteral("Total time:")));
  // The result page reads as a success: whole, with the copy's time.
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("100% ")));
  EXPECT_EQ(window->Progress().DiscBar().value(), 100);
  EXPECT_EQ(window->Progress().Remaining().text(), QStringLiteral("00:00:00"));
  EXPECT_NE(window->Progress().Elapsed().text(), QStringLiteral("..."));
  // Only the beginning is compared, so the target's image may be longer than the source, but every
  // source byte must be there in place.
  EXPECT_TRUE(ReadAll(target + QStringLiteral("/user.img")).startsWith(sectors));
  // The cast holds because Start gives the context a RecordingDesktop as its session.
  const auto& calls = static_cast<framework::RecordingDesktop&>(context_->Session()).Calls();
  EXPECT_TRUE(calls.contains(QStringLiteral("KeepAwake 1")));
  window->Advance();
  EXPECT_FALSE(window->ShowingProgress());
  EXPECT_TRUE(window->Log().Lines().empty());
}

// One drive as source and target: Cancel in the two-stage question starts nothing.
TEST_F(ReplicorWindowTest, OneDriveAsksForTwoStages) {
  PutSource();
  auto window = Start();
  // With a single drive the target falls back to index 0, the source itself; a direct copy with
  // equal drives is the case that asks.
  ASSERT_EQ(window->TargetList().currentIndex(), 0);
  QStringList asked;
  window->SetConfirmSink([&](const QString& text) {
    asked.push_back(text);
    return false;
  });
  CopyAndWait(*window);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(QStringLiteral("D: ")));
  EXPECT_FALSE(window->ShowingProgress());
  // Declining must not switch the setting over to the image road.
  EXPECT_TRUE(window->CurrentSettings().direct);
}

// Through an image, a target that holds data that cannot be erased brings the prompt; giving
// up ends the copy as cancelled.
TEST_F(ReplicorWindowTest, TargetPromptGivenUpEndsTheCopy) {
  PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("none"));
  // The drive's medium is no rewritable one, so the copy has nothing to erase and can only ask for
  // another disc.
  discfixtures::PutIsoDisc(target, {{QStringLiteral("x.txt"), "x"}});
  auto window = Start("[Quillmere]\nDirect=0\n");
  QStringList prompts;
  window->SetPromptSink([&](recorder::InsertDiscPrompt& prompt) {
    prompts.push_back(prompt.windowTitle());
    return false;
  });
  CopyAndWait(*window);
  EXPECT_FALSE(succeeded_);
  // Comparing the whole list also shows that the prompt is not raised again after it was given up.
  EXPECT_EQ(prompts, QStringList{QStringLiteral("Waiting for disc [E:]")});
  EXPECT_TRUE(LogText(*window).contains(
      QStringLiteral("Copy process failed (operation cancelled by user)")));
  EXPECT_EQ(window->Progress().ActionLine().text(), QStringLiteral("Process failed"));
  EXPECT_FALSE(window->windowTitle().startsWith(QStringLiteral("100%")));
  EXPECT_EQ(window->Progress().Remaining().text(), QStringLiteral("..."));
}

// A rewritable target with data is erased when the user agrees, then written.
TEST_F(ReplicorWindowTest, ErasesARewritableTargetOnTheImageRoad) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+rw"));
  {
    // The block ends the burner and removes its files before the window starts, so the two engines
    // never work on the drives at the same time.
    QTemporaryDir files;
    toolstest::WriteFile(files.filePath(QStringLiteral("old.txt")), "old\n");
    framework::sdk::TYarrowkinSDK burner;
    // The scan comes before SetBurnDevice, which picks from the drives by number; 2 is the
    // rewritable one added after the source.
    ASSERT_FALSE(recorder::ScanDrives(burner, false).drives.isEmpty());
    burner.SetBurnDevice(2);
    discfixtures::BurnSession(burner, files.filePath(QStringLiteral("old.txt")));
  }
  auto window = Start("[Quillmere]\nDirect=0\n");
  QStringList questions;
  window->SetEraseHooks(
      [&](QWidget*, const QString& text) {
        questions.push_back(text);
        return true;
      },
      [](recorder::EraseForm& form) { form.exec(); });
  // No other disc is needed once the erase is agreed to, so a prompt is a failure; returning false
  // gives it up instead of leaving the test waiting.
  window->SetPromptSink([](recorder::InsertDiscPrompt& prompt) {
    ADD_FAILURE() << "asked: " << prompt.windowTitle().toStdString();
    return false;
  });
  CopyAndWait(*window);
  ASSERT_TRUE(succeeded_) << LogText(*window).toStdString();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].startsWith(QStringLiteral("The rewritable disc you inserted")));
  EXPECT_TRUE(ReadAll(target + QStringLiteral("/user.img")).startsWith(sectors));
}

// An empty copies field keeps the dialog open and stores nothing; valid values are all stored,
// the copies in memory only.
TEST_F(ReplicorWindowTest, OptionsStoreAllOrNothing) {
  PutSource();
  auto window = Start();
  QStringList dialogMessages;
  // The runner stands in for the user: it works the dialog's fields, and the result it returns
  // decides whether ShowOptions takes the values.
  window->SetOptionsRunner([&](OptionsDialog& dialog) {
    dialog.SetMessageSink([&](const QString& text) { dialogMessages.push_back(text); });
    dialog.direct->setChecked(false);
    EXPECT_FALSE(dialog.readMode->isEnabled());
    // The box is disabled while Direct is off, yet its choice still counts: the 2 set here is
    // expected in the settings and in the file below.
    dialog.readMode->setCurrentIndex(2);
    // The spin box's inner line edit is cleared directly, since setValue can only put a number
    // there and never leave the field empty.
    dialog.copies->findChild<QLineEdit*>()->clear();
    dialog.accept();
    EXPECT_FALSE(dialog.result() == QDialog::Accepted);
    EXPECT_EQ(dialogMessages.size(), 1);
    // Start wrote an empty file, so a missing key shows that the refused accept stored nothing,
    // although Direct had already been changed in the dialog.
    EXPECT_EQ(framework::Settings(SettingsFile())
                  .Find(QStringLiteral("Quillmere"), QStringLiteral("Direct")),
              std::nullopt);
    dialog.copies->setValue(3);
    dialog.accept();
    return dialog.result();
  });
  window->ShowOptions();
  EXPECT_FALSE(window->CurrentSettings().direct);
  EXPECT_EQ(window->CurrentSettings().readMode, 2);
  EXPECT_EQ(window->CurrentSettings().copies, 3);
  const framework::Settings saved(SettingsFile());
  // The fallbacks, true here and 0 for Read, differ from the expected values, so a key that was
  // never written cannot pass for a stored one.
  EXPECT_FALSE(saved.Boolean(QStringLiteral("Quillmere"), QStringLiteral("Direct"), true));
  EXPECT_EQ(saved.Integer(QStringLiteral("Quillmere"), QStringLiteral("Read"), 0), 2);
  EXPECT_FALSE(saved.Find(QStringLiteral("Quillmere"), QStringLiteral("Copies")));
}

// No drive is added before Start. Exactly one message may arrive over all the sinks, and the
// window must no longer be visible.
TEST_F(ReplicorWindowTest, StartWithoutDrivesFailsAndCloses) {
  auto window = Start();
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Initialization failed")});
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace replicor
