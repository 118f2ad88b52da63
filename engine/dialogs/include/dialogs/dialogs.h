#pragma once
// The module's dialogs, one run function each: shows the dialog on the GUI thread, blocks until
// it has closed and answers the export's result (or kNoDisplay when no window can be shown).
#include <cstdint>

#include "vxdialogs_table.h"

namespace dialogs {

int32_t RunBurnDialog(const VxDialogsTable& table, const VxDialogRequest& request);
int32_t RunEraseDialog(const VxDialogsTable& table, const VxDialogRequest& request);
int32_t RunMultiDeviceDialog(const VxDialogsTable& table);
int32_t RunTagsFromNetworkDialog(const VxDialogsTable& table, const VxDialogRequest& request);

// The module's entry: checks the table's version and runs the request's dialog.
int32_t Run(const VxDialogsTable* table, const VxDialogRequest* request);

}  // namespace dialogs
