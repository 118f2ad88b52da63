// A dialog module of another build: it does not know the engine's table, and answers as the
// module does then.
#include "vxdialogs_table.h"

extern "C" __attribute__((visibility("default"))) int32_t QuillmereDialogsRun(
    const VxDialogsTable*, const VxDialogRequest*) {
  return VX_PLUGIN_LOAD_ERROR;
}
