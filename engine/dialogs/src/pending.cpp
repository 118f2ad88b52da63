// Dialogs not yet built answer that they are not.
#include "dialogs/dialogs.h"

namespace dialogs {

int32_t RunBurnDialog(const VxDialogsTable&, const VxDialogRequest&) { return VX_NOT_IMPLEMENTED; }
int32_t RunEraseDialog(const VxDialogsTable&, const VxDialogRequest&) { return VX_NOT_IMPLEMENTED; }
int32_t RunMultiDeviceDialog(const VxDialogsTable&) { return VX_NOT_IMPLEMENTED; }
int32_t RunTagsFromNetworkDialog(const VxDialogsTable&, const VxDialogRequest&) {
  return VX_NOT_IMPLEMENTED;
}

}  // namespace dialogs
