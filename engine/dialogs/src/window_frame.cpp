/*
 * Gives windows their shared finish and look, and opens dialogs modally without blocking the
 * caller.
 */
#include "dialogs/window_frame.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QWidget>

#include "platform/library.h"
#include "widgets/mnemonics.h"
#include "widgets/screen_fit.h"
#include "widgets/theme.h"

namespace dialogs {

void FinishWindow(QWidget* window, const std::vector<QWidget*>& pages) {
  widgets::AssignMnemonics(window, pages);
  window->setWindowIcon(QIcon(QStringLiteral(":/dialogs/disc.svg")));
  widgets::KeepOnScreen(window);
}

void OpenModal(QDialog* dialog) {
  if (dialog->parentWidget()) {
    // With a parent, the dialog blocks that parent's window rather than the whole program.
    dialog->open();
    return;
  }
  // Set before the dialog is shown, as a visible window does not take up a new modality.
  dialog->setWindowModality(Qt::ApplicationModal);
  // Clears a result left from an earlier showing.
  dialog->setResult(0);
  dialog->show();
}

void ApplyOwnLook() {
  // The module lies beside the engine and the programs, and so beside their themes.
  const QString folder = QString::fromStdString(platform::ModuleFolder());
  widgets::ApplyThemeFile(
      widgets::ThemeFileIn(folder, widgets::ThemeNameIn(widgets::SharedSettingsFile())));
  widgets::KeepWindowsOnScreen();
}

}  // namespace dialogs
