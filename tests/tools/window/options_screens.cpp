// Pictures of every tool's options dialog, each of its pages, for looking at them as a user
// would. Run by screenshots.sh under a virtual display, in both themes and at 200 %.
//
//   options_screens OUTPUT_FOLDER THEME
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include "imagent/src/options_dialog.h"
#include "replicor/src/options_dialog.h"
#include "ripola/src/options_dialog.h"
#include "screen_shots.h"
#include "tunora/src/options_dialog.h"
#include "vidora/src/options_dialog.h"

namespace {

// The dialog, and each page of its tabs, as NAME-PAGE.
void SavePages(QDialog& dialog, QTabWidget* pages, const QString& out, const QString& name) {
  dialog.show();
  // Without a tab widget there is a single picture, under the plain name.
  if (!pages) {
    toolstest::SaveShot(dialog, out, name);
    return;
  }
  // Page numbers count from 0: two tabs under the name "tunora" give tunora-0 and tunora-1.
  for (int page = 0; page < pages->count(); ++page) {
    pages->setCurrentIndex(page);
    toolstest::SaveShot(dialog, out, name + QStringLiteral("-%1").arg(page));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto run = toolstest::ScreenArguments();
  // Without usable arguments the run ends with status 2, before any folder or dialog is made.
  if (!run) return 2;
  // Declared before the context and so destroyed after it: the folder with the settings file stays
  // until the context is gone.
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("appdata/quillmere.ini"));
  // The theme has to be in the file before a context is built on that same file.
  toolstest::WriteThemeSettings(ini, run->theme);
  const auto context = toolstest::ThemedContext(QStringLiteral("options"), ini);
  framework::Settings& store = context->SharedSettings();
  {
    // Each dialog lives in its own block, so it is gone before the next one is shown.
    tunora::OptionsDialog dialog(tunora::TunoraSettings{}, store);
    SavePages(dialog, dialog.Pages(), run->out, QStringLiteral("tunora"));
  }
  {
    // findChild searches all descendants and gives null when there is no tab widget, which
    // SavePages takes as a dialog of one picture.
    vidora::OptionsDialog dialog(vidora::VidoraSettings{}, vidora::Mode::Dvd, true, store);
    SavePages(dialog, dialog.findChild<QTabWidget*>(), run->out, QStringLiteral("vidora"));
  }
  {
    // This dialog is pictured twice, in different modes and file systems; separate names keep the
    // second set from overwriting the first.
    imagent::OptionsDialog dialog(imagent::ImagentSettings{}, imagent::ImageMode::Boot,
                                  imagent::ImageFileSystem::ISO, store);
    SavePages(dialog, dialog.Pages(), run->out, QStringLiteral("imagent-boot"));
  }
  {
    imagent::OptionsDialog dialog(imagent::ImagentSettings{}, imagent::ImageMode::Plain,
                                  imagent::ImageFileSystem::ISOUDF, store);
    SavePages(dialog, dialog.Pages(), run->out, QStringLiteral("imagent-bridge"));
  }
  {
    ripola::OptionsDialog dialog(ripola::GrabSettings{});
    SavePages(dialog, nullptr, run->out, QStringLiteral("ripola"));
  }
  {
    // filePath only joins the names; it creates no folder.
    replicor::OptionsDialog dialog(replicor::ReplicorSettings{}, store,
                                   QDir::temp().filePath(QStringLiteral("Quillmere")));
    SavePages(dialog, dialog.findChild<QTabWidget*>(), run->out, QStringLiteral("replicor"));
  }
  return 0;
}
