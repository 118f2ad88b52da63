#include "framework/job_end.h"

#include "framework/tool_log.h"

namespace framework {

JobEndView JobEndViewOf(bool succeeded, const QString& base, int stoppedAt) {
  if (succeeded)
    return {QStringLiteral("100% ") + base, 100, ClockText(0), TaskbarStyle::Normal, 100};
  return {base, std::nullopt, QStringLiteral("..."), TaskbarStyle::Error, stoppedAt};
}

}  // namespace framework
