// Not built yet: answers that it is not.
#include "dialogs/dialogs.h"

namespace dialogs {

int32_t RunEraseDialog(const VxDialogsTable&, const VxDialogRequest&) { return VX_NOT_IMPLEMENTED; }

}  // namespace dialogs
