// The window shell: texts on first show, the log's colours, help, the return to the launcher,
// window state, and a close that a running job turns into its cancel.
#include "window/tool_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "framework/job_runner.h"
#include "window/screen_fit.h"

namespace window {
namespace {

using framework::LogKind;

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class ToolWindowTest : public ::testing::Test {
 protected:
  ToolWindowTest() { Write(program_.filePath(QStringLiteral("a.lng")), "[Menus]\nExit=Quitter\n"); }

  std::unique_ptr<framework::ToolContext> MakeContext() {
    auto desktop = std::make_unique<framework::RecordingDesktop>();
    desktop_ = desktop.get();
    return std::make_unique<framework::ToolContext>(
        QStringLiteral("imagent"), std::move(desktop), program_.path(),
        settings_.filePath(QStringLiteral("quillmere.ini")));
  }

  // A window with the common menus; warnings are collected.
  std::unique_ptr<ToolWindow> MakeWindow(framework::ToolContext& context) {
    auto window = std::make_unique<ToolWindow>(context, QStringLiteral("DataCD"));
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("File"));
    QMenu* help = window->menuBar()->addMenu(QStringLiteral("Help"));
    window->AddWindowCommands(file, help);
    window->SetMessageSink([this](const QString& text) { warnings_ << text; });
    window->setCentralWidget(window->LogView());
    window->LogView()->show();
    return window;
  }

  QStringList ActionTexts(ToolWindow& window) {
    QStringList texts;
    for (QAction* menu : window.menuBar()->actions()) {
      for (QAction* action : menu->menu()->actions()) {
        if (!action->isSeparator()) texts << action->text();
      }
    }
    return texts;
  }

  // Starts a job on `runner` and waits until it runs.
  static void StartJob(framework::JobRunner& runner) {
    bool started = false;
    const auto connection =
        QObject::connect(&runner, &framework::JobRunner::Started, [&started] { started = true; });
    ASSERT_TRUE(runner.Start([] { return 0; }));
    RunUntil([&] { return started; });
    QObject::disconnect(connection);
  }

  QTemporaryDir program_, settings_;
  framework::RecordingDesktop* desktop_ = nullptr;
  QStringList warnings_;
};

TEST_F(ToolWindowTest, TextsComeFromTheLanguageFileWhenFirstShown) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  bool started = false;
  window->SetStartUp([&] { started = true; });
  EXPECT_EQ(ActionTexts(*window), QStringList({"", "", "", ""}));
  window->show();
  EXPECT_EQ(ActionTexts(*window),
            QStringList({"Return to Welcome Screen", "Quitter", "Help", "About"}));
  RunUntil([&] { return started; });
}

TEST_F(ToolWindowTest, LogLinesTakeTheColoursOfTheBackground) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  QPalette light = window->LogView()->palette();
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::Text, Qt::black);
  window->LogView()->setPalette(light);
  window->AddToLog(QStringLiteral("[10:00:00] Image build failed"), LogKind::Error);
  EXPECT_TRUE(window->LogView()->toHtml().contains(QStringLiteral("#ff0000")));

  QPalette dark = light;
  dark.setColor(QPalette::Base, QColor(0x1F, 0x21, 0x24));
  window->LogView()->setPalette(dark);
  window->AddToLog(QStringLiteral("[10:00:01] Done"), LogKind::Success);
  EXPECT_TRUE(window->LogView()->toHtml().contains(QStringLiteral("#37dd82")));
  EXPECT_EQ(window->Log().Lines().size(), 2u);
}

TEST_F(ToolWindowTest, HelpOpensTheGuideOrSaysItIsMissing) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  window->ShowHelp();
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_EQ(warnings_[0], QStringLiteral("The user guide could not be found.\nThe program must be "
                                         "reinstalled in order to access the help."));
  Write(program_.filePath(QStringLiteral("help/index.html")), "<html></html>");
  window->ShowHelp();
  EXPECT_EQ(warnings_.size(), 1);
  ASSERT_FALSE(desktop_->Calls().isEmpty());
  EXPECT_TRUE(desktop_->Calls().last().endsWith(QStringLiteral("/help/index.html")));
  // The guide is there, but nothing here opens it: that is said, with where the guide is.
  desktop_->SetOpensFiles(false);
  window->ShowHelp();
  ASSERT_EQ(warnings_.size(), 2);
  EXPECT_EQ(warnings_[1],
            QStringLiteral("No program on this system opens HTML files, so the user "
                           "guide cannot be shown. It is here:\n") +
                QFileInfo(program_.filePath(QStringLiteral("help/index.html"))).absoluteFilePath());
}

// A warning and an error come in boxes of their own kinds, with the suite's caption.
TEST_F(ToolWindowTest, WarningsAndErrorsShowTheirBoxes) {
  auto context = MakeContext();
  ToolWindow window(*context, QStringLiteral("DataCD"));
  window.show();
  for (const auto icon : {QMessageBox::Warning, QMessageBox::Critical}) {
    QMetaObject::invokeMethod(
        &window,
        [&window, icon] {
          if (icon == QMessageBox::Warning) {
            window.Warn(QStringLiteral("Careful"));
          } else {
            window.ShowError(QStringLiteral("Broken"));
          }
        },
        Qt::QueuedConnection);
    // Runs inside the box's own event loop.
    std::optional<QMessageBox::Icon> shown;
    QString caption;
    QMetaObject::invokeMethod(
        &window,
        [&] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->icon();
            caption = box->windowTitle();
            box->accept();
          }
        },
        Qt::QueuedConnection);
    RunUntil([&] { return shown.has_value(); });
    EXPECT_EQ(*shown, icon);
    EXPECT_EQ(caption, QStringLiteral("Quillmere"));
  }
}

// Without a running launcher or its program, the tool warns and closes all the same.
TEST_F(ToolWindowTest, ReturnToWelcomeWithoutLauncherWarnsAndCloses) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  window->show();
  window->ReturnToWelcome();
  EXPECT_EQ(warnings_, QStringList({"Unable to launch the Welcome Screen."}));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ToolWindowTest, PlaceAndSizeOutliveTheWindow) {
  auto context = MakeContext();
  {
    auto window = MakeWindow(*context);
    window->setGeometry(40, 50, 640, 480);
    window->show();
    window->close();
  }
  auto again = MakeWindow(*context);
  EXPECT_EQ(again->geometry().size(), QSize(640, 480));
  EXPECT_EQ(context->SharedSettings().Integer(QStringLiteral("datacd"), QStringLiteral("width"), 0),
            640);
}

TEST_F(ToolWindowTest, AWindowWithoutStoredStateOpensAtItsFirstSize) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  window->show();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window->size(), FirstSizeOn(ToolWindow::kFirstSize, screen));
  EXPECT_GT(window->width(), window->sizeHint().width());
}

TEST(FirstSizeOn, FitsTheScreenWithRoomForTheFrame) {
  const struct {
    QRect screen;
    QSize expected;
  } cases[] = {
      {QRect(0, 0, 1920, 1080), QSize(880, 680)},
      {QRect(0, 0, 800, 600), QSize(720, 540)},
      {QRect(0, 28, 960, 512), QSize(864, 460)},  // a panel above, a large scale
      {QRect(), QSize(880, 680)},                 // no screen known
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstSizeOn(ToolWindow::kFirstSize, c.screen), c.expected) << c.screen.width();
  }
}

// A window and its frame fit the usable area: cut to it, moved onto it, never below the minimum.
TEST(FitInto, KeepsTheWholeFrameOnTheUsableArea) {
  const QMargins frame(4, 24, 4, 4);
  const QRect usable(0, 28, 800, 472);  // a panel above, 1600x1000 at 200 %
  const struct {
    QRect window;
    QSize minimum;
    QRect expected;
  } cases[] = {
      {QRect(100, 100, 400, 300), QSize(), QRect(100, 100, 400, 300)},     // fits: unchanged
      {QRect(40, 30, 880, 680), QSize(), QRect(4, 52, 792, 444)},          // stored at 100 %
      {QRect(700, 400, 300, 200), QSize(), QRect(496, 296, 300, 200)},     // off the corner
      {QRect(-50, 0, 300, 200), QSize(), QRect(4, 52, 300, 200)},          // above and left
      {QRect(0, 0, 1200, 1120), QSize(600, 500), QRect(4, 52, 792, 500)},  // minimum too tall
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitInto(c.window, frame, c.minimum, usable), c.expected) << c.window.x();
  }
}

// Closing while a job runs cancels the job; the window goes once the engine is done.
TEST_F(ToolWindowTest, CloseDuringAJobCancelsAndClosesAfterTheEnd) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  int aborts = 0;
  framework::JobRunner runner(context->Session(), [&] { ++aborts; });
  window->SetJobRunner(&runner);
  window->show();
  StartJob(runner);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(aborts, 1);
  QMetaObject::invokeMethod(
      &runner, [&] { runner.OnJobDone(); }, Qt::QueuedConnection);
  RunUntil([&] { return !window->isVisible(); });
  EXPECT_FALSE(runner.Busy());
}

// The tool's questions: No to the cancel keeps the job and the window; the save question comes
// only once no job runs, and a No to it keeps the window.
TEST_F(ToolWindowTest, CloseAsksTheToolsQuestions) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  int aborts = 0;
  framework::JobRunner runner(context->Session(), [&] { ++aborts; });
  window->SetJobRunner(&runner);
  bool cancelAnswer = false, saveAnswer = false;
  int cancelAsked = 0, saveAsked = 0;
  window->SetCancelQuestion([&] { return ++cancelAsked, cancelAnswer; });
  window->SetCloseQuestion([&] { return ++saveAsked, saveAnswer; });
  window->show();
  StartJob(runner);

  EXPECT_FALSE(window->close());
  EXPECT_EQ(cancelAsked, 1);
  EXPECT_EQ(aborts, 0);
  EXPECT_TRUE(runner.Busy());

  cancelAnswer = true;
  EXPECT_FALSE(window->close());
  EXPECT_EQ(aborts, 1);
  EXPECT_FALSE(window->close());  // waiting for the end: not asked again
  EXPECT_EQ(cancelAsked, 2);
  EXPECT_EQ(saveAsked, 0);
  QMetaObject::invokeMethod(
      &runner, [&] { runner.OnJobDone(); }, Qt::QueuedConnection);
  RunUntil([&] { return saveAsked == 1; });
  EXPECT_TRUE(window->isVisible());
  saveAnswer = true;
  EXPECT_TRUE(window->close());
}

// The stop question is answered while the job runs: a Yes after the job has ended stops
// nothing, and the next job is asked afresh.
TEST_F(ToolWindowTest, AJobThatEndsDuringTheStopQuestionMakesItsAnswerVoid) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  framework::JobRunner runner(context->Session(), [] {});
  window->SetJobRunner(&runner);
  window->show();
  EXPECT_FALSE(window->AskToStopJob(QStringLiteral("Stop?")));  // no job: nothing to ask

  bool endsWhileAsked = true;
  window->SetStopQuestion([&](const QString&) {
    if (endsWhileAsked) {
      runner.OnJobDone();
      RunUntil([&] { return !runner.Busy(); });
    }
    return true;
  });
  StartJob(runner);
  EXPECT_FALSE(window->AskToStopJob(QStringLiteral("Stop?")));

  endsWhileAsked = false;
  StartJob(runner);
  EXPECT_TRUE(window->AskToStopJob(QStringLiteral("Stop?")));
  runner.OnJobDone();
}

// The message box itself goes when the job ends before anyone answers it.
TEST_F(ToolWindowTest, TheStopQuestionClosesWhenTheJobEnds) {
  auto context = MakeContext();
  auto window = MakeWindow(*context);
  framework::JobRunner runner(context->Session(), [] {});
  window->SetJobRunner(&runner);
  window->show();
  StartJob(runner);

  // The second call runs in the question's own event loop, while the box is up.
  std::optional<bool> answer;
  QString shown;
  QMetaObject::invokeMethod(
      window.get(), [&] { answer = window->AskToStopJob(QStringLiteral("Stop?")); },
      Qt::QueuedConnection);
  QMetaObject::invokeMethod(
      &runner,
      [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          shown = box->text();
        }
        runner.OnJobDone();
      },
      Qt::QueuedConnection);
  RunUntil([&] { return answer.has_value(); });
  EXPECT_EQ(shown, QStringLiteral("Stop?"));
  EXPECT_FALSE(*answer);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(runner.Busy());
}

// One file dragged from a file manager names itself in the field; several files, or a
// folder, are not taken.
TEST(TakeDroppedFile, AFileDroppedOnAFieldGivesItsPath) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("boot.img"));
  Write(file, "boot");
  QLineEdit field;
  TakeDroppedFile(&field);
  const auto drop = [&field](const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint where = field.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QDropEvent dropped(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &dropped);
    return enter.isAccepted();
  };
  EXPECT_FALSE(drop({QUrl::fromLocalFile(folder.path())}));
  EXPECT_FALSE(drop({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
  EXPECT_TRUE(field.text().isEmpty());
  EXPECT_TRUE(drop({QUrl::fromLocalFile(file)}));
  EXPECT_EQ(field.text(), file);
}

// Each control shown together gets a letter of its own; a text that marks its own letter
// keeps it, and only one page of a tab widget is shown at a time.
TEST(AssignMnemonics, EachControlShownTogetherGetsItsOwnLetter) {
  QWidget dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* pages = new QTabWidget;
  layout->addWidget(pages);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  layout->addWidget(ok);
  layout->addWidget(cancel);
  std::vector<QWidget*> pageList;
  QLabel* labels[2];
  QCheckBox* boxes[2];
  for (int i = 0; i < 2; ++i) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* field = new QLineEdit;
    labels[i] = new QLabel(QStringLiteral("Options file:"));
    labels[i]->setBuddy(field);
    form->addRow(labels[i], field);
    boxes[i] = new QCheckBox(i == 0 ? QStringLiteral("Options &too") : QStringLiteral("Options"));
    form->addRow(boxes[i]);
    pages->addTab(page, QStringLiteral("Page"));
    pageList.push_back(page);
  }
  auto* unnamed = new QLabel(QStringLiteral("No field"));
  layout->addWidget(unnamed);
  AssignMnemonics(&dialog, pageList);
  EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
  EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
  // The first page's box marks "t" itself; the label takes the first letter left, "p".
  EXPECT_EQ(labels[0]->text(), QStringLiteral("O&ptions file:"));
  EXPECT_EQ(boxes[0]->text(), QStringLiteral("Options &too"));
  // The second page may use "t" again.
  EXPECT_EQ(labels[1]->text(), QStringLiteral("O&ptions file:"));
  EXPECT_EQ(boxes[1]->text(), QStringLiteral("Op&tions"));
  EXPECT_EQ(unnamed->text(), QStringLiteral("No field"));
}

TEST(SharedButtonPlace, OneOfTwoButtonsInOneCentredPlace) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* advance = new QPushButton(QStringLiteral("Advance"));
  layout->addWidget(SharedButtonPlace(cancel, advance));
  advance->hide();
  page.resize(600, 100);
  page.show();
  const auto centre = [&page](QWidget* button) {
    for (QWidget* w = button; w; w = w->parentWidget()) {
      if (w->layout()) w->layout()->activate();
    }
    return button->mapTo(&page, button->rect().center()).x();
  };
  EXPECT_NEAR(centre(cancel), 300, 2);
  cancel->hide();
  advance->show();
  EXPECT_NEAR(centre(advance), 300, 2);
}

}  // namespace
}  // namespace window
