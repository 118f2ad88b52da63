#include "program_windows.h"

#include "burn_settings.h"
#include "compilation/add_files_dialog.h"
#include "compilation/adding.h"
#include "compilation/compilation_frame.h"
#include "compilation/compilation_tree.h"
#include "compilation/prepare_dialog.h"
#include "compilation/properties_dialog.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "imagent_settings.h"
#include "main_window.h"
#include "options_dialog.h"
#include "window/tool_window.h"

namespace languages {
namespace {

using Windows = std::vector<std::unique_ptr<QWidget>>;

// The preparation window with the inactive engine component and the empty compilation it
// reads; it starts nothing until it is shown.
class PrepareWindow : public QWidget {
 public:
  PrepareWindow() { dialog_ = new compilation::PrepareDialog(sdk_, tree_, {}, {}, this); }
  ~PrepareWindow() override { delete dialog_; }

 private:
  framework::sdk::TYarrowkinSDK sdk_;
  compilation::CompilationTree tree_;
  compilation::PrepareDialog* dialog_;
};

// The windows of the compilation frame, in each tool that compiles.
void CompilationWindows(framework::ToolContext& context, compilation::Kind kind, Windows& windows) {
  windows.push_back(std::make_unique<compilation::CompilationFrame>(context, kind));
  windows.push_back(std::make_unique<compilation::AddFilesDialog>(context.SharedSettings(), kind));
  windows.push_back(std::make_unique<compilation::AddingDialog>(QStringList()));
  const compilation::Entry entry;
  const compilation::Words words;
  windows.push_back(std::make_unique<compilation::PropertiesDialog>(entry, QString(), words));
  windows.push_back(std::make_unique<compilation::MultiPropertiesDialog>(
      std::vector<compilation::Entry*>(), words));
  windows.push_back(std::make_unique<PrepareWindow>());
}

Windows ImagentWindows(framework::ToolContext& context) {
  Windows windows;
  // The main window starts the engine only once it is shown.
  windows.push_back(std::make_unique<imagent::ImagentWindow>(context, imagent::CommandLine{}));
  CompilationWindows(context, compilation::Kind::Data, windows);
  const imagent::ImagentSettings settings;
  // The options dialog has a boot page only for boot images.
  for (const auto mode : {imagent::ImageMode::Plain, imagent::ImageMode::Boot}) {
    windows.push_back(std::make_unique<imagent::OptionsDialog>(
        settings, mode, imagent::ImageFileSystem::ISOUDF, context.SharedSettings()));
  }
  return windows;
}

}  // namespace

const std::vector<ProgramWindows>& Programs() {
  static const std::vector<ProgramWindows> programs = {
      {QStringLiteral("imagent"), ImagentWindows},
  };
  return programs;
}

}  // namespace languages
