#include "api/dialogs.h"

#include <atomic>
#include <memory>
#include <string_view>

#include "platform/library.h"

namespace api {
namespace {

std::atomic<bool> gDialogsInitialized{false};

}  // namespace

void SetDialogsInitialized() { gDialogsInitialized.store(true, std::memory_order_release); }
bool DialogsInitialized() { return gDialogsInitialized.load(std::memory_order_acquire); }

const DialogsModule& GetDialogsModule() {
  // Bound once and kept to the end of the process: a dialog's module holds the thread and the
  // application object of every dialog shown, so it is never unloaded.
  static const DialogsModule* const module = [] {
    auto bound = std::make_unique<DialogsModule>();
    auto library = platform::Library::Load(kDialogsModule, &bound->error);
    if (library) {
      bound->run = reinterpret_cast<DialogsModule::RunFn>(library->Symbol(kDialogsEntry));
      if (bound->run)
        library.release();
      else
        bound->error = std::string(kDialogsModule) + ": no entry point " + kDialogsEntry;
    } else if (bound->error.empty()) {
      bound->error = std::string(kDialogsModule) + ": not found";
    }
    return bound.release();
  }();
  return *module;
}

bool HoldsForbiddenPathCharacter(const vx_char* path) {
  if (!path) return false;
  return std::u16string_view(path).find_first_of(u"*?<>|\"") != std::u16string_view::npos;
}

}  // namespace api
