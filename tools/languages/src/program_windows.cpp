#include "program_windows.h"

#include "blankora_window.h"
#include "checkora_window.h"
#include "imprina_window.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_window.h"
#include "launcher/settings_dialog.h"
#include "launcher/tool_start.h"
#include "launcher/update_notice.h"
#include "main_window.h"
#include "parallo_window.h"
#include "probera_window.h"
#include "replicor_window.h"
#include "ripola_window.h"
#include "salvara_window.h"
#include "snapora_options.h"
#include "snapora_window.h"
#include "tunora_window.h"
#include "vidora_window.h"

namespace languages {
namespace {

// The main window makes its dialogs and the compilation frame's windows for their texts; it
// starts the engine only once it is shown.
std::shared_ptr<void> ImagentWindows(framework::ToolContext& context) {
  auto window = std::make_shared<imagent::ImagentWindow>(context, imagent::CommandLine{});
  window->LanguageTables();
  return window;
}

// The media tool's window in MP3 mode (its DVD-Video mode dialog comes only with the first
// compilation, once the window is shown); its tables hold the windows of every mode.
std::shared_ptr<void> VidoraWindows(framework::ToolContext& context) {
  vidora::CommandLine line;
  line.mode = vidora::Mode::Mp3;
  auto window = std::make_shared<vidora::VidoraWindow>(context, line);
  window->LanguageTables();
  return window;
}

// A starter that starts nothing: the launcher's windows are only made.
class NoStarter final : public launcher::Starter {
 public:
  bool Start(const launcher::StartRequest&) override { return false; }
};

// The launcher's window, its settings form and its update notice, which it makes only when
// they are asked for.
struct LauncherWindows {
  explicit LauncherWindows(framework::ToolContext& context)
      : start(context.ProgramFolder(), starter, std::nullopt),
        window(context, start, QString()),
        settingsForm(settings, nullptr),
        updateNotice(QString(), nullptr) {}

  NoStarter starter;
  launcher::ToolStart start;
  launcher::LauncherWindow window;
  launcher::LauncherSettings settings;
  launcher::SettingsDialog settingsForm;
  launcher::UpdateNotice updateNotice;
};

// The disc tools' windows start the engine, and the multi-recorder window its scan, only once
// they are shown.
template <typename Window>
std::shared_ptr<void> DiscToolWindow(framework::ToolContext& context) {
  return std::make_shared<Window>(context);
}

// The copy window makes its options dialog for its texts.
std::shared_ptr<void> ReplicorWindows(framework::ToolContext& context) {
  auto window = std::make_shared<replicor::ReplicorWindow>(context);
  window->LanguageTables();
  return window;
}

// The image burning window makes its options dialog for its texts.
std::shared_ptr<void> ImprinaWindows(framework::ToolContext& context) {
  auto window = std::make_shared<imprina::ImprinaWindow>(context, imprina::CommandLine{});
  window->LanguageTables();
  return window;
}

// The copy-to-image window and its options dialog, which it makes only when asked for.
struct SnaporaForms {
  explicit SnaporaForms(framework::ToolContext& context)
      : window(context), options(window.Options(), context.SharedSettings()) {}
  snapora::SnaporaWindow window;
  snapora::OptionsDialog options;
};

std::shared_ptr<void> SnaporaWindows(framework::ToolContext& context) {
  return std::make_shared<SnaporaForms>(context);
}

// The audio CD window makes its options dialog for its texts.
std::shared_ptr<void> TunoraWindows(framework::ToolContext& context) {
  auto window = std::make_shared<tunora::TunoraWindow>(context, tunora::CommandLine{});
  window->LanguageTables();
  return window;
}

// The audio grabbing window makes its options dialog for its texts.
std::shared_ptr<void> RipolaWindows(framework::ToolContext& context) {
  auto window = std::make_shared<ripola::RipolaWindow>(context);
  window->LanguageTables();
  return window;
}

std::shared_ptr<void> QuillmereWindows(framework::ToolContext& context) {
  return std::make_shared<LauncherWindows>(context);
}

}  // namespace

const std::vector<ProgramWindows>& Programs() {
  static const std::vector<ProgramWindows> programs = {
      {QStringLiteral("quillmere"), QuillmereWindows},
      {QStringLiteral("imagent"), ImagentWindows},
      {QStringLiteral("vidora"), VidoraWindows},
      {QStringLiteral("probera"), DiscToolWindow<probera::ProberaWindow>},
      {QStringLiteral("blankora"), DiscToolWindow<blankora::BlankoraWindow>},
      {QStringLiteral("checkora"), DiscToolWindow<checkora::CheckoraWindow>},
      {QStringLiteral("replicor"), ReplicorWindows},
      {QStringLiteral("imprina"), ImprinaWindows},
      {QStringLiteral("snapora"), SnaporaWindows},
      {QStringLiteral("tunora"), TunoraWindows},
      {QStringLiteral("salvara"), DiscToolWindow<salvara::SalvaraWindow>},
      {QStringLiteral("ripola"), RipolaWindows},
      {QStringLiteral("parallo"), DiscToolWindow<parallo::ParalloWindow>},
  };
  return programs;
}

}  // namespace languages
