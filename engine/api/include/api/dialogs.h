#pragma once
// What the engine knows of its own dialogs: the flag that Initialize has run at least once in
// the process, the module that shows them (loaded on the first dialog call and never
// unloaded), and the table each dialog call hands it.
#include <cstdint>
#include <string>

#include "vxdata.h"
#include "vxdialogs_table.h"

namespace api {

// Set by Initialize before it builds the engine; nothing clears it.
void SetDialogsInitialized();
bool DialogsInitialized();

// A new value for each engine built, so that a dialog tells one engine from the next.
uint64_t NextEngineGeneration();
uint64_t EngineGeneration();

// The module's entry, bound once, and why it could not be bound (empty when it was).
struct DialogsModule {
  VxDialogsRunFn run = nullptr;
  std::string error;
};
const DialogsModule& GetDialogsModule();

// The table of a dialog call, for the engine that exists now.
VxDialogsTable DialogsTable();

// True when `path` holds one of the characters that no image path may hold: * ? < > | "
bool HoldsForbiddenPathCharacter(const vx_char* path);

}  // namespace api
