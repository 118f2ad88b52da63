// Every window and dialog of the eight windowed programs, opened as a user opens them, over a
// simulated recorder: each fits the usable area of the screen with none of its controls cut,
// and the Alt letters of what is shown together reach one control each. The screen is the
// one main() was given (QUILLMERE_TEST_SCREEN, "1600x1000" or "1600x1000@2" for 200 %).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>
#include <map>

#include "framework/desktop.h"
#include "parallo_window.h"
#include "program_windows.h"
#include "recorder/disc_description.h"
#include "recorder/disc_info_form.h"
#include "recorder/disc_tool_window.h"
#include "recorder/drive_scan.h"
#include "recorder/target_check.h"
#include "tools_test_support.h"
#include "window/about_dialog.h"
#include "window/screen_fit.h"
#include "window/tool_window.h"

namespace {

using framework::ToolContext;

// What answers one Alt letter in a window: a text and the control that carries it.
struct Mnemonic {
  QChar letter;
  QString where;
};

QString Describe(const QWidget* widget, const QString& text) {
  return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"") + text +
         QLatin1Char('"');
}

bool Shown(const QWidget* widget, const QWidget* window) {
  return widget->isVisibleTo(window) && widget->window() == window;
}

// The letters that Alt reaches in `window` as it is now shown, and the faults of those that
// lead nowhere: a label's letter without a field.
std::vector<Mnemonic> WidgetLetters(QWidget* window, QStringList& faults) {
  std::vector<Mnemonic> letters;
  const auto add = [&](const QWidget* widget, const QString& text) {
    const QChar letter = window::MnemonicLetter(text);
    if (!letter.isNull()) letters.push_back({letter, Describe(widget, text)});
    return !letter.isNull();
  };
  for (auto* button : window->findChildren<QAbstractButton*>()) {
    if (Shown(button, window)) add(button, button->text());
  }
  for (auto* label : window->findChildren<QLabel*>()) {
    if (!Shown(label, window) || label->textFormat() == Qt::RichText) continue;
    if (add(label, label->text()) && !label->buddy()) {
      faults << Describe(label, label->text()) + QStringLiteral(" has a letter and no field");
    }
  }
  for (auto* group : window->findChildren<QGroupBox*>()) {
    if (Shown(group, window)) add(group, group->title());
  }
  for (auto* tabs : window->findChildren<QTabBar*>()) {
    if (!Shown(tabs, window)) continue;
    for (int i = 0; i < tabs->count(); ++i) add(tabs, tabs->tabText(i));
  }
  for (auto* bar : window->findChildren<QMenuBar*>()) {
    if (!Shown(bar, window)) continue;
    for (QAction* menu : bar->actions()) {
      if (menu->isVisible()) add(bar, menu->text());
    }
  }
  return letters;
}

// Two controls on one letter; the listing of all of them goes to the test's output.
QStringList Clashes(const std::vector<Mnemonic>& letters, const QString& scope) {
  std::map<QChar, QStringList> byLetter;
  for (const auto& m : letters) byLetter[m.letter] << m.where;
  QStringList clashes;
  QString listing = scope + QStringLiteral(":");
  for (const auto& [letter, places] : byLetter) {
    listing += QStringLiteral(" ") + letter;
    if (places.size() > 1) {
      clashes << scope + QStringLiteral(": Alt+") + letter.toUpper() + QStringLiteral(" on ") +
                     places.join(QStringLiteral(", "));
    }
  }
  std::cout << listing.toStdString() << '\n';
  return clashes;
}

// Each menu's own letters, which answer while it is open.
QStringList MenuClashes(QWidget* window, const QString& name) {
  QStringList clashes;
  for (auto* menu : window->findChildren<QMenu*>()) {
    std::vector<Mnemonic> letters;
    for (QAction* action : menu->actions()) {
      const QChar letter = window::MnemonicLetter(action->text());
      if (action->isVisible() && !letter.isNull()) letters.push_back({letter, action->text()});
    }
    clashes << Clashes(letters,
                       name + QStringLiteral(" menu \"") + menu->title() + QLatin1Char('"'));
  }
  return clashes;
}

// Every page of every stacked widget and tab widget in turn, the others as they are.
void ForEachPage(QWidget* window, const std::function<void(const QString&)>& check) {
  check(QStringLiteral("as opened"));
  for (auto* stack : window->findChildren<QStackedWidget*>()) {
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    const int was = stack->currentIndex();
    for (int i = 0; i < stack->count(); ++i) {
      if (i == was) continue;
      tabs ? tabs->setCurrentIndex(i) : stack->setCurrentIndex(i);
      QCoreApplication::sendPostedEvents();
      check(QStringLiteral("page %1 of %2").arg(i).arg(stack->objectName()));
    }
    tabs ? tabs->setCurrentIndex(was) : stack->setCurrentIndex(was);
  }
}

// A control is cut when it reaches past its parent's area; what scrolls is not.
QStringList CutControls(QWidget* window) {
  QStringList cut;
  for (auto* widget : window->findChildren<QWidget*>()) {
    if (!Shown(widget, window) || widget->isWindow()) continue;
    QWidget* parent = widget->parentWidget();
    bool scrolled = false;
    for (QWidget* up = parent; up && up != window; up = up->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
      if (area && up == area->viewport()) scrolled = true;
    }
    if (scrolled || parent->rect().contains(widget->geometry())) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    cut << Describe(widget, text) + QStringLiteral(" at %1,%2 %3x%4 in %5x%6")
                                        .arg(widget->x())
                                        .arg(widget->y())
                                        .arg(widget->width())
                                        .arg(widget->height())
                                        .arg(parent->width())
                                        .arg(parent->height());
  }
  return cut;
}

QString NameOf(const QWidget* window) {
  return QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" \"") +
         window->windowTitle() + QLatin1Char('"');
}

// Shows `window` as a user opens it: a disc tool has listed its drives and read its disc, the
// multi-recorder tool its recorders.
void Open(QWidget* window) {
  auto* tool = qobject_cast<recorder::DiscToolWindow*>(window);
  auto* recorders = qobject_cast<parallo::ParalloWindow*>(window);
  bool started = false;
  if (tool) QObject::connect(tool, &recorder::DiscToolWindow::StartedUp, [&] { started = true; });
  if (recorders) {
    QObject::connect(recorders, &parallo::ParalloWindow::StartedUp, [&] { started = true; });
  }
  window->show();
  if (tool || recorders) toolstest::RunUntil([&] { return started; });
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
}

void CheckFits(QWidget* window) {
  const QRect usable = window->screen()->availableGeometry();
  ForEachPage(window, [&](const QString& page) {
    // The offscreen frame is thin: a window manager's, up to the reserve, must fit as well.
    const QSize framed = window->geometry().marginsAdded(window::kFrameReserve).size();
    EXPECT_TRUE(usable.contains(window->frameGeometry()) &&
                usable.size().expandedTo(framed) == usable.size())
        << NameOf(window).toStdString() << " " << page.toStdString() << ": frame at "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " ("
        << framed.width() << "x" << framed.height() << " with a window manager's frame)"
        << ", screen " << usable.width() << "x" << usable.height() << ", minimum "
        << window->minimumSizeHint().width() << "x" << window->minimumSizeHint().height();
    const QStringList cut = CutControls(window);
    EXPECT_TRUE(cut.isEmpty()) << NameOf(window).toStdString() << " " << page.toStdString() << ": "
                               << cut.join(QStringLiteral("; ")).toStdString();
  });
}

void CheckLetters(QWidget* window) {
  const QString name = NameOf(window);
  ForEachPage(window, [&](const QString& page) {
    QStringList faults;
    const auto letters = WidgetLetters(window, faults);
    faults << Clashes(letters, name + QLatin1Char(' ') + page);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  });
  const QStringList menus = MenuClashes(window, name);
  EXPECT_TRUE(menus.isEmpty()) << menus.join(QLatin1Char('\n')).toStdString();
}

// The shared forms that no program makes for its texts: shown over a tool window.
struct SharedForms {
  explicit SharedForms(recorder::DiscToolWindow* over)
      : about(over),
        info(recorder::DescribeDisc({}, true, source, {}), QStringLiteral("Close"), over),
        failure(
            recorder::DescribeStartupFailure(QString::fromLatin1(recorder::kNoDriveFailure), false),
            QStringLiteral("Close"), over),
        prompt(over->Sdk(), 1, QStringLiteral("D"),
               QStringLiteral("Please insert another disc and click OK to continue."),
               QStringLiteral("Disc required for the compilation: DVD+R"), {}, over) {}
  std::vector<QWidget*> All() { return {&about, &info, &failure, &prompt}; }

  struct NoDisc final : recorder::DiscSource {
    bool Session(int, framework::sdk::TSessionInfo&) override { return false; }
    bool Track(int, framework::sdk::TTrackInfo&) override { return false; }
    bool CdText(std::vector<framework::sdk::TCDTextTags>&) override { return false; }
  } source;
  window::AboutDialog about;
  recorder::DiscInfoForm info;
  recorder::StartupFailureForm failure;
  recorder::InsertDiscPrompt prompt;
};

class EveryWindow : public ::testing::Test {
 protected:
  EveryWindow() {
    qputenv("APPDATA", QFile::encodeName(folder_.path()));
    // Each window was last closed on a larger screen, larger than this one.
    QByteArray stored;
    for (const char* section : {"Quillmere", "DataCD", "Image", "Verify", "Snapora",
                                "Quillmere - Data", "Tunora", "Quillmere - Audio"}) {
      stored += QByteArray("[") + section + "]\nLeft=40\nTop=30\nWidth=1800\nHeight=1300\n";
    }
    toolstest::WriteFile(folder_.filePath(QStringLiteral("settings.ini")), stored);
    drives_.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
    drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+rw"));
  }

  // Runs `check` over each program's windows and dialogs, shown one after the other.
  void ForEachWindow(const std::function<void(QWidget*)>& check) {
    for (const auto& program : languages::Programs()) {
      SCOPED_TRACE(program.program.toStdString());
      ToolContext context(program.program, std::make_unique<framework::RecordingDesktop>(),
                          folder_.path(), folder_.filePath(QStringLiteral("settings.ini")));
      const QWidgetList before = QApplication::topLevelWidgets();
      const auto owner = program.make(context);
      std::vector<QWidget*> windows;
      for (QWidget* made : QApplication::topLevelWidgets()) {
        // A list's pop-up is part of its list, not a window of its own.
        if (!before.contains(made) && made->windowType() != Qt::Popup) windows.push_back(made);
      }
      // The main window first: the dialogs open over it.
      std::stable_partition(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<QMainWindow*>(w) != nullptr; });
      ASSERT_FALSE(windows.empty());
      for (QWidget* window : windows) {
        Open(window);
        check(window);
        if (window != windows.front()) window->hide();
      }
      if (program.program == QStringLiteral("probera")) {
        SharedForms forms(qobject_cast<recorder::DiscToolWindow*>(windows.front()));
        for (QWidget* form : forms.All()) {
          Open(form);
          check(form);
          form->hide();
        }
      }
      windows.front()->hide();
    }
  }

  QTemporaryDir folder_;
  toolstest::SimulatedDrives drives_;
};

TEST_F(EveryWindow, FitsTheScreen) { ForEachWindow(CheckFits); }

TEST_F(EveryWindow, GivesEachLetterOneControl) { ForEachWindow(CheckLetters); }

}  // namespace

// The screen the windows open on: the offscreen platform with one screen of the size asked for
// and a frame around each window, at the scale asked for.
int main(int argc, char** argv) {
  const QString screen = qEnvironmentVariable("QUILLMERE_TEST_SCREEN", QStringLiteral("1600x1000"));
  const QStringList parts = screen.split(QLatin1Char('@'));
  const QStringList size = parts.value(0).split(QLatin1Char('x'));
  QTemporaryDir runtime;
  const QString config = runtime.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  file.open(QIODevice::WriteOnly);
  QTextStream(&file) << "{ \"windowFrameMargins\": true, \"screens\": [ { \"name\": \"screen\", "
                     << "\"x\": 0, \"y\": 0, \"width\": " << size.value(0)
                     << ", \"height\": " << size.value(1)
                     << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96 } ] }";
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  if (parts.size() > 1) qputenv("QT_SCALE_FACTOR", parts.at(1).toLatin1());
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QApplication application(argc, argv);
  std::cout << "Screen " << QGuiApplication::primaryScreen()->availableGeometry().width() << "x"
            << QGuiApplication::primaryScreen()->availableGeometry().height() << '\n';
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
