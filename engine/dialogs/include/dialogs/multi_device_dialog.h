#pragma once
// The window that chooses several recorders at once, opened by its export and by the
// "Multiple devices" entry of the burn and the erase dialog's device list.
#include <functional>

#include "vxdialogs_table.h"

class QWidget;

namespace dialogs {

// Opens the window without a loop of its own, as a window-modal child of `parent` (null: a
// window of its own), and returns at once. `ended` is called once with the result: VX_OK after
// OK, VX_ABORTED_BY_USER after Exit, Esc or the close box, else the engine's first refusal of
// a change, which the window has shown. The window deletes itself after that call.
void OpenMultiDeviceDialog(const VxDialogsTable& table, QWidget* parent,
                           std::function<void(int32_t result)> ended);

}  // namespace dialogs
