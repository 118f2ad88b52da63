#pragma once
// The tools keep their windows on the screen as the engine's dialogs do.
#include "widgets/screen_fit.h"

namespace window {

using widgets::FitInto;
using widgets::FitOnScreen;
using widgets::KeepWindowsOnScreen;
using widgets::kFrameReserve;

}  // namespace window
