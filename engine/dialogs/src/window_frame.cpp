#include "dialogs/window_frame.h"

#include <QString>
#include <QWidget>

#include "platform/library.h"
#include "widgets/mnemonics.h"
#include "widgets/screen_fit.h"
#include "widgets/theme.h"

namespace dialogs {

void FinishWindow(QWidget* window, const std::vector<QWidget*>& pages) {
  widgets::AssignMnemonics(window, pages);
  widgets::KeepOnScreen(window);
}

void ApplyOwnLook() {
  // The module lies beside the engine and the programs, and so beside their themes.
  const QString folder = QString::fromStdString(platform::ModuleFolder());
  widgets::ApplyThemeFile(
      widgets::ThemeFileIn(folder, widgets::ThemeNameIn(widgets::SharedSettingsFile())));
  widgets::KeepWindowsOnScreen();
}

}  // namespace dialogs
