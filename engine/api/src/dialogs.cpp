#include "api/dialogs.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "api/frame.h"
#include "core/builtin_texts.h"
#include "core/texts.h"
#include "platform/library.h"

namespace api {
namespace {

std::atomic<bool> gDialogsInitialized{false};
std::atomic<uint64_t> gEngineGeneration{0};

// The services of the table that are not exports.

// The built-in text's one conversion decides which argument fills it.
enum class Conversion { None, Number, Text };
Conversion ConversionOf(int32_t id) {
  const std::optional<std::u16string_view> builtin = core::FindBuiltinText(id);
  if (!builtin) return Conversion::None;
  const std::vector<std::u16string_view> conversions = core::Placeholders(*builtin);
  if (conversions.size() != 1) return Conversion::None;
  switch (conversions.front().back()) {
    case u'd':
    case u'i':
      return Conversion::Number;
    case u's':
    case u'S':
      return Conversion::Text;
    default:
      return Conversion::None;
  }
}

VxResult FormatText(int32_t id, const vx_char* argument, int32_t number, vx_char* buffer,
                    int32_t* length) {
  return Unlocked([&](NewSDK::Pravik& engine) -> VxResult {
    const LanguageManager& texts = engine.Texts();
    int32_t needed = 0;
    if (texts.GetText(id, nullptr, &needed) == VX_UNKNOWN_TEXT_ID) return VX_UNKNOWN_TEXT_ID;
    KWideString text;
    switch (ConversionOf(id)) {
      case Conversion::Number:
        text = texts.FormatText(id, number);
        break;
      case Conversion::Text:
        text = texts.FormatText(id, std::u16string_view(argument ? argument : u""));
        break;
      case Conversion::None:
        text = texts.GetText(id);
        break;
    }
    return core::CopyText(text.str(), buffer, length);
  });
}

void LogNameValue(const vx_char* name, const vx_char* value) {
  Unlocked([&](NewSDK::Pravik& engine) {
    engine.Logger().NameValue(name ? name : u"", std::u16string_view(value ? value : u""));
    return VX_OK;
  });
}

// The database the lookups of a table ask: the build's, unless a program that links the engine
// in named another.
std::mutex gLookupSettingsLock;
std::optional<FreeDBSettings> gLookupSettings;  // guarded by gLookupSettingsLock

VxResult OpenLookup(VxLookupSession** session, VxLookupError* error) {
  FreeDBSettings settings = DefaultFreeDBSettings();
  {
    std::lock_guard guard(gLookupSettingsLock);
    if (gLookupSettings) settings = *gLookupSettings;
  }
  return LookupOpen(settings, session, error);
}

}  // namespace

void SetDialogsInitialized() { gDialogsInitialized.store(true, std::memory_order_release); }
bool DialogsInitialized() { return gDialogsInitialized.load(std::memory_order_acquire); }

uint64_t NextEngineGeneration() { return gEngineGeneration.fetch_add(1) + 1; }
uint64_t EngineGeneration() { return gEngineGeneration.load(); }

const DialogsModule& GetDialogsModule() {
  // Bound once. The module is never unloaded: it holds the thread and the application object of
  // every dialog shown. The record of the binding is the library's own and goes with it (a
  // library that found no module may be unloaded).
  static const DialogsModule module = [] {
    DialogsModule bound;
    auto library = platform::Library::Load(VX_DIALOGS_MODULE_FILE, &bound.error);
    if (library) {
      bound.run = reinterpret_cast<VxDialogsRunFn>(library->Symbol(VX_DIALOGS_ENTRY));
      if (bound.run) {
        static const platform::Library* const kept = library.release();
        (void)kept;
        // The module's GUI thread outlives the call, and what it was handed points into the
        // engine library: the engine stays as well, also when its caller unloads it.
        platform::KeepOwnModuleLoaded();
      } else {
        bound.error = std::string(VX_DIALOGS_MODULE_FILE) + ": no entry point " VX_DIALOGS_ENTRY;
      }
    } else if (bound.error.empty()) {
      bound.error = std::string(VX_DIALOGS_MODULE_FILE) + ": not found";
    }
    return bound;
  }();
  return module;
}

VxDialogsTable DialogsTable() {
  VxDialogsTable table{};
  table.version = VX_DIALOGS_TABLE_VERSION;
  table.size = sizeof(VxDialogsTable);
#define VX_DIALOGS_TABLE_FILL(name) table.name = &::name;
  VX_DIALOGS_ENGINE_EXPORTS(VX_DIALOGS_TABLE_FILL)
#undef VX_DIALOGS_TABLE_FILL
  table.engineGeneration = EngineGeneration();
  table.FormatText = &FormatText;
  table.LogNameValue = &LogNameValue;
  table.LookupOpen = &OpenLookup;
  table.LookupSetDisc = &LookupSetDisc;
  table.LookupQuery = &LookupQuery;
  table.LookupMatch = &LookupMatch;
  table.LookupRead = &LookupRead;
  table.LookupCancel = &LookupCancel;
  table.LookupClose = &LookupClose;
  return table;
}

VxDialogsTable DialogsTableFor(const FreeDBSettings& settings) {
  {
    std::lock_guard guard(gLookupSettingsLock);
    gLookupSettings = settings;
  }
  return DialogsTable();
}

bool HoldsForbiddenPathCharacter(const vx_char* path) {
  if (!path) return false;
  return std::u16string_view(path).find_first_of(u"*?<>|\"") != std::u16string_view::npos;
}

}  // namespace api
