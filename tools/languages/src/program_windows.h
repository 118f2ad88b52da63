#pragma once
// Every program's windows, made without being shown: the language template is written from
// the texts their tables are given, and its test loads languages into the same windows. Each
// program makes its main window here and has it make the windows its texts need.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "framework/tool_context.h"

namespace languages {

struct ProgramWindows {
  QString program;
  // Makes the program's windows with `context`; they live as long as the result.
  std::function<std::shared_ptr<void>(framework::ToolContext& context)> make;
};

const std::vector<ProgramWindows>& Programs();

}  // namespace languages
