#pragma once
// Every window of every program, made without being shown: the language template is written
// from the texts their tables are given, and its test loads languages into the same windows.
// A program's new window or dialog belongs in its list here.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/tool_context.h"

namespace languages {

struct ProgramWindows {
  QString program;
  // Makes the program's windows with `context`; each window has applied its texts when this
  // returns.
  std::function<std::vector<std::unique_ptr<QWidget>>(framework::ToolContext& context)> make;
};

const std::vector<ProgramWindows>& Programs();

}  // namespace languages
