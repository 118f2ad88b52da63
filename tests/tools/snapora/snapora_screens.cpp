// Pictures of the copy-to-image window, for looking at them as a user would: with no drive,
// with no disc, with a disc, during a copy, after a failed and after a good copy, and its
// options, over simulated drives. Run by tests/tools/recorder/screenshots.sh under a virtual
// display, in both themes and at 200 %.
//
//   snapora_screens OUTPUT_FOLDER THEME
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "recorder/drive_panel.h"
#include "recorder/drive_scan.h"
#include "recorder/progress_page.h"
#include "snapora_options.h"
#include "snapora_window.h"
#include "tools_test_support.h"
#include "window/tool_window.h"

namespace {

// Set once in main before the first picture is taken; Save reads it for each file name.
QString out;

// The widget renders itself into the picture, so what overlaps it on the display does not matter.
// The name comes without its extension, and ".png" also picks the format.
void Save(QWidget& widget, const QString& name) {
  widget.grab().save(QDir(out).filePath(name + QStringLiteral(".png")));
}

// Contents follow from the file's number, so each run builds the same files. With `bytes` 200000,
// file 7 becomes folder2/file7.dat with 200007 times the letter 'h'.
void MakeIso(const QString& drive, int files, int bytes, const QString& faults) {
  QTemporaryDir source;
  for (int i = 0; i < files; ++i) {
    toolstest::WriteFile(source.filePath(QStringLiteral("folder%1/file%2.dat").arg(i % 5).arg(i)),
                         QByteArray(bytes + i, static_cast<char>('a' + i % 26)));
  }
  // The call blocks until genisoimage has ended, which it must: `source` and its files are deleted
  // when this function returns.
  QProcess::execute(QStringLiteral("genisoimage"),
                    {QStringLiteral("-quiet"), QStringLiteral("-J"), QStringLiteral("-V"),
                     QStringLiteral("HOLIDAY_2026"), QStringLiteral("-o"),
                     drive + QStringLiteral("/disc.iso"), source.path()});
  // The image is named relative to the drive's folder. With empty `faults` the section header
  // stays and nothing stands under it.
  toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                       (QStringLiteral("[disc]\ntype = dvd-rom\nimage = disc.iso\n[faults]\n") +
                        faults + QLatin1Char('\n'))
                           .toUtf8());
}

std::unique_ptr<snapora::SnaporaWindow> Start(framework::ToolContext& context) {
  auto window = std::make_unique<snapora::SnaporaWindow>(context);
  window->SetReportSink([](const QString&, bool) {});
  // The form is shown without being run as a modal dialog, so the program carries on after the
  // picture without a click.
  window->SetFailureSink([](const recorder::StartupFailureView& view) {
    recorder::StartupFailureForm form(view, QStringLiteral("Close"));
    form.show();
    Save(form, QStringLiteral("snapora-no-drive"));
  });
  bool started = false;
  // Connected before show(), so the signal cannot be missed however early it comes.
  QObject::connect(window.get(), &snapora::SnaporaWindow::StartedUp, [&] { started = true; });
  window->resize(760, 520);
  window->show();
  toolstest::RunUntil([&] { return started; });
  return window;
}

// Backup with `path`; the window is grabbed once the job has shown its first progress, then
// after its end.
void Copy(snapora::SnaporaWindow& window, const QString& path, const QString& during,
          const QString& after) {
  window.ImagePath().setText(path);
  bool ended = false;
  bool grabbed = false;
  QObject::connect(&window.Progress(), &recorder::ProgressPage::FirstProgress, &window, [&] {
    // A later signal during the same copy must not replace the picture of the first progress.
    if (grabbed) return;
    grabbed = true;
    window.Progress().Refresh();
    Save(window, during);
  });
  QObject::connect(&window, &snapora::SnaporaWindow::CopyEnded, [&] { ended = true; });
  window.Backup();
  // The outcome is not looked at: a failed copy ends the wait just as a good one does.
  toolstest::RunUntil([&] { return ended; });
  Save(window, after);
  window.Advance();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  // The folder is required. The theme may be left out, and value(2) then gives an empty string.
  if (arguments.size() < 2) return 2;
  out = arguments.at(1);
  const QString theme = arguments.value(2);
  QDir().mkpath(out);
  QTemporaryDir dir;
  ::setenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  toolstest::WriteFile(
      dir.filePath(QStringLiteral("appdata/quillmere.ini")),
      (QStringLiteral("[Quillmere]\nTheme=") + theme + QStringLiteral("\nRetry=0\n")).toUtf8());
  framework::ToolContext context(QStringLiteral("snapora"),
                                 std::make_unique<framework::RecordingDesktop>(),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"),
                                 dir.filePath(QStringLiteral("appdata/quillmere.ini")));
  // Applied before the first window is built, so that picture has the theme too.
  window::ApplyTheme(context);

  {
    // No drive is added here, so starting up reaches the failure sink, which saves
    // "snapora-no-drive". The window goes first at the closing brace, then the empty set, before
    // the next set of drives is made.
    toolstest::SimulatedDrives none;
    auto window = Start(context);
  }
  toolstest::SimulatedDrives drives;
  const QString good = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  // Forty files of about 6 MB make some 240 MB to read, which gives the copy time to show progress
  // before it ends.
  MakeIso(good, 40, 6000000, {});
  drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  const QString bad = drives.Add(QStringLiteral("c"), QStringLiteral("dvd-rom"));
  MakeIso(bad, 60, 200000, QStringLiteral("unreadable = 3000"));

  auto window = Start(context);
  Save(*window, QStringLiteral("snapora-disc"));
  // Drives count from one in the order they were added: 1 holds the good disc, 2 is empty, 3 has
  // the unreadable one. RefreshDisc follows each choice, before the picture or the copy.
  window->Drives().ChooseDrive(2);
  window->RefreshDisc();
  Save(*window, QStringLiteral("snapora-no-disc"));

  window->Drives().ChooseDrive(1);
  window->RefreshDisc();
  Copy(*window, dir.filePath(QStringLiteral("holiday.iso")), QStringLiteral("snapora-copying"),
       QStringLiteral("snapora-done"));
  window->Drives().ChooseDrive(3);
  window->RefreshDisc();
  Copy(*window, dir.filePath(QStringLiteral("bad.iso")), QStringLiteral("snapora-copying-bad"),
       QStringLiteral("snapora-failed"));

  snapora::OptionsDialog options(window->Options(), context.SharedSettings(), window.get());
  options.show();
  Save(options, QStringLiteral("snapora-options"));
  return 0;
}
