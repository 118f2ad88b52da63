#pragma once
// Every window and dialog of a program opens inside the usable area of its screen, at any scale:
// a stored or default size larger than the area is cut to it, and a place that would put part
// of the frame off the area is moved onto it. The frame that the window manager draws is known
// only once a window is on the screen, and not always then: room of kFrameReserve at least is
// kept for it.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace widgets {

// Room for a title bar and borders, in the program's own (scaled) pixels: enough at 100 %, more
// than enough at 200 %, where the window manager's frame does not grow with the scale.
inline constexpr QMargins kFrameReserve{6, 32, 6, 6};

// The geometry (without frame) that a window of `geometry` with `frame` around it takes so that
// the whole of it lies inside `usable`: no larger than the area, no smaller than `minimum`, moved
// as little as it must be. A window whose minimum exceeds the area keeps its top-left corner on it.
QRect FitInto(const QRect& geometry, const QMargins& frame, const QSize& minimum,
              const QRect& usable);

// Places `window` on its screen as FitInto says; a maximized or full-screen one is left alone.
void FitOnScreen(QWidget* window);

// From now on, every window and dialog of the application is fitted as it is shown (and once
// more when its first layout has settled). Calling it again changes nothing.
void KeepWindowsOnScreen();

// The same for `window` alone, for a window shown in an application whose other windows are
// not ours to move.
void KeepOnScreen(QWidget* window);

}  // namespace widgets
