/*
 * Checks the caller's table and request, then hands them to the dialog that the request's kind
 * selects and returns its result code unchanged.
 */
#include "dialogs/dialogs.h"

namespace dialogs {

int32_t Run(const VxDialogsTable* table, const VxDialogRequest* request) {
  // Both pointers are tested first, since the checks below read through them.
  if (!table || !request) return VX_BAD_PARAMETER;
  // A module of another build does not know this table.
  if (table->version != VX_DIALOGS_TABLE_VERSION || table->size != sizeof(VxDialogsTable)) {
    return VX_PLUGIN_LOAD_ERROR;
  }
  switch (request->kind) {
    case VX_DIALOG_BURN:
      return RunBurnDialog(*table, *request);
    case VX_DIALOG_ERASE:
      return RunEraseDialog(*table, *request);
    case VX_DIALOG_MULTI_DEVICE:
      return RunMultiDeviceDialog(*table);
    case VX_DIALOG_TAGS_FROM_NETWORK:
      return RunTagsFromNetworkDialog(*table, *request);
    default:
      return VX_BAD_PARAMETER;
  }
}

}  // namespace dialogs
