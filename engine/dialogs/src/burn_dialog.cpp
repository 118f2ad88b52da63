// Not built yet: answers that it is not.
#include "dialogs/dialogs.h"

namespace dialogs {

int32_t RunBurnDialog(const VxDialogsTable&, const VxDialogRequest&) { return VX_NOT_IMPLEMENTED; }

}  // namespace dialogs
