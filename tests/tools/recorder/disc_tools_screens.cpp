// Pictures of the disc tools' windows, for looking at them as a user would: Probera, Blankora,
// Checkora, Replicor, Imprina and Snapora with no drive, with no disc, during a job and after
// a failure, over simulated drives. Run by tests/tools/framework/screenshots.sh under a virtual
// display, in both themes and at 200 %.
//
//   disc_tools_screens OUTPUT_FOLDER THEME
//
// THEME is Light, Dark or empty for the plain look.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "blankora_window.h"
#include "checkora_window.h"
#include "disc_images.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "imprina_options.h"
#include "imprina_window.h"
#include "options_dialog.h"
#include "probera_window.h"
#include "recorder/drive_panel.h"
#include "recorder/drive_scan.h"
#include "recorder/progress_page.h"
#include "replicor_window.h"
#include "screen_shots.h"
#include "snapora_options.h"
#include "snapora_window.h"
#include "tools_test_support.h"
#include "window/tool_window.h"

namespace {

// Folder for the pictures, the first program argument. main sets it before any window opens, since
// Save reads it from deep inside timers and signal handlers.
QString out;

void Save(QWidget& widget, const QString& name) { toolstest::SaveShot(widget, out, name); }

// Grabs each modal form that comes up while `run` runs, as NAME-1, NAME-2, ...
void GrabForms(const QString& name, const std::function<void()>& run) {
  // `run` is expected to block in a modal form's own event loop, and a timer still fires inside
  // that loop. A picture taken after `run` returned would come too late, because the form is
  // closed by then.
  QTimer poll;
  QWidget* last = nullptr;
  int count = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // The timer finds the same form on tick after tick, so it is compared with the last one
    // grabbed and saved once. A form must stay up for a tick of 30 ms to be seen, which is why the
    // simulated jobs have to be slow or long.
    if (modal && modal != last && modal->isVisible()) {
      last = modal;
      Save(*modal, name + QStringLiteral("-%1").arg(++count));
    }
  });
  poll.start(30);
  run();
}

// Shows a result as a message box would, and keeps its picture.
void SaveReport(const QString& name, const QString& text, bool error, QWidget* parent) {
  // The box is shown without exec(), so nothing waits for a click, and it closes when it goes out
  // of scope.
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information,
                  QStringLiteral("Quillmere"), text, QMessageBox::Ok, parent);
  box.show();
  Save(box, name);
}

// Builds a disc whose files differ in folder, size and content. With the default size, file 9 is
// folder2/file9.txt (9 % 7 = 2) and holds 40009 times the letter j. `faults` becomes the body of
// the drive's fault section; an empty string leaves that section without entries.
void MakeIso(const QString& drive, int files, const QString& faults, int bytes = 40000) {
  QTemporaryDir source;
  for (int i = 0; i < files; ++i) {
    toolstest::WriteFile(source.filePath(QStringLiteral("folder%1/file%2.txt").arg(i % 7).arg(i)),
                         QByteArray(bytes + i, static_cast<char>('a' + i % 26)));
  }
  // execute() waits for the program to end, so the image is written before drive.ini names it and
  // before the temporary source folder is deleted.
  QProcess::execute(QStringLiteral("genisoimage"),
                    {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-V"),
                     QStringLiteral("HOLIDAY_2026"), QStringLiteral("-o"),
                     drive + QStringLiteral("/disc.iso"), source.path()});
  toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                       (QStringLiteral("[disc]\ntype = dvd-rom\nimage = disc.iso\n[faults]\n") +
                        faults + QLatin1Char('\n'))
                           .toUtf8());
}

// Opens a tool's window and waits for its start to finish. Window needs a constructor taking the
// context alone, both sinks and a StartedUp signal; ImprinaWindow takes a second argument, so main
// builds it by hand.
template <typename Window>
std::unique_ptr<Window> Start(framework::ToolContext& context) {
  auto window = std::make_unique<Window>(context);
  // Both sinks are in place before show(), so what the start reports reaches them. Ordinary
  // reports are dropped here; a caller that wants the text sets its own sink afterwards.
  window->SetReportSink([](const QString&, bool) {});
  window->SetFailureSink([](const recorder::StartupFailureView& view) {
    recorder::StartupFailureForm form(view, QStringLiteral("Close"));
    form.show();
    Save(form, QStringLiteral("start-failed"));
  });
  bool started = false;
  // Connected before show(), so a start that finishes at once is not missed and the wait below can
  // end.
  QObject::connect(window.get(), &Window::StartedUp, [&] { started = true; });
  window->show();
  toolstest::RunUntil([&] { return started; });
  return window;
}

// Snapora backs up with `path`; the window is grabbed once the job has shown its first
// progress, and after its end.
void Copy(snapora::SnaporaWindow& window, const QString& path, const QString& during,
          const QString& after) {
  window.ImagePath().setText(path);
  bool ended = false;
  bool grabbed = false;
  QObject::connect(&window.Progress(), &recorder::ProgressPage::FirstProgress, &window, [&] {
    if (grabbed) return;
    grabbed = true;
    // Refresh brings the job's stored figures onto the page, so the picture shows them and not the
    // state before the first progress.
    window.Progress().Refresh();
    Save(window, during);
  });
  QObject::connect(&window, &snapora::SnaporaWindow::CopyEnded, [&] { ended = true; });
  window.Backup();
  toolstest::RunUntil([&] { return ended; });
  Save(window, after);
  // Comes after the last picture, while the result is still on show.
  window.Advance();
}

// A disc large enough to be seen while it is read, an empty drive and a disc that fails.
void SnaporaShots(framework::ToolContext& context, const QString& folder) {
  toolstest::SimulatedDrives drives;
  const QString good = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  // Forty files of about 6 MB make roughly 240 MB, so the read lasts long enough for a picture of
  // its progress.
  MakeIso(good, 40, {}, 6000000);
  drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  const QString bad = drives.Add(QStringLiteral("c"), QStringLiteral("dvd-rom"));
  // Each of the 60 files fills 20 sectors of 2048 bytes (40000 / 2048 is 19.5), about 1200 in all,
  // so sector 1000 lies inside the file data and the copy is well under way when it fails.
  MakeIso(bad, 60, QStringLiteral("unreadable = 1000"));

  // Without retries the bad sector fails the copy at once.
  context.SharedSettings().SetBoolean(QString::fromLatin1(framework::kSharedSection),
                                      QStringLiteral("Retry"), false);
  auto window = Start<snapora::SnaporaWindow>(context);
  window->resize(760, 520);
  Save(*window, QStringLiteral("snapora-disc"));
  // Drives count from one in the order they were added: 1 is the good disc, 2 the empty drive, 3
  // the failing disc. The disc is refreshed after each choice and before the picture or the copy.
  window->Drives().ChooseDrive(2);
  window->RefreshDisc();
  Save(*window, QStringLiteral("snapora-no-disc"));
  window->Drives().ChooseDrive(1);
  window->RefreshDisc();
  Copy(*window, folder + QStringLiteral("/holiday.iso"), QStringLiteral("snapora-copying"),
       QStringLiteral("snapora-done"));
  window->Drives().ChooseDrive(3);
  window->RefreshDisc();
  Copy(*window, folder + QStringLiteral("/bad.iso"), QStringLiteral("snapora-copying-bad"),
       QStringLiteral("snapora-failed"));
  snapora::OptionsDialog options(window->Options(), context.SharedSettings(), window.get());
  options.show();
  Save(options, QStringLiteral("snapora-options"));
}

}  // namespace

// Takes the pictures tool by tool, each in a block of its own so that its window is gone before
// the next opens. Returns 2 when the arguments are not usable and 0 at the end, also when the jobs
// pictured have failed, as several are meant to.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto run = toolstest::ScreenArguments();
  if (!run) return 2;
  out = run->out;
  QTemporaryDir dir;
  ::setenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  const QString ini = dir.filePath(QStringLiteral("appdata/quillmere.ini"));
  // The theme is written to the settings file before the context is made from that same file.
  toolstest::WriteThemeSettings(ini, run->theme);
  // One context, made under the name probera, serves every window here, so a shared setting
  // changed for one tool also holds for those opened later. The RecordingDesktop notes desktop
  // calls in a list.
  const auto themed = toolstest::ThemedContext(QStringLiteral("probera"), ini,
                                               std::make_unique<framework::RecordingDesktop>());
  framework::ToolContext& context = *themed;

  {  // No drive: the failure form, as a tool's start shows it.
    // No drive is added, so the start has nothing to find. The window is declared after the drives
    // and is therefore destroyed before them.
    toolstest::SimulatedDrives none;
    auto snapora = Start<snapora::SnaporaWindow>(context);
  }
  {  // No drive: the failure form.
    recorder::StartupFailureForm form(
        recorder::DescribeStartupFailure(QString::fromLatin1(recorder::kNoDriveFailure), false),
        QStringLiteral("Close"));
    form.show();
    Save(form, QStringLiteral("no-drive"));
  }

  // These drives live until main ends, and later blocks add to them. Probera, Blankora and
  // Checkora open with a to c present, Replicor with a to d, Imprina with a to h; the numbers
  // given to ChooseDrive rely on this order.
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  const QString disc = drives.Add(QStringLiteral("b"), QStringLiteral("dvd-rom"));
  // 400 files of 20 sectors each give about 8000 sectors, so the unreadable one at 300 is met
  // early in a full read.
  MakeIso(disc, 400, QStringLiteral("unreadable = 300"));
  // A CD-RW whose erase takes a while and then fails.
  const QString rw = drives.Add(QStringLiteral("c"), QStringLiteral("cd-rw"));
  // An erase of 1500 ms spans some fifty ticks of the timer in GrabForms, so its form is caught
  // before the failure closes it.
  toolstest::WriteFile(rw + QStringLiteral("/drive.ini"),
                       "[disc]\ntype = cd-rw\n[faults]\nblank_error = true\n"
                       "[speed]\noperation_ms = 1500\n");

  {
    auto probera = Start<probera::ProberaWindow>(context);
    Save(*probera, QStringLiteral("probera-no-disc"));
    probera->Drives().ChooseDrive(2);
    GrabForms(QStringLiteral("probera-reading"), [&] { probera->Refresh(); });
    for (int tab = 0; tab < 3; ++tab) {
      probera->Tabs().setCurrentIndex(tab);
      Save(*probera, QStringLiteral("probera-disc-%1").arg(tab));
    }
  }
  {
    auto blankora = Start<blankora::BlankoraWindow>(context);
    Save(*blankora, QStringLiteral("blankora-no-disc"));
    blankora->Drives().ChooseDrive(3);
    blankora->Refresh();
    QString error;
    // Replaces the silent sink that Start installed, so the failure's text is kept and can be
    // drawn by SaveReport once the erase is over.
    blankora->SetReportSink([&](const QString& text, bool) { error = text; });
    GrabForms(QStringLiteral("blankora-erasing"), [&] { blankora->Erase(); });
    SaveReport(QStringLiteral("blankora-failed"), error, true, blankora.get());
  }
  {
    auto checkora = Start<checkora::CheckoraWindow>(context);
    Save(*checkora, QStringLiteral("checkora-start"));
    checkora->Drives().ChooseDrive(2);
    QString result;
    checkora->SetReportSink([&](const QString& text, bool) { result = text; });
    GrabForms(QStringLiteral("checkora-verifying"), [&] { checkora->Verify(); });
    Save(*checkora, QStringLiteral("checkora-failed"));
    SaveReport(QStringLiteral("checkora-result"), result, true, checkora.get());
  }
  {
    // The copy: no disc in the source, then the disc copied slowly onto a blank DVD+R in
    // drive E, whose tray is given up in the second copy's prompt.
    const QString target = drives.Add(QStringLiteral("d"), QStringLiteral("dvd+r"));
    toolstest::WriteFile(target + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = dvd+r\n[speed]\nwrite_delay_ms = 40\n");
    auto replicor = Start<replicor::ReplicorWindow>(context);
    Save(*replicor, QStringLiteral("replicor-no-disc"));
    replicor->Drives().ChooseDrive(2);
    replicor->RefreshPanel();
    replicor->TargetList().setCurrentIndex(3);
    Save(*replicor, QStringLiteral("replicor-disc"));
    replicor::OptionsDialog options(replicor->CurrentSettings(), context.SharedSettings(),
                                    QDir::tempPath(), replicor.get());
    options.show();
    for (int page = 0; page < 2; ++page) {
      options.Pages()->setCurrentIndex(page);
      // A page change leaves the new layout pending until the event loop runs. Activating it and
      // resizing at once gives each page its proper size in the picture.
      options.layout()->activate();
      options.adjustSize();
      Save(options, QStringLiteral("replicor-options-%1").arg(page));
    }
    options.hide();
    replicor->CurrentSettings().direct = false;
    // The second copy is what brings up the prompt that the sink below turns down.
    replicor->CurrentSettings().copies = 2;
    replicor->CurrentSettings().read.blank = true;
    bool ended = false;
    QObject::connect(replicor.get(), &replicor::ReplicorWindow::CopyEnded, [&] { ended = true; });
    QTimer during;
    int shots = 0;
    QObject::connect(&during, &QTimer::timeout, [&] {
      // Ticks between two stages, when the runner is idle, are skipped without using up a number,
      // so the pictures stay numbered from 1 without gaps, three at most.
      if (replicor->ShowingProgress() && replicor->Runner().Busy() && shots < 3) {
        Save(*replicor, QStringLiteral("replicor-copying-%1").arg(++shots));
      }
    });
    during.start(700);
    replicor->SetPromptSink([&](recorder::InsertDiscPrompt& prompt) {
      prompt.show();
      Save(prompt, QStringLiteral("replicor-prompt"));
      // Answers no without running the form, so nothing waits for a user; the run ends there, and
      // the last picture shows that end.
      return false;
    });
    replicor->Copy();
    toolstest::RunUntil([&] { return ended; });
    during.stop();
    Save(*replicor, QStringLiteral("replicor-failed"));
  }
  {  // Imprina: no disc, an image chosen, during a burn and after a failed one.
    // Drives e to h appear in Imprina's list as H: to K: and are chosen below by letter: no disc,
    // a slow blank for the good burn, a plain blank for the failing one, a slow blank for the
    // cancelled one.
    const QString empty = drives.Add(QStringLiteral("e"), QStringLiteral("none"));
    const QString cd = drives.Add(QStringLiteral("f"), QStringLiteral("cd-r"));
    toolstest::WriteFile(cd + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = cd-r\n[speed]\nwrite_delay_ms = 40\n");
    drives.Add(QStringLiteral("g"), QStringLiteral("cd-r"));
    const QString slow = drives.Add(QStringLiteral("h"), QStringLiteral("cd-r"));
    toolstest::WriteFile(slow + QStringLiteral("/drive.ini"),
                         "[disc]\ntype = cd-r\n[speed]\nwrite_delay_ms = 40\n");
    const auto image = discimages::BinCueImage(dir.path());
    const QString garbage = dir.filePath(QStringLiteral("noise.nrg"));
    // 5000 times one letter under an image's file extension: there is no image in it, so burning
    // it fails.
    toolstest::WriteFile(garbage, QByteArray(5000, 'n'));
    imprina::ImprinaWindow window(context, {});
    window.SetReportSink([](const QString&, bool) {});
    bool started = false;
    QObject::connect(&window, &imprina::ImprinaWindow::StartedUp, [&] { started = true; });
    window.show();
    toolstest::RunUntil([&] { return started; });
    // findText counts from zero and ChooseDrive from one, hence the + 1; a drive at index 4 is
    // chosen as 5.
    window.Drives().ChooseDrive(
        window.Drives().DriveList().findText(QStringLiteral("H:"), Qt::MatchStartsWith) + 1);
    window.RefreshDrive();
    Save(window, QStringLiteral("imprina-no-disc"));
    window.Drives().ChooseDrive(
        window.Drives().DriveList().findText(QStringLiteral("I:"), Qt::MatchStartsWith) + 1);
    window.RefreshDrive();
    window.SetImageFile(image.path);
    Save(window, QStringLiteral("imprina-image"));
    bool ended = false;
    // This one connection serves all three burns, so `ended` has to be set back to false before
    // each further one.
    QObject::connect(&window, &imprina::ImprinaWindow::RunEnded, [&] { ended = true; });
    QTimer during;
    bool saved = false;
    QObject::connect(&during, &QTimer::timeout, [&] {
      // Waits for the bar to reach 30 so that the picture shows a burn clearly under way. The
      // timer keeps running through the later burns, and `saved` stops them from overwriting this
      // picture.
      if (!saved && window.Progress().DiscBar().value() >= 30) {
        saved = true;
        Save(window, QStringLiteral("imprina-burning"));
      }
    });
    during.start(50);
    window.Burn();
    toolstest::RunUntil([&] { return ended; });
    Save(window, QStringLiteral("imprina-burned"));
    window.Progress().AdvanceButton().click();
    // A blank disc in another recorder: the first one's tray is open after the burn.
    window.Drives().ChooseDrive(
        window.Drives().DriveList().findText(QStringLiteral("J:"), Qt::MatchStartsWith) + 1);
    window.RefreshDrive();
    window.SetImageFile(garbage);
    // Without this the flag left by the burn before would end the wait at once, and the picture
    // would be taken too early.
    ended = false;
    window.Burn();
    toolstest::RunUntil([&] { return ended; });
    Save(window, QStringLiteral("imprina-failed"));
    window.Progress().AdvanceButton().click();
    // A slow burn cancelled as it writes, and its result page with the File menu open.
    window.Drives().ChooseDrive(
        window.Drives().DriveList().findText(QStringLiteral("K:"), Qt::MatchStartsWith) + 1);
    window.RefreshDrive();
    window.SetImageFile(image.path);
    // Agrees to the stop in place of the user, so that no question holds up the cancel.
    window.SetStopQuestion([](const QString&) { return true; });
    // The queued connection lets the page finish handling its first progress before the job is
    // cancelled from the event loop, instead of cancelling in the middle of that update.
    const auto cancel = QObject::connect(
        &window.Progress(), &recorder::ProgressPage::FirstProgress, &window,
        [&] { window.CancelJob(); }, Qt::QueuedConnection);
    ended = false;
    window.Burn();
    toolstest::RunUntil([&] { return ended; });
    QObject::disconnect(cancel);
    Save(window, QStringLiteral("imprina-cancelled"));
    QMenu* file = window.menuBar()->actions().front()->menu();
    // popup() returns at once, where exec() would wait for a choice. The point is the lower left
    // corner of the menu bar, where the File menu opens for a user. The menu is a window of its
    // own, so it is saved by itself.
    file->popup(window.mapToGlobal(QPoint(0, window.menuBar()->height())));
    Save(*file, QStringLiteral("imprina-cancelled-file-menu"));
    file->hide();
    window.Progress().AdvanceButton().click();
    imprina::OptionsDialog options(window.CurrentSettings(), context.SharedSettings(), &window);
    options.show();
    Save(options, QStringLiteral("imprina-options"));
    (void)empty;
  }
  // Coming last, this keeps the shared Retry setting that it turns off away from the tools
  // pictured above. It adds drives of its own, and their numbers start again at one.
  SnaporaShots(context, dir.path());
  return 0;
}
