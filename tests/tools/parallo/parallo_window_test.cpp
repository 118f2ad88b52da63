// The multi-recorder window over simulated recorders, as a user drives it: the rows the scan
// gives, the warnings before a start, a run of mixed results and the idle window after it, the
// close that waits for the slots, the texts of a language file and the settings it keeps.
#include "parallo_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/settings.h"
#include "multirecorder/burner.h"
#include "parallo_fixture.h"

namespace parallo {
namespace {

using toolstest::RunUntil;

class ParalloWindowTest : public ::testing::Test {
 protected:
  ParalloWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~ParalloWindowTest() override {
    ::unsetenv("APPDATA");
    framework::Language::SetCurrent({});
  }

  QString SettingsFile() const { return dir_.filePath(QStringLiteral("appdata/quillmere.ini")); }

  std::unique_ptr<ParalloWindow> Start(const QByteArray& settings = {}) {
    toolstest::WriteFile(SettingsFile(), settings);
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("parallo"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        SettingsFile());
    auto window = std::make_unique<ParalloWindow>(*context_);
    window->SetMessageSink([this](const QString& text) { messages_ << text; });
    bool started = false;
    QObject::connect(window.get(), &ParalloWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }

  static void RunToEnd(ParalloWindow& window) {
    bool ended = false;
    QObject::connect(&window, &ParalloWindow::RunEnded, [&] { ended = true; });
    RunUntil([&] { return ended; });
  }

  static bool Red(ParalloWindow& window, int row) {
    return window.Rows().item(row, 0)->foreground().color() == QColor(Qt::red);
  }

  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
  std::unique_ptr<framework::ToolContext> context_;
  QStringList messages_;
};

// Nine recorders give eight ticked rows with empty statuses; Burn without an image and any
// command without a ticked row warn and start nothing.
TEST_F(ParalloWindowTest, ListsEightRecordersAndWarnsBeforeAStart) {
  for (int n = 0; n < 9; ++n) drives_.Add(QStringLiteral("d%1").arg(n), QStringLiteral("dvd+r"));
  auto window = Start();
  ASSERT_EQ(window->Rows().rowCount(), kSlots);
  for (int n = 0; n < kSlots; ++n) {
    EXPECT_EQ(window->Rows().item(n, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(window->Rows().item(n, 1)->text().isEmpty());
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Parallo - Quillmere Stratelle"));

  window->Burn();
  for (int n = 0; n < kSlots; ++n) window->Rows().item(n, 0)->setCheckState(Qt::Unchecked);
  window->ImagePath().setText(dir_.filePath(QStringLiteral("a.iso")));
  window->Burn();
  window->Erase();
  window->Eject();
  EXPECT_EQ(messages_,
            (QStringList{QStringLiteral("You must select the disc image before continue."),
                         QStringLiteral("Select at least one recorder."),
                         QStringLiteral("Select at least one recorder."),
                         QStringLiteral("Select at least one recorder.")}));
  EXPECT_FALSE(window->Slots().AnyBusy());
  EXPECT_TRUE(window->Toolbar().isVisibleTo(window.get()));
}

// A burn with mixed results: the failed row is red, the others read success; while it runs
// the window shows only Cancel and refuses to close; afterwards it is idle and closes.
TEST_F(ParalloWindowTest, AMixedRunEndsIdleWithOnlyTheFailedRowRed) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"), QStringLiteral("write_error = 40"));
  drives_.Add(QStringLiteral("c"), QStringLiteral("cd-r"));
  const QString image = parallotest::MakeImage(dir_, 1024);
  auto window = Start();
  window->ImagePath().setText(image);
  window->Burn();
  EXPECT_FALSE(window->Toolbar().isVisibleTo(window.get()));
  EXPECT_TRUE(window->CancelButton().isVisibleTo(window.get()));
  EXPECT_TRUE(window->CancelButton().isEnabled());
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  RunToEnd(*window);
  EXPECT_EQ(window->Rows().item(0, 1)->text(),
            QStringLiteral("Burn process completed successfully"));
  EXPECT_EQ(window->Rows().item(1, 1)->text(), QStringLiteral("Burn process failed"));
  EXPECT_EQ(window->Rows().item(2, 1)->text(),
            QStringLiteral("Burn process completed successfully"));
  EXPECT_FALSE(Red(*window, 0));
  EXPECT_TRUE(Red(*window, 1));
  EXPECT_FALSE(Red(*window, 2));
  EXPECT_TRUE(window->Toolbar().isVisibleTo(window.get()));
  EXPECT_FALSE(window->CancelButton().isVisibleTo(window.get()));
  EXPECT_TRUE(window->close());
}

// An erase shows Cancel disabled and ends with each row's result, the failed one red; an
// image that is not there ends every slot red and the window idle.
TEST_F(ParalloWindowTest, EraseCannotBeCancelledAndAMissingImageEndsRed) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd-rw"));
  drives_.Add(QStringLiteral("c"), QStringLiteral("cd-rw"), QStringLiteral("blank_error = true"));
  auto window = Start();
  window->Erase();
  EXPECT_TRUE(window->CancelButton().isVisibleTo(window.get()));
  EXPECT_FALSE(window->CancelButton().isEnabled());
  EXPECT_EQ(window->Rows().item(2, 1)->text(), QStringLiteral("Erasing disc, please wait..."));
  RunToEnd(*window);
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(window->Rows().item(n, 1)->text(), QStringLiteral("Disc erased successfully"));
    EXPECT_FALSE(Red(*window, n));
  }
  EXPECT_EQ(window->Rows().item(2, 1)->text(), QStringLiteral("Erase process failed"));
  EXPECT_TRUE(Red(*window, 2));

  window->ImagePath().setText(dir_.filePath(QStringLiteral("nothing.iso")));
  window->Burn();
  RunToEnd(*window);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(window->Rows().item(n, 1)->text(), QStringLiteral("Burn process failed"));
    EXPECT_TRUE(Red(*window, n));
  }
  EXPECT_FALSE(window->Slots().AnyBusy());
  EXPECT_TRUE(window->close());
}

// The keyboard alone: Space ticks and unticks the current row, and the shortcuts start the
// commands, which warn as the buttons do.
TEST_F(ParalloWindowTest, WorksFromTheKeyboardAlone) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  auto window = Start();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->List().setFocus();
  QTest::keyClick(&window->List(), Qt::Key_Space);
  EXPECT_EQ(window->Rows().item(0, 0)->checkState(), Qt::Unchecked);
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(window.get(), Qt::Key_Delete, Qt::ControlModifier);
  QTest::keyClick(&window->List(), Qt::Key_Space);
  EXPECT_EQ(window->Rows().item(0, 0)->checkState(), Qt::Checked);
  QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(messages_, (QStringList{QStringLiteral("Select at least one recorder."),
                                    QStringLiteral("Select at least one recorder."),
                                    QStringLiteral("You must select the disc image before "
                                                   "continue.")}));
}

// A file dropped on the path field sets the path, as on the rest of the top panel, in place
// of the field taking the file's name as text into the path it holds; another kind of file
// changes nothing.
TEST_F(ParalloWindowTest, AnImageDroppedOnThePathFieldSetsThePath) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  auto window = Start();
  QLineEdit& field = window->ImagePath();
  field.setText(QStringLiteral("/old/path.iso"));
  const auto drop = [&field](const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setText(QUrl::fromLocalFile(file).toString());
    const QPoint at = field.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &dropped);
  };
  const QString image = dir_.filePath(QStringLiteral("DISC.ISO"));
  drop(image);
  EXPECT_EQ(field.text(), image);
  drop(dir_.filePath(QStringLiteral("disc.img")));
  EXPECT_EQ(field.text(), image);
}

// The Recorder menu's entries and the Help menu, with its line between Help and About.
TEST_F(ParalloWindowTest, ItsMenusReadAsTheyShould) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  auto window = Start();
  const auto menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  QStringList recorder;
  for (QAction* entry : menus[1]->menu()->actions()) recorder << entry->text();
  EXPECT_EQ(recorder, (QStringList{QStringLiteral("Eject Disc"), QStringLiteral("Erase Disc")}));
  const auto help = menus[2]->menu()->actions();
  ASSERT_EQ(help.size(), 3);
  EXPECT_EQ(help[0]->text(), QStringLiteral("Help"));
  EXPECT_TRUE(help[1]->isSeparator());
  EXPECT_EQ(help[2]->text(), QStringLiteral("About"));
  QStringList hints;
  for (auto* button : window->Toolbar().findChildren<QToolButton*>()) hints << button->toolTip();
  EXPECT_TRUE(hints.contains(QStringLiteral("Erase Disc (Ctrl+Del)")))
      << hints.join(QLatin1Char('|')).toStdString();
}

// No recorder at all: the error, and the window closes.
TEST_F(ParalloWindowTest, WithoutARecorderTheToolEnds) {
  auto window = Start();
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Unable to detect recorder.")});
  EXPECT_FALSE(window->isVisible());
}

// The two switches are read at start and written at close; a change of the ASPI switch waits
// for the next start.
TEST_F(ParalloWindowTest, KeepsItsSwitchesInItsSection) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  {
    auto window = Start();
    EXPECT_TRUE(window->EjectAfterBurn().isChecked());
    EXPECT_FALSE(window->ExternalAspi().isChecked());
    EXPECT_FALSE(window->Slots().Name(0).contains(QLatin1Char(',')));
    window->EjectAfterBurn().setChecked(false);
    window->ExternalAspi().setChecked(true);
    ASSERT_TRUE(window->close());
  }
  const framework::Settings saved(SettingsFile());
  EXPECT_EQ(saved.Text(QStringLiteral("Parallo"), QStringLiteral("Eject")), QStringLiteral("0"));
  EXPECT_EQ(saved.Text(QStringLiteral("Parallo"), QStringLiteral("ASPI")), QStringLiteral("1"));
  auto window = Start(parallotest::Read(SettingsFile()));
  EXPECT_FALSE(window->EjectAfterBurn().isChecked());
  EXPECT_TRUE(window->ExternalAspi().isChecked());
  // Listed through the ASPI module this time: by adapter address.
  EXPECT_TRUE(window->Slots().Name(0).contains(QLatin1Char(',')));
}

// A language file's texts, and the built-in ones where it has none.
TEST_F(ParalloWindowTest, TakesItsTextsFromTheLanguageFile) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  toolstest::WriteFile(dir_.filePath(QStringLiteral("Deutsch.lng")),
                       "[Menus]\nBurn=Burn\nRecorder=Brenner\n[Captions4]\nParallo=Mehrfach\n");
  auto window = Start();
  const auto menus = window->menuBar()->actions();
  ASSERT_EQ(menus.size(), 3);
  EXPECT_EQ(menus[0]->text().remove(QLatin1Char('&')), QStringLiteral("File"));
  EXPECT_EQ(menus[1]->text().remove(QLatin1Char('&')), QStringLiteral("Brenner"));
  EXPECT_EQ(window->Rows().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Brenner"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Mehrfach - Quillmere Stratelle"));
  // The hint without its shortcut, as the file gives it.
  EXPECT_EQ(window->Toolbar().findChildren<QToolButton*>().first()->toolTip(),
            QStringLiteral("Burn"));
}

TEST(ParalloSettings, ReadsItsSwitchesWithTheirDefaults) {
  QTemporaryDir dir;
  struct Case {
    QByteArray file;
    bool eject, aspi;
  };
  const Case cases[] = {{"", true, false},
                        {"[Parallo]\nEject=0\nASPI=1\n", false, true},
                        {"[parallo]\neject=2\naspi=0\n", true, false}};
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
    toolstest::WriteFile(path, c.file);
    const auto settings = ParalloSettings::Load(framework::Settings(path));
    EXPECT_EQ(settings.eject, c.eject) << c.file.toStdString();
    EXPECT_EQ(settings.aspi, c.aspi) << c.file.toStdString();
  }
}

}  // namespace
}  // namespace parallo
