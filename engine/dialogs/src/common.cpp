#include "dialogs/common.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dialogs/engine_link.h"

namespace dialogs {

QString CannotCloseText(const EngineLink& engine) {
  return engine.Text(kCannotClose) + QStringLiteral("\r\n") + engine.Text(kStopFirst);
}

int ProgressValue(double percent) {
  const double value = std::trunc(percent * 10 + 30);
  // Within the integer range, as the bar takes it; a value that is no number shows nothing.
  if (std::isnan(value)) return 0;
  return int(std::clamp(value, double(std::numeric_limits<int>::min()),
                        double(std::numeric_limits<int>::max())));
}

}  // namespace dialogs
