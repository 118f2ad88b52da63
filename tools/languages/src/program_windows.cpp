#include "program_windows.h"

#include "main_window.h"

namespace languages {
namespace {

// The main window makes its dialogs and the compilation frame's windows for their texts; it
// starts the engine only once it is shown.
std::shared_ptr<void> ImagentWindows(framework::ToolContext& context) {
  auto window = std::make_shared<imagent::ImagentWindow>(context, imagent::CommandLine{});
  window->LanguageTables();
  return window;
}

}  // namespace

const std::vector<ProgramWindows>& Programs() {
  static const std::vector<ProgramWindows> programs = {
      {QStringLiteral("imagent"), ImagentWindows},
  };
  return programs;
}

}  // namespace languages
