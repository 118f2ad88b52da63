#pragma once

#include <QIcon>

namespace compilation {

// One of the frame's own command pictures, drawn by icons/draw_icons.py and compiled into this
// library: "up", "add", "new_folder", "remove", "properties", "paste", "extract",
// "extract_all", "verify" or "disc".
QIcon FrameIcon(const char* name);

}  // namespace compilation
