#pragma once
// The dialogs of a test are drawn offscreen, so that the tests need no display; a run that names
// a platform (a screenshot run under a display server) keeps it. Set before the module's
// application is made, which is at the first dialog call.
#include <stdlib.h>

namespace testdialogs {

inline const bool kOffscreenPlatform = [] {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

}  // namespace testdialogs
