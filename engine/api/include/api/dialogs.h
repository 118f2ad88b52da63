#pragma once
// What the engine knows of its own dialogs: the flag that Initialize has run at least once in
// the process, the module that shows them (loaded on the first dialog call and never
// unloaded), and the table each dialog call hands it.
#include <cstdint>
#include <string>

#include "devices/freedb_client.h"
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
// The table, with the lookups of every table made from now on (those of the dialog exports too)
// asking the database that `settings` name instead of the one the build names: for the
// programs that link the engine in and run the dialogs against a database of their own. Not an
// export; the library itself never calls it.
VxDialogsTable DialogsTableFor(const FreeDBSettings& settings);

// The lookup members of the table (dialog_lookup.cpp): Open asks the database of `settings`.
VxResult LookupOpen(const FreeDBSettings& settings, VxLookupSession** session,
                    VxLookupError* error);
VxResult LookupSetDisc(VxLookupSession* session, int32_t deviceIndex, VxLookupError* error);
VxResult LookupQuery(VxLookupSession* session, int32_t* count, VxLookupError* error);
VxResult LookupMatch(VxLookupSession* session, int32_t index, VxLookupMatch* match);
VxResult LookupRead(VxLookupSession* session, int32_t index, int32_t* handle, VxLookupError* error);
void LookupCancel(VxLookupSession* session);
void LookupClose(VxLookupSession* session);

// True when `path` holds one of the characters that no image path may hold: * ? < > | "
bool HoldsForbiddenPathCharacter(const vx_char* path);

}  // namespace api
