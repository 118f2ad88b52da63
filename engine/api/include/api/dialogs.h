#pragma once
// What the engine knows of its own dialogs: the flag that Initialize has run at least once in
// the process, and the module that shows them, loaded on the first dialog call and never
// unloaded.
#include <cstdint>
#include <string>

#include "vxdata.h"

namespace api {

// Set by Initialize before it builds the engine; nothing clears it.
void SetDialogsInitialized();
bool DialogsInitialized();

// Which dialog a call opens.
enum class DialogKind : int32_t { Burn = 1, Erase = 2, MultiDevice = 3, TagsFromNetwork = 4 };

// The module's entry, bound once: its file name and entry point, and why it could not be
// bound (empty when it was).
inline constexpr const char* kDialogsModule = "libquillmere_dialogs.so";
inline constexpr const char* kDialogsEntry = "QuillmereDialogsRun";

struct DialogsModule {
  using RunFn = int32_t (*)(int32_t kind, const void* request);
  RunFn run = nullptr;
  std::string error;
};
const DialogsModule& GetDialogsModule();

// True when `path` holds one of the characters that no image path may hold: * ? < > | "
bool HoldsForbiddenPathCharacter(const vx_char* path);

}  // namespace api
