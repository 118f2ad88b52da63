#pragma once
// What each dialog of the module does once it is built and its texts are set: every control
// gets one Alt letter of its own, the window gets the dialogs' icon and is kept on its screen
// at any scale. The look
// (the suite's theme) is the module's own application's only: under a host application, the
// host's style stays.
#include <vector>

class QDialog;
class QWidget;

namespace dialogs {

// `pages` are the pages of a tab widget in the window, shown one at a time, so that their
// letters need be unique only with the controls outside them.
void FinishWindow(QWidget* window, const std::vector<QWidget*>& pages = {});

// Opens `dialog` without a loop of its own. One with a parent is modal to its parent's window;
// one without, to the whole application (open() alone would make it modal to no window).
void OpenModal(QDialog* dialog);

// Gives the module's own application the suite's look: the theme the shared settings name,
// from the themes beside the module, and windows kept on the screen. Called on the GUI thread
// once the module has made its QApplication.
void ApplyOwnLook();

}  // namespace dialogs
