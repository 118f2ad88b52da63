#pragma once
// The thread on which the engine's dialogs are shown, and the wait of a dialog call until its
// dialog has ended.
//
// With an application object for widgets in the process (a Qt host), a dialog is made on that
// application's thread. Without one, as in a plain C program, the module starts one GUI thread
// of its own on the first call; it makes the QApplication there and keeps it until Shutdown.
// A dialog is always opened without a loop of its own (open(), never exec()), so that two
// dialogs of two callers never nest: each caller waits on a condition for its own dialog's end.
//
// Contracts for the caller:
// - A call made on the application's own thread (from a slot of a Qt host) must block too: it
//   runs a local event loop there until the dialog has ended. That is the only nested loop.
// - A call from a worker of a Qt host whose GUI thread waits for that worker never returns.
// - Once the module's GUI thread has made its QApplication, the host can make none of its own.
#include <cstdint>
#include <functional>

#include "vxdata.h"

namespace dialogs {

// The answer of a dialog call when no window can be shown: there is no display to connect to,
// the host's application object has no widgets (a QCoreApplication), or the GUI thread has been
// shut down. The process goes on.
inline constexpr int32_t kNoDisplay = VX_GENERAL_ERROR;

// Ends a dialog call with the dialog's code. Called on the GUI thread; only the first call
// counts.
using Done = std::function<void(int32_t code)>;
// Makes and opens a dialog on the GUI thread, and returns without waiting for it; `done` is
// called once the dialog has ended (also before returning, when the dialog cannot be opened).
using Open = std::function<void(const Done& done)>;

// Shows a dialog through `open` and blocks until it has ended: the dialog's code, or kNoDisplay.
// From another thread, the call returns once the GUI thread has gone back to its loop after the
// end, so a dialog deleted on its end (Qt::WA_DeleteOnClose) is gone by then. May be called from
// any thread, by several threads at once.
int32_t RunModal(const Open& open);

// Quits the module's own GUI thread and joins it; its QApplication is destroyed there. A dialog
// still open ends its call with kNoDisplay, and every later call answers kNoDisplay, since Qt
// makes no second QApplication in one process reliably. Without an own GUI thread, does
// nothing. Also run by a handler of the process's end, before Qt's own objects are destroyed.
// Never to be called on the GUI thread itself.
void Shutdown();

}  // namespace dialogs
