// The launcher's window on the offscreen platform: its entries start through a recording
// starter, its settings go round through the file, and its notices say what went wrong.
#include "launcher/launcher_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "launcher/settings_dialog.h"
#include "launcher/tool_start.h"
#include "launcher/update_check.h"
#include "launcher/update_notice.h"
#include "tools_test_support.h"

namespace launcher {
namespace {

// Stands in for the process start. Each request is noted as one text, the program's file name, a
// space and its arguments joined by spaces, so a program without arguments leaves a trailing
// space, as in "filora ".
class RecordingStarter final : public Starter {
 public:
  bool Start(const StartRequest& request) override {
    // The plus signs bind tighter than <<, so the list grows by one entry per request. It grows
    // before the outcome is returned, so a start that is told to fail is recorded too.
    programs << QFileInfo(request.program).fileName() + QLatin1Char(' ') +
                    request.arguments.join(QLatin1Char(' '));
    return succeed;
  }
  QStringList programs;
  // Read at each call, so a test can let one start fail and the next succeed with the same
  // launcher.
  bool succeed = true;
};

// The tests that store settings write this section out as [Quillmere], and the checks look the
// keys up again under this name.
const QString kShared = QString::fromLatin1(framework::kSharedSection);

// A user's profile and the folder beside the launcher, with the two themes and, when asked,
// every program.
class LauncherTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so both temporary folders are empty here. The
  // environment has to point at the profile before a launcher is made or a settings path is asked
  // for.
  void SetUp() override {
    saved_ = qgetenv("APPDATA");
    qputenv("APPDATA", profile_.path().toLocal8Bit());
    // Both themes get the same sheet, so a test can tell from the application's style sheet that a
    // theme is applied, but not which of the two.
    for (const char* theme : {"Light", "Dark"}) {
      toolstest::WriteFile(ProgramFile(QStringLiteral("themes/%1.qss").arg(QLatin1String(theme))),
                           "/* palette: light */ QMainWindow { background-color: #f4f5f7; }");
    }
  }
  void TearDown() override { qputenv("APPDATA", saved_); }

  QString ProgramFile(const QString& name) const { return QDir(programs_.path()).filePath(name); }
  // Opening for writing is enough to create each file, and the files stay empty: the recording
  // starter runs nothing, so they only have to exist. Without this call the launcher reports a
  // program as not found and never reaches the starter.
  void PutPrograms() const {
    for (const ToolEntry& entry : Tools()) {
      QFile file(ProgramFile(QString::fromLatin1(entry.program)));
      file.open(QIODevice::WriteOnly);
    }
  }
  QString SettingsFile() const { return framework::SettingsPaths::File(); }
  void WriteSettings(const QByteArray& text) const { toolstest::WriteFile(SettingsFile(), text); }

  // A launcher as a user starts it.
  struct Launcher {
    // The terminal is fixed, so the console entry's start does not depend on what the machine has
    // installed. The sink is set once the window is built, so `messages` holds only what is said
    // after construction.
    Launcher(LauncherTest& test, QString host = {})
        : context(QStringLiteral("quillmere"), std::make_unique<framework::RecordingDesktop>(),
                  test.programs_.path()),
          start(test.programs_.path(), starter, Terminal{QStringLiteral("/usr/bin/xterm"), {}}),
          window(context, start, std::move(host)) {
      window.SetMessageSink([this](QMessageBox::Icon, const QString& text) { messages << text; });
    }
    // The cast holds because the constructor above gives the context a RecordingDesktop and
    // nothing here replaces it.
    framework::RecordingDesktop& Desktop() {
      return static_cast<framework::RecordingDesktop&>(context.Session());
    }
    // The order of these members matters: `start` is built from `starter`, and `window` from
    // `context` and `start`. Members are destroyed in reverse, so the window goes while those
    // three still exist.
    RecordingStarter starter;
    framework::ToolContext context;
    ToolStart start;
    LauncherWindow window;
    QStringList messages;
  };

  QTemporaryDir profile_, programs_;
  QByteArray saved_;
};

// The launcher lives in an inner scope, so it has closed and is gone before the file is read.
TEST_F(LauncherTest, AFreshProfileStartsWithTheDefaultsAndClosingWritesEveryKey) {
  {
    Launcher launcher(*this);
    const LauncherSettings& state = launcher.window.State();
    EXPECT_TRUE(state.autoUpdate);
    EXPECT_FALSE(state.autoClose);
    EXPECT_FALSE(state.confirm);
    EXPECT_TRUE(state.sleep);
    EXPECT_FALSE(state.optimal);
    EXPECT_TRUE(state.saveLog);
    EXPECT_EQ(state.view, View::Icons);
    EXPECT_EQ(state.icons, IconSet::Default);
    EXPECT_TRUE(state.theme.isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    launcher.window.show();
    launcher.window.close();
  }
  // Find gives an optional, and an absent key compares unequal to any text. The empty Theme must
  // therefore be in the file as a key with no value; leaving it out would fail the check.
  const framework::Settings file(SettingsFile());
  const std::pair<const char*, const char*> expected[] = {
      {"AutoUpdate", "1"}, {"AutoClose", "0"}, {"Confirm", "0"}, {"Sleep", "1"},
      {"Optimal", "0"},    {"SaveLog", "1"},   {"UI19", "2"},    {"Category", "0"},
      {"Theme", ""},       {"Icons", "0"},     {"Width", "672"}, {"Height", "514"},
  };
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(file.Find(kShared, QLatin1String(key)), QString::fromLatin1(value)) << key;
  }
}

// Each case goes a full round: stored text, state in the window, text written at close. Values out
// of range fall back one by one: UI19=5 gives the icons view and Icons=9 the default set, while
// Category=7 gives no category at all.
TEST_F(LauncherTest, StoredSettingsComeBackAsTheyWere) {
  struct Case {
    QByteArray stored;
    View view;
    // Empty means that no category is shown, which differs from category 0, the result when the
    // key is absent.
    std::optional<int> category;
    IconSet icons;
    QString theme;
    // Kept apart from the name because the two can disagree: the theme "Gone" is remembered
    // although no sheet is applied for it.
    bool themeApplied;
  };
  const Case cases[] = {
      {"UI19=1\nCategory=3\nIcons=2\nTheme=Dark\n", View::Categories, 3, IconSet::Modern,
       QStringLiteral("Dark"), true},
      {"UI19=1\nCategory=7\nIcons=1\n",
       View::Categories,
       std::nullopt,
       IconSet::Classic,
       {},
       false},
      {"UI19=5\nIcons=9\nTheme=dark\n", View::Icons, 0, IconSet::Default, QStringLiteral("Dark"),
       true},
      // A theme whose file went leaves the plain look, and its name is kept.
      {"UI19=0\nTheme=Gone\n", View::Buttons, 0, IconSet::Default, QStringLiteral("Gone"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.constData());
    // The launcher of the case before wrote every key at its close. Without the removal its
    // Category could reach a case that stores none and expects 0.
    QFile::remove(SettingsFile());
    // The shared values all differ from the defaults (AutoClose 0, Sleep 1, 672 by 514), so a
    // launcher that ignored the file would fail here.
    WriteSettings("[Quillmere]\nAutoClose=1\nSleep=0\nWidth=700\nHeight=500\n" + c.stored);
    {
      Launcher launcher(*this);
      const LauncherSettings& state = launcher.window.State();
      EXPECT_TRUE(state.autoClose);
      EXPECT_FALSE(state.sleep);
      EXPECT_EQ(launcher.window.size(), QSize(700, 500));
      EXPECT_EQ(state.view, c.view);
      EXPECT_EQ(state.category, c.category);
      EXPECT_EQ(state.icons, c.icons);
      EXPECT_EQ(state.theme, c.theme);
      EXPECT_EQ(!qApp->styleSheet().isEmpty(), c.themeApplied);
      for (int i = 0; i < kCategories; ++i) {
        // An empty optional equals no number, so for Category=7 every button is expected to be
        // unchecked.
        EXPECT_EQ(launcher.window.CategoryButton(i)->isChecked(), c.category == i);
      }
      launcher.window.show();
      launcher.window.close();
    }
    const framework::Settings file(SettingsFile());
    // For the case stored as "dark" this expects "Dark": the name is written back in the spelling
    // of the theme's file.
    EXPECT_EQ(file.Find(kShared, QStringLiteral("Theme")), c.theme);
    // The number written is that of the view really shown, so a stored 5 comes back as 2.
    EXPECT_EQ(file.Find(kShared, QStringLiteral("UI19")),
              QString::number(static_cast<int>(c.view)));
    // With no category shown none is written: the stored one stays as it was.
    EXPECT_EQ(file.Find(kShared, QStringLiteral("Category")),
              c.category ? QString::number(*c.category) : QStringLiteral("7"));
    EXPECT_EQ(file.Find(kShared, QStringLiteral("AutoClose")), QStringLiteral("1"));
  }
}

// The stored name is the theme file's own, spaces and all, so the next start finds it.
TEST_F(LauncherTest, AChosenThemeIsFoundAgainAtTheNextStart) {
  toolstest::WriteFile(ProgramFile(QStringLiteral("themes/My Style.qss")),
                       "QMainWindow { background-color: #102030; }");
  {
    Launcher launcher(*this);
    ASSERT_TRUE(launcher.window.ThemeNames().contains(QStringLiteral("My Style")));
    launcher.window.SelectTheme(QStringLiteral("My Style"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#102030")));
    // In the file at once, for a tool started meanwhile; so is a view chosen.
    EXPECT_EQ(framework::Settings(SettingsFile()).Find(kShared, QStringLiteral("Theme")),
              QStringLiteral("My Style"));
    launcher.window.SetView(View::Buttons);
    EXPECT_EQ(framework::Settings(SettingsFile()).Find(kShared, QStringLiteral("UI19")),
              QStringLiteral("0"));
    // An empty name stands for the plain look. The theme is then chosen again, so that the close
    // below leaves it stored for the second launcher.
    launcher.window.SelectTheme(QString());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    launcher.window.SelectTheme(QStringLiteral("My Style"));
    launcher.window.close();
  }
  Launcher again(*this);
  EXPECT_EQ(again.window.State().theme, QStringLiteral("My Style"));
  EXPECT_EQ(again.context.ThemeFile(), ProgramFile(QStringLiteral("themes/My Style.qss")));
  // The style sheet belongs to the application and not to the window, so it would outlast this
  // test and spoil those that expect none.
  again.window.SelectTheme(QString());
}

// View log opens the tools' log; with none it says so, and with no program for text files it
// says that, with where the log is.
TEST_F(LauncherTest, ViewLogSaysWhatIsMissing) {
  // One launcher goes through three states in turn: no log, a log that the desktop opens, and a
  // log that it refuses to open.
  Launcher launcher(*this);
  launcher.window.OpenLog();
  EXPECT_EQ(launcher.messages, QStringList{QStringLiteral("Log file could not be found.")});
  const QString log = framework::SettingsPaths::LogFile();
  toolstest::WriteFile(log, "[10:00:00] Burn process completed successfully\n");
  // The sink only appends, so the list is emptied before checking that the next call says nothing.
  launcher.messages.clear();
  launcher.window.OpenLog();
  EXPECT_TRUE(launcher.messages.isEmpty());
  EXPECT_EQ(launcher.Desktop().Calls().last(), QStringLiteral("OpenFile ") + log);
  launcher.Desktop().SetOpensFiles(false);
  launcher.window.OpenLog();
  EXPECT_EQ(launcher.messages,
            QStringList{QStringLiteral("No program on this system opens text files, so the log "
                                       "cannot be shown. It is here:\n") +
                        log});
}

TEST_F(LauncherTest, EveryMenuItemAndButtonStartsItsEntry) {
  PutPrograms();
  Launcher launcher(*this);
  const auto tools = Tools();
  for (size_t i = 0; i < tools.size(); ++i) {
    // The console entry is recorded under the terminal's name, which the comparison below would
    // not match; it has its own check after the loop.
    if (tools[i].console) continue;
    // Built the way the recorder builds its text, with the space kept even when the entry has no
    // argument.
    const QString expected =
        QString::fromLatin1(tools[i].program) + QLatin1Char(' ') +
        (tools[i].argument != nullptr ? QString::fromLatin1(tools[i].argument) : QString());
    launcher.starter.programs.clear();
    const int index = static_cast<int>(i);
    launcher.window.EntryAction(index)->trigger();
    for (const View view : {View::Icons, View::Categories, View::Buttons}) {
      // A click works on a button that is not on screen as long as it is enabled, so all three
      // views are tried without showing the window or changing its view.
      launcher.window.EntryButton(view, index)->click();
    }
    // Four equal texts: one from the menu item and one from the button of each of the three views.
    EXPECT_EQ(launcher.starter.programs, QStringList(4, expected));
  }
  // The console burner runs in the terminal.
  launcher.starter.programs.clear();
  launcher.window.EntryAction(4)->trigger();
  EXPECT_EQ(launcher.starter.programs.size(), 1);
  EXPECT_TRUE(launcher.starter.programs.value(0).startsWith(QStringLiteral("xterm ")));
  EXPECT_TRUE(launcher.messages.isEmpty());
  // Each entry's captions agree between its menu item and its buttons.
  EXPECT_EQ(launcher.window.EntryAction(0)->text(), QStringLiteral("Data Disc"));
  EXPECT_EQ(launcher.window.EntryAction(8)->text(), QStringLiteral("BDMV/AVCHD"));
  // Only the icons view uses the short caption for this entry; the menu and the categories view
  // give the long one.
  EXPECT_EQ(launcher.window.EntryButton(View::Icons, 8)->text(), QStringLiteral("BDMV"));
  EXPECT_EQ(launcher.window.EntryButton(View::Categories, 8)->text(), QStringLiteral("BDMV/AVCHD"));
  EXPECT_EQ(launcher.window.EntryButton(View::Icons, 14)->toolTip(),
            QStringLiteral("Write ISO image to multiple recorders."));
}

// A tool that is missing or does not start is named, and the launcher stays open even when it
// is to close after a start; a tool that starts closes it then.
TEST_F(LauncherTest, AFailedStartIsReportedAndTheLauncherStaysOpen) {
  Launcher launcher(*this);
  launcher.window.Switches().autoClose = true;
  launcher.window.show();
  // No program files have been put there yet, so the start ends at the lookup and the starter is
  // never asked.
  launcher.window.EntryAction(0)->trigger();
  EXPECT_TRUE(launcher.starter.programs.isEmpty());
  EXPECT_EQ(launcher.messages,
            QStringList{QStringLiteral("The application file could not be found:  filora.\n"
                                       "The program must be reinstalled in order to access the "
                                       "file.")});
  EXPECT_TRUE(launcher.window.isVisible());
  // The start saved the settings first, so that the tool reads them.
  EXPECT_EQ(framework::Settings(SettingsFile()).Find(kShared, QStringLiteral("AutoClose")),
            QStringLiteral("1"));

  // With the files present the lookup succeeds, so the next failure can only come from the
  // starter, and it has a message of its own.
  PutPrograms();
  launcher.messages.clear();
  launcher.starter.succeed = false;
  launcher.window.EntryAction(11)->trigger();
  EXPECT_EQ(launcher.messages,
            QStringList{QStringLiteral("The program could not be started:  imagent.")});
  EXPECT_TRUE(launcher.window.isVisible());

  launcher.starter.succeed = true;
  launcher.window.EntryAction(11)->trigger();
  // The failed attempt was recorded too, so only the last entry belongs to this start.
  EXPECT_EQ(launcher.starter.programs.last(), QStringLiteral("imagent ISO"));
  EXPECT_FALSE(launcher.window.isVisible());
}

TEST_F(LauncherTest, RestoringTheDefaultsRemovesTheWholeFile) {
  // The section of another tool is there to show that restoring deletes the file as a whole, not
  // just the launcher's own keys.
  WriteSettings("[Quillmere]\nUI19=0\nIcons=1\nAutoUpdate=0\nSleep=0\n[Imagent]\nLeft=5\n");
  {
    Launcher launcher(*this);
    launcher.window.ShowCategory(2);
    launcher.window.RestoreDefaults();
    // The file is gone right after the call. Only the close further down writes a new one, holding
    // the defaults.
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    EXPECT_EQ(launcher.window.State().view, View::Icons);
    EXPECT_EQ(launcher.window.State().icons, IconSet::Default);
    EXPECT_TRUE(launcher.window.State().autoUpdate);
    EXPECT_TRUE(launcher.window.State().sleep);
    EXPECT_EQ(launcher.window.State().category, 2);  // the category stays
    launcher.window.close();
  }
  const framework::Settings file(SettingsFile());
  EXPECT_FALSE(file.Find(QStringLiteral("Imagent"), QStringLiteral("Left")));
  // The old file said 1, so a 0 shows that the file was written anew from the restored state.
  EXPECT_EQ(file.Find(kShared, QStringLiteral("Icons")), QStringLiteral("0"));
}

TEST_F(LauncherTest, TheSettingsFormChangesTheSwitchesOnlyWithOk) {
  Launcher launcher(*this);
  // Cancel has to come first: it must leave the defaults, from which OK then flips each switch.
  // Sleep, for example, is still on after Cancel and off after OK.
  for (const bool ok : {false, true}) {
    SettingsDialog dialog(launcher.window.Switches(), &launcher.window);
    EXPECT_FALSE(dialog.ShellSwitch()->isEnabled());
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
      // A disabled box, such as the shell switch, is passed over, as a user could not change it
      // either.
      if (box->isEnabled()) box->toggle();
    }
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // The dialog is never run; clicking its button is enough to accept or reject it.
    buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    const LauncherSettings& state = launcher.window.State();
    EXPECT_EQ(state.confirm, ok);
    EXPECT_EQ(state.autoClose, ok);
    EXPECT_EQ(state.sleep, !ok);
    EXPECT_EQ(state.optimal, ok);
    EXPECT_EQ(state.saveLog, !ok);
  }
}

// A settings file that cannot be written is named, before a tool starts and at close; the
// tool is started all the same.
TEST_F(LauncherTest, ASettingsFileThatCannotBeWrittenIsSaid) {
  PutPrograms();
  // A folder at the file's own path makes writing fail whatever rights the user running the tests
  // has.
  ASSERT_TRUE(QDir().mkpath(SettingsFile()));
  const QString said = QStringLiteral("Unable to write to ") + SettingsFile();
  {
    Launcher launcher(*this);
    launcher.window.show();
    launcher.window.EntryAction(0)->trigger();
    EXPECT_EQ(launcher.starter.programs.size(), 1);
    EXPECT_EQ(launcher.messages, QStringList{said});
    // Emptied so that the message at close is seen as a second one, not as the one left from the
    // start.
    launcher.messages.clear();
    launcher.window.close();
    EXPECT_EQ(launcher.messages, QStringList{said});
  }
  // Once it can be written, nothing is said.
  ASSERT_TRUE(QDir(SettingsFile()).removeRecursively());
  Launcher launcher(*this);
  launcher.window.SaveSettings();
  EXPECT_TRUE(launcher.messages.isEmpty());
  EXPECT_TRUE(QFileInfo(SettingsFile()).isFile());
}

// Visibility is true only for a widget whose window is shown, hence the show before the loop. The
// loop ends with the icons view, which the first key press below relies on.
TEST_F(LauncherTest, OnlyTheIconsViewHasAHintBarAndCategoriesMoveWithoutWrapping) {
  Launcher launcher(*this);
  launcher.window.show();
  for (const View view : {View::Buttons, View::Categories, View::Icons}) {
    launcher.window.SetView(view);
    EXPECT_EQ(launcher.window.statusBar()->isVisible(), view == View::Icons);
  }
  // Without an active window no widget of it has the keyboard focus, and the keys would not go
  // where a user's keys go.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher.window));
  // The focus is looked up anew at each press, since moving to another category may move it. The
  // window itself gets the key when nothing has the focus.
  const auto press = [&](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &launcher.window, key);
    return launcher.window.State().category;
  };
  // Arrows in another view leave the category alone.
  launcher.window.ShowCategory(0);
  EXPECT_EQ(press(Qt::Key_Down), 0);
  launcher.window.SetView(View::Categories);
  launcher.window.CategoryButton(0)->setFocus();
  // Up at the first category stays at 0, and below, the fourth Down stays at 3: the ends hold
  // instead of wrapping round.
  EXPECT_EQ(press(Qt::Key_Up), 0);
  EXPECT_EQ(press(Qt::Key_Down), 1);
  EXPECT_EQ(press(Qt::Key_Down), 2);
  EXPECT_EQ(press(Qt::Key_Down), 3);
  EXPECT_EQ(press(Qt::Key_Down), 3);
  EXPECT_EQ(press(Qt::Key_Up), 2);
}

// The window opens in the middle of the screen, at its stored size.
TEST_F(LauncherTest, TheWindowOpensInTheMiddleOfTheScreen) {
  WriteSettings("[Quillmere]\nWidth=700\nHeight=540\n");
  Launcher launcher(*this);
  launcher.window.show();
  const QPoint middle = launcher.window.screen()->availableGeometry().center();
  EXPECT_EQ(launcher.window.size(), QSize(700, 540));
  // The offsets across and down are added, so 6 and 4 pixels still pass while 6 and 5 do not.
  EXPECT_LE((launcher.window.geometry().center() - middle).manhattanLength(), 10);
}

// The icons view's tiles line up in columns: one width for all, which the longest caption fits.
TEST_F(LauncherTest, TheIconsViewsTilesAreOneWidthThatEveryCaptionFits) {
  Launcher launcher(*this);
  launcher.window.show();
  for (const IconSet set : {IconSet::Default, IconSet::Modern, IconSet::Classic}) {
    launcher.window.SetIconSet(set);
    // A new icon set changes the sizes the tiles ask for, but layouts usually take that up only
    // when events run. Activating them from the tile up to the window makes the widths below
    // current.
    for (QWidget* w = launcher.window.EntryButton(View::Icons, 0); w; w = w->parentWidget()) {
      if (w->layout() != nullptr) w->layout()->activate();
    }
    const int width = launcher.window.EntryButton(View::Icons, 0)->width();
    for (int i = 0; i < static_cast<int>(Tools().size()); ++i) {
      QAbstractButton* tile = launcher.window.EntryButton(View::Icons, i);
      EXPECT_EQ(tile->width(), width) << i;
      // Equal widths alone could still cut a caption off, so each tile must also be at least as
      // wide as it asks to be.
      EXPECT_GE(tile->width(), tile->sizeHint().width()) << i;
    }
  }
}

// The tile the keyboard is on and the tile under the pointer are framed differently, in every
// view, so that a user who types sees where the keys go.
TEST_F(LauncherTest, TheFocusedEntryDiffersFromTheOneUnderThePointer) {
  Launcher launcher(*this);
  launcher.window.show();
  for (const View view : {View::Icons, View::Buttons, View::Categories}) {
    launcher.window.SetView(view);
    QAbstractButton* entry = launcher.window.EntryButton(view, 1);
    QAbstractButton* other = launcher.window.EntryButton(view, 0);
    // Takes the same button in both states, so a difference between the pictures comes from its
    // state and not from its caption. In the hovered state the focus is given to the other button.
    const auto picture = [&](bool focus) {
      // The attribute is set by hand, so the result does not depend on where a real pointer is.
      entry->setAttribute(Qt::WA_UnderMouse, !focus);
      (focus ? entry : other)->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
      return entry->grab().toImage();
    };
    const QImage hovered = picture(false);
    const QImage focused = picture(true);
    EXPECT_NE(hovered, focused) << static_cast<int>(view);
  }
}

// A categories-view button shows its picture and its caption above its description in the
// middle of its height, as the tiles of the icons view do, in every icon set.
TEST_F(LauncherTest, TheCategoriesViewsButtonsCentreTheirPictureAndTexts) {
  Launcher launcher(*this);
  launcher.window.SetView(View::Categories);
  launcher.window.show();
  const auto tools = Tools();
  for (const IconSet set : {IconSet::Default, IconSet::Modern, IconSet::Classic}) {
    launcher.window.SetIconSet(set);
    for (size_t i = 0; i < tools.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "entry " << i << ", set " << static_cast<int>(set));
      const int index = static_cast<int>(i);
      // The entry's own category is brought up first, so that its button is on the page being laid
      // out when it is measured.
      launcher.window.ShowCategory(static_cast<int>(tools[i].category));
      QAbstractButton* button = launcher.window.EntryButton(View::Categories, index);
      for (QWidget* w = button; w; w = w->parentWidget()) {
        if (w->layout() != nullptr) w->layout()->activate();
      }
      const auto* picture = button->findChild<QLabel*>(QStringLiteral("entryPicture"));
      const auto* caption = button->findChild<QLabel*>(QStringLiteral("entryCaption"));
      const auto* description = button->findChild<QLabel*>(QStringLiteral("entryDescription"));
      // findChild gives null when no label has the name, so this has to stop the test before the
      // geometry is read.
      ASSERT_TRUE(picture && caption && description);
      EXPECT_GE(button->height(), 72);
      // Whole-number division and QRect's centre can round apart, hence the tolerance of 1. At
      // height 72 the middle is 36, while a rectangle over rows 0 to 71 has its centre at 35.
      const int middle = button->height() / 2;
      EXPECT_LE(std::abs(picture->geometry().center().y() - middle), 1);
      // Caption and description are centred as one block; neither has to be in the middle by
      // itself.
      const QRect texts = caption->geometry().united(description->geometry());
      EXPECT_LE(std::abs(texts.center().y() - middle), 1);
      EXPECT_LT(caption->geometry().bottom(), description->geometry().top());
      EXPECT_GT(caption->geometry().left(), picture->geometry().right());
      EXPECT_EQ(caption->text(), button->text());
      EXPECT_EQ(description->text(), QString::fromLatin1(tools[i].description.english));
    }
  }
}

// The first language file beside the launcher gives every text it has; the rest stay English.
TEST_F(LauncherTest, TextsComeFromTheLanguageFileWithEnglishForWhatItLacks) {
  // Written before the launcher is made, which reads its texts from it. The caption and the
  // description of one entry come from different sections and keys: Filora in v3.0 and Standard in
  // v5.0.
  toolstest::WriteFile(ProgramFile(QStringLiteral("deutsch.lng")),
                       "[v3.0]\nFilora=Datendisk\nFile=&Datei\n[v5.0]\nStandard=Eine Datendisk.\n"
                       "[v8.0]\nBDMV=Ein BDMV.\n");
  Launcher launcher(*this);
  for (const View view : {View::Icons, View::Categories, View::Buttons}) {
    EXPECT_EQ(launcher.window.EntryButton(view, 0)->text(), QStringLiteral("Datendisk"));
  }
  EXPECT_EQ(launcher.window.EntryAction(0)->text(), QStringLiteral("Datendisk"));
  EXPECT_EQ(launcher.window.EntryButton(View::Icons, 0)->toolTip(),
            QStringLiteral("Eine Datendisk."));
  EXPECT_EQ(launcher.window.menuBar()->actions().value(0)->text(), QStringLiteral("&Datei"));
  // Entry 9's captions are the same in every language; its description is not.
  EXPECT_EQ(launcher.window.EntryAction(8)->text(), QStringLiteral("BDMV/AVCHD"));
  EXPECT_EQ(launcher.window.EntryButton(View::Icons, 8)->toolTip(), QStringLiteral("Ein BDMV."));
  EXPECT_EQ(launcher.window.EntryAction(1)->text(), QStringLiteral("Boot Disc"));
  // The launcher's texts make a language file of their own, each key once.
  const QString english =
      QString::fromUtf8(framework::LanguageTemplate({&launcher.window.Texts()}));
  // The template holds the English text even though this window shows "Datendisk".
  EXPECT_TRUE(english.contains(QStringLiteral("Filora=Data Disc")));
  // The leading line break ties the match to the start of a line, so a longer key that merely ends
  // in Help is not counted.
  EXPECT_EQ(english.count(QStringLiteral("\nHelp=")), 1);
}

// The notice's Yes opens the update site; its tick switches the check off.
TEST_F(LauncherTest, TheUpdateNoticeOpensTheSiteAndCanSwitchTheCheckOff) {
  WriteSettings("[Quillmere]\nAutoUpdate=0\n");
  Launcher launcher(*this, QStringLiteral("updates.example.org"));
  launcher.window.show();
  struct Case {
    bool yes, dontCheck;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    // Set in each round, so that the check of the switch below has a known start whatever was
    // stored or left by the round before.
    launcher.window.Switches().autoUpdate = true;
    bool answered = false;
    // This has to return before the answer is scheduled. A notice that waited inside the emit
    // would wait for a click that nobody has queued yet.
    emit launcher.window.Updates().NewerVersion(QStringLiteral("19.5"));
    // Runs from the event loop that RunUntil turns, when the notice should be the active modal
    // widget; the cast gives null for any other dialog.
    QTimer::singleShot(0, [&] {
      auto* notice = qobject_cast<UpdateNotice*>(QApplication::activeModalWidget());
      ASSERT_NE(notice, nullptr);
      notice->findChild<QCheckBox*>()->setChecked(c.dontCheck);
      notice->findChild<QDialogButtonBox*>()
          ->button(c.yes ? QDialogButtonBox::Yes : QDialogButtonBox::No)
          ->click();
      answered = true;
    });
    // Waits for the notice to be gone as well as answered, so that its result has been taken over
    // before the switch is read.
    toolstest::RunUntil([&] { return answered && !QApplication::activeModalWidget(); });
    EXPECT_EQ(launcher.window.State().autoUpdate, !c.dontCheck);
  }
  // The calls of both rounds are checked together: a single entry shows that No opened nothing and
  // Yes opened the site once, at the host given to the window.
  EXPECT_EQ(launcher.Desktop().Calls(),
            QStringList{QStringLiteral("OpenUrl https://updates.example.org/")});
}

}  // namespace
}  // namespace launcher
