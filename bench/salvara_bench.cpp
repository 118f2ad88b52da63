// The recovery tool's window taking three selected files out of a folder of 10,000 on a
// simulated drive: from Extract to the end of the last row. The rows follow each other on the
// engine's job end, so the run should take well under 5 s. Prints milliseconds; no test.
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

#include "discbrowser/browser_view.h"
#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "salvara_window.h"

namespace {

constexpr int kFiles = 10'000;
constexpr long long kGoalMs = 5000;

// Writes the numbered files into source, packs them into disc.iso with xorriso and describes the
// drive in drive.ini, which names the image relative to its own folder. Returns false at the first
// step that fails.
bool MakeDisc(const QString& drive, const QString& source) {
  QDir().mkpath(drive);
  QDir().mkpath(source);
  for (int i = 0; i < kFiles; ++i) {
    // Padding to five digits keeps name order equal to number order: 17 gives file00017.txt, 9999
    // gives file09999.txt.
    QFile file(source + QStringLiteral("/file%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QByteArray::number(i) + '\n');
  }
  QProcess maker;
  maker.start(QStringLiteral("xorriso"),
              {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"),
               QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"),
               drive + QStringLiteral("/disc.iso"), source});
  // The -1 waits without a time limit. The wait also returns false when xorriso cannot be started,
  // so a missing program counts as a failure.
  if (!maker.waitForFinished(-1) || maker.exitCode() != 0) return false;
  QFile ini(drive + QStringLiteral("/drive.ini"));
  return ini.open(QIODevice::WriteOnly) &&
         ini.write("[disc]\ntype = dvd-rom\nimage = disc.iso\n") > 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Declared before the application, context and window, so it is destroyed after them and its
  // folder outlives their use of it.
  QTemporaryDir scratch;
  ::setenv("APPDATA", scratch.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  ::setenv("QUILLMERE_DRIVES", scratch.filePath(QStringLiteral("drives")).toLocal8Bit().constData(),
           1);
  // The environment is set before this because Qt picks its platform plugin in the constructor.
  QApplication application(argc, argv);
  if (!MakeDisc(scratch.filePath(QStringLiteral("drives/a")),
                scratch.filePath(QStringLiteral("source")))) {
    std::fprintf(stderr, "salvara_bench: the disc of %d files could not be made\n", kFiles);
    return 1;
  }
  const QString out = scratch.filePath(QStringLiteral("out"));
  QDir().mkpath(out);

  framework::ToolContext context(QStringLiteral("salvara"),
                                 std::make_unique<framework::RecordingDesktop>(), scratch.path(),
                                 scratch.filePath(QStringLiteral("appdata/quillmere.ini")));
  salvara::SalvaraWindow window(context);
  window.SetReportSink([](const QString& text, bool) {
    std::fprintf(stderr, "salvara_bench: %s\n", qPrintable(text));
  });
  window.SetFolderPicker([out](const QString&) { return out; });
  bool started = false;
  // Connected before show(), so a StartedUp emitted while the window is being shown still ends the
  // wait below.
  QObject::connect(&window, &salvara::SalvaraWindow::StartedUp, [&] { started = true; });
  window.show();
  while (!started) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

  QElapsedTimer timer;
  timer.start();
  window.ShowEntry(1);
  std::printf("%-44s %8lld ms\n", "opening the session of 10,000 files",
              static_cast<long long>(timer.elapsed()));
  QTableView* list = window.View().List();
  // Rows count from 0, so 9998 is the last but one of 10,000. Select without Clear adds each row
  // to those already selected.
  for (int row : {17, 4711, 9998}) {
    list->selectionModel()->select(list->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Restarting drops the opening time, so the goal covers the extraction alone.
  timer.restart();
  // Time and file count are taken as soon as this returns, so both rely on the last row being
  // finished by then.
  window.Extract(false);
  const long long ms = timer.elapsed();
  const int written = static_cast<int>(QDir(out).entryList(QDir::Files).size());
  std::printf("%-44s %8lld ms (goal: below %lld ms)\n", "extracting 3 selected of 10,000", ms,
              kGoalMs);
  if (written != 3 || window.LastExtractionFailed()) {
    std::fprintf(stderr, "salvara_bench: %d files written, the run %s\n", written,
                 window.LastExtractionFailed() ? "failed" : "succeeded");
    return 1;
  }
  // A slow run fails too: 4999 ms exits with 0, 5000 ms with 1.
  return ms < kGoalMs ? 0 : 1;
}
