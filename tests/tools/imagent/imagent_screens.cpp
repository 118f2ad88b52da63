// Pictures of the image tool's windows, for looking at them as a user would: the compilation
// page with a few entries, each page of the options, and the progress page after an image was
// made. Run by screenshots.sh under a virtual display, in both themes and at 200 %.
//
//   imagent_screens OUTPUT_FOLDER THEME [boot]   (THEME: Light, Dark or empty for the plain look)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "compilation/compilation_frame.h"
#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "main_window.h"
#include "options_dialog.h"
#include "window/tool_window.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

void Save(QWidget& widget, const QString& folder, const QString& name) {
  widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2) return 2;
  const QString out = arguments.at(1);
  const QString theme = arguments.value(2);
  QDir().mkpath(out);

  QTemporaryDir dir;
  ::setenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  ::setenv("QUILLMERE_DRIVES", dir.filePath(QStringLiteral("drives")).toLocal8Bit().constData(), 1);
  QDir().mkpath(dir.filePath(QStringLiteral("drives")));
  Write(dir.filePath(QStringLiteral("appdata/quillmere.ini")),
        "[Quillmere]\nTheme=" + theme.toUtf8() + "\n");
  for (const char* name : {"Holiday photos/beach.jpg", "Holiday photos/harbour.jpg",
                           "Reports/annual report 2025.pdf", "notes.txt", "music.flac"}) {
    Write(dir.filePath(QStringLiteral("data/") + QString::fromLatin1(name)),
          QByteArray(300000, 'x'));
  }

  framework::ToolContext context(QStringLiteral("imagent"),
                                 std::make_unique<framework::RecordingDesktop>(),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"),
                                 dir.filePath(QStringLiteral("appdata/quillmere.ini")));
  window::ApplyTheme(context);
  // "boot" as a third argument: the boot mode, with its boot page in the options.
  const bool boot = arguments.value(3) == QStringLiteral("boot");
  imagent::ImagentWindow window(
      context,
      imagent::CommandLine::Parse(boot ? QStringList{QStringLiteral("BOOT")} : QStringList{}));
  window.SetDialogRunner([&](QDialog& dialog) {
    if (auto* options = qobject_cast<imagent::OptionsDialog*>(&dialog)) {
      options->show();
      for (int page = 0; page < options->Pages()->count(); ++page) {
        options->Pages()->setCurrentIndex(page);
        Save(*options, out, QStringLiteral("options-%1").arg(page));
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
      Save(window, out, QStringLiteral("main"));
      window.ShowOptions();
      QObject::connect(&window.Job(), &imagent::ImageJob::Ended, [&](bool) {
        QTimer::singleShot(300, [&] {
          Save(window, out, QStringLiteral("progress"));
          window.ShowCompilationPage();
          window.Frame().NewCompilation();
          QTimer::singleShot(200, [&] {
            Save(window, out, QStringLiteral("empty"));
            application.quit();
          });
        });
      });
      // Without a boot file the boot mode makes no image: its warning is no picture.
      if (!window.MakeImage(dir.filePath(QStringLiteral("shot.iso")))) application.quit();
    });
  });
  window.show();
  return application.exec();
}
