#pragma once
// What each dialog of the module does once it is built and its texts are set: every control
// gets one Alt letter of its own, and the window is kept on its screen at any scale. The look
// (the suite's theme) is the module's own application's only: under a host application, the
// host's style stays.
#include <vector>

class QWidget;

namespace dialogs {

// `pages` are the pages of a tab widget in the window, shown one at a time, so that their
// letters need be unique only with the controls outside them.
void FinishWindow(QWidget* window, const std::vector<QWidget*>& pages = {});

// Gives the module's own application the suite's look: the theme the shared settings name,
// from the themes beside the module, and windows kept on the screen. Called on the GUI thread
// once the module has made its QApplication.
void ApplyOwnLook();

}  // namespace dialogs
