// The dialog module's one entry point, looked up by the engine on its first dialog call.
#include "dialogs/dialogs.h"

extern "C" __attribute__((visibility("default"))) int32_t QuillmereDialogsRun(
    const VxDialogsTable* table, const VxDialogRequest* request) {
  return dialogs::Run(table, request);
}
