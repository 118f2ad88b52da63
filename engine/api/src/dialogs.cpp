#include "api/dialogs.h"

#include <atomic>
#include <memory>
#include <string_view>

#include "platform/library.h"

namespace api {
namespace {

std::atomic<bool> gDialogsInitialized{false};
std::atomic<uint64_t> gEngineGeneration{0};

// The services of the table that are not exports.
VxResult FormatText(int32_t id, const vx_char* argument, int32_t number, vx_char* buffer,
                    int32_t* length) {
  (void)id, (void)argument, (void)number, (void)buffer, (void)length;
  return VX_NOT_IMPLEMENTED;
}

void LogNameValue(const vx_char* name, const vx_char* value) { (void)name, (void)value; }

VxResult LookupOpen(VxLookupSession** session, VxLookupError* error) {
  (void)session, (void)error;
  return VX_NOT_IMPLEMENTED;
}
VxResult LookupSetDisc(VxLookupSession*, int32_t, VxLookupError*) { return VX_NOT_IMPLEMENTED; }
VxResult LookupQuery(VxLookupSession*, int32_t*, VxLookupError*) { return VX_NOT_IMPLEMENTED; }
VxResult LookupMatch(VxLookupSession*, int32_t, VxLookupMatch*) { return VX_NOT_IMPLEMENTED; }
VxResult LookupRead(VxLookupSession*, int32_t, int32_t*, VxLookupError*) {
  return VX_NOT_IMPLEMENTED;
}
void LookupCancel(VxLookupSession*) {}
void LookupClose(VxLookupSession*) {}

}  // namespace

void SetDialogsInitialized() { gDialogsInitialized.store(true, std::memory_order_release); }
bool DialogsInitialized() { return gDialogsInitialized.load(std::memory_order_acquire); }

uint64_t NextEngineGeneration() { return gEngineGeneration.fetch_add(1) + 1; }
uint64_t EngineGeneration() { return gEngineGeneration.load(); }

const DialogsModule& GetDialogsModule() {
  // Bound once and kept to the end of the process: a dialog's module holds the thread and the
  // application object of every dialog shown, so it is never unloaded.
  static const DialogsModule* const module = [] {
    auto bound = std::make_unique<DialogsModule>();
    auto library = platform::Library::Load(VX_DIALOGS_MODULE_FILE, &bound->error);
    if (library) {
      bound->run = reinterpret_cast<VxDialogsRunFn>(library->Symbol(VX_DIALOGS_ENTRY));
      if (bound->run)
        library.release();
      else
        bound->error = std::string(VX_DIALOGS_MODULE_FILE) + ": no entry point " VX_DIALOGS_ENTRY;
    } else if (bound->error.empty()) {
      bound->error = std::string(VX_DIALOGS_MODULE_FILE) + ": not found";
    }
    return bound.release();
  }();
  return *module;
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
  table.LookupOpen = &LookupOpen;
  table.LookupSetDisc = &LookupSetDisc;
  table.LookupQuery = &LookupQuery;
  table.LookupMatch = &LookupMatch;
  table.LookupRead = &LookupRead;
  table.LookupCancel = &LookupCancel;
  table.LookupClose = &LookupClose;
  return table;
}

bool HoldsForbiddenPathCharacter(const vx_char* path) {
  if (!path) return false;
  return std::u16string_view(path).find_first_of(u"*?<>|\"") != std::u16string_view::npos;
}

}  // namespace api
