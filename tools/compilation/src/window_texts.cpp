#include "compilation/window_texts.h"

#include "compilation/add_files_dialog.h"
#include "compilation/adding.h"
#include "compilation/prepare_dialog.h"
#include "compilation/properties_dialog.h"
#include "framework/settings.h"
#include "framework/tool_context.h"

namespace compilation {

struct WindowTexts::Windows {
  Windows(framework::ToolContext& context, Kind kind)
      : entry(MakeFile(QStringLiteral("name"), QString(), 0, {})),
        adding(QStringList()),
        properties(*entry, QString(), Words{}),
        several({entry.get()}, Words{}),
        // A settings object of its own: the browser saves nothing it was not shown with.
        settings(context.SharedSettings().Path()),
        browser(settings, kind),
        prepare(std::unique_ptr<ProjectSink>(), tree, {}, {}) {}

  // Members are built in this order, whatever the initializer list says: the entry must precede
  // the two properties dialogs that read it, the tree the prepare dialog, and the settings the
  // browser.
  std::unique_ptr<Entry> entry;
  CompilationTree tree;
  AddingDialog adding;
  PropertiesDialog properties;
  MultiPropertiesDialog several;
  framework::Settings settings;
  AddFilesDialog browser;
  PrepareDialog prepare;
};

WindowTexts::WindowTexts(framework::ToolContext& context, Kind kind)
    : windows_(std::make_unique<Windows>(context, kind)) {}

// Defined here because the unique_ptr needs the complete Windows type to delete it.
WindowTexts::~WindowTexts() = default;

// The pointers lead into the dialogs held by this object, so they must not be used after it is
// destroyed.
std::vector<const framework::TextTable*> WindowTexts::Tables() const {
  return {&windows_->adding.Texts(), &windows_->properties.Texts(), &windows_->several.Texts(),
          &windows_->browser.Texts(), &windows_->prepare.Texts()};
}

}  // namespace compilation
