// Pictures of the image tool's windows, for looking at them as a user would: the compilation
// page with a few entries, each page of the options, the about box, and the progress page with
// its log after an image was made. Run by tests/tools/framework/screenshots.sh under a virtual
// display, in both themes and at 200 %, with the modes as its variants.
//
//   imagent_screens OUTPUT_FOLDER THEME [MODE]
//
// THEME is Light, Dark or empty for the plain look; MODE is ISO, UDF or BOOT, else the bridge
// of both file systems.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "compilation/compilation_frame.h"
#include "main_window.h"
#include "options_dialog.h"
#include "screen_shots.h"
#include "window/about_dialog.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto run = toolstest::ScreenArguments();
  if (!run) return 2;
  const QString& out = run->out;

  QTemporaryDir dir;
  ::setenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  ::setenv("QUILLMERE_DRIVES", dir.filePath(QStringLiteral("drives")).toLocal8Bit().constData(), 1);
  QDir().mkpath(dir.filePath(QStringLiteral("drives")));
  const QString& mode = run->variant;
  const bool boot = mode == QStringLiteral("BOOT");
  // The file-system list as a user left it; the boot mode has a boot file to make its image.
  const QByteArray fileSystem = mode == QStringLiteral("UDF")   ? "0"
                                : mode == QStringLiteral("ISO") ? "1"
                                                                : "2";
  const QString bootFile = dir.filePath(QStringLiteral("boot/floppy.img"));
  toolstest::WriteFile(bootFile, QByteArray(1474560, '\0'));
  const QString ini = dir.filePath(QStringLiteral("appdata/quillmere.ini"));
  toolstest::WriteThemeSettings(ini, run->theme,
                                "FS=" + fileSystem + "\nBootImage=" + bootFile.toUtf8() + "\n");
  for (const char* name : {"Holiday photos/beach.jpg", "Holiday photos/harbour.jpg",
                           "Reports/annual report 2025.pdf", "notes.txt", "music.flac"}) {
    toolstest::WriteFile(dir.filePath(QStringLiteral("data/") + QString::fromLatin1(name)),
                         QByteArray(300000, 'x'));
  }

  const auto context = toolstest::ThemedContext(QStringLiteral("imagent"), ini,
                                                std::make_unique<framework::RecordingDesktop>());
  imagent::ImagentWindow window(
      *context,
      imagent::CommandLine::Parse(boot ? QStringList{QStringLiteral("BOOT")} : QStringList{}));
  window.SetDialogRunner([&](QDialog& dialog) {
    if (auto* options = qobject_cast<imagent::OptionsDialog*>(&dialog)) {
      options->show();
      for (int page = 0; page < options->Pages()->count(); ++page) {
        options->Pages()->setCurrentIndex(page);
        toolstest::SaveShot(*options, out, QStringLiteral("options-%1").arg(page));
      }
      return static_cast<int>(QDialog::Rejected);
    }
    return dialog.exec();
  });
  window.SetMessageSink([](const QString&) {});
  window.resize(900, 620);
  QObject::connect(&window, &imagent::ImagentWindow::StartedUp, [&] {
    window.Frame().AddPaths({dir.filePath(QStringLiteral("data/Holiday photos")),
                             dir.filePath(QStringLiteral("data/Reports")),
                             dir.filePath(QStringLiteral("data/notes.txt")),
                             dir.filePath(QStringLiteral("data/music.flac"))});
    QTimer::singleShot(300, [&] {
      toolstest::SaveShot(window, out, QStringLiteral("main"));
      window::AboutDialog about(&window);
      about.show();
      toolstest::SaveShot(about, out, QStringLiteral("about"));
      about.close();
      window.ShowOptions();
      // The first image is made; the second, of a large file, is cancelled as it is written.
      static int made = 0;
      window.SetStopQuestion([](const QString&) { return true; });
      QObject::connect(&window.Job(), &imagent::ImageJob::ViewChanged, [&] {
        if (made == 1 && window.Job().Running() && window.Job().View().percent > 0 &&
            window.CancelButton().isEnabled()) {
          QTimer::singleShot(0, [&] { window.CancelJob(); });
        }
      });
      QObject::connect(&window.Job(), &imagent::ImageJob::Ended, [&](bool) {
        QTimer::singleShot(300, [&] {
          if (made++ == 0) {
            toolstest::SaveShot(window, out, QStringLiteral("progress"));
            window.ShowCompilationPage();
            QFile big(dir.filePath(QStringLiteral("data/big.bin")));
            big.open(QIODevice::WriteOnly);
            big.resize(int64_t{1} << 30);
            big.close();
            window.Frame().AddPaths({big.fileName()});
            if (!window.MakeImage(dir.filePath(QStringLiteral("cancelled.iso")))) {
              application.quit();
            }
            return;
          }
          toolstest::SaveShot(window, out, QStringLiteral("cancelled"));
          window.ShowCompilationPage();
          window.Frame().NewCompilation();
          QTimer::singleShot(200, [&] {
            toolstest::SaveShot(window, out, QStringLiteral("empty"));
            application.quit();
          });
        });
      });
      if (!window.MakeImage(dir.filePath(QStringLiteral("shot.iso")))) application.quit();
    });
  });
  window.show();
  return application.exec();
}
