#pragma once
// How a progress page reads once its job has ended, in every tool alike, so that the caption,
// the bar and the times agree with the end. A job that succeeded stands whole: the bar full,
// "100%" before the caption, no time left. One that failed or was cancelled stops where it was:
// its caption loses the percentage, which would claim work that was not done, the time left is
// unknown and the taskbar shows the error. The elapsed time stays as the job's total either way.
#include <QString>
#include <optional>

#include "framework/desktop.h"

namespace framework {

struct JobEndView {
  QString caption;             // the window's caption
  std::optional<int> percent;  // the bar; none keeps it where the job stopped
  QString remaining;           // the time left
  TaskbarStyle taskbar = TaskbarStyle::Normal;
  int taskbarPercent = 100;
};

// `base` is the window's caption without a percentage, `stoppedAt` the bar's value at the end.
JobEndView JobEndViewOf(bool succeeded, const QString& base, int stoppedAt);

}  // namespace framework
