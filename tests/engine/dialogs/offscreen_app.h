#pragma once
// The application object of a test that makes widgets itself, on the offscreen platform so
// that it needs no display. Made on first use, on the test's main thread, and kept to the end.
#include <stdlib.h>

#include <QApplication>

namespace testapp {

inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "dialogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace testapp
