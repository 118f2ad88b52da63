/*
 * Stores a window's place and size in the settings and decides whether that place can still be
 * used on the given screens.
 */
#include "framework/window_state.h"

#include <algorithm>

#include "framework/settings.h"

namespace framework {
namespace {
// How much of a window's top edge must be on a screen for the user to grab it.
constexpr int kGrabHeight = 24;
constexpr int kGrabWidth = 64;
}  // namespace

WindowState WindowState::Load(const Settings& settings, const QString& section) {
  WindowState state;
  const int width = settings.Integer(section, QStringLiteral("Width"), 0);
  const int height = settings.Integer(section, QStringLiteral("Height"), 0);
  // Both sizes must be positive; a missing one reads as 0, and the stored position is then
  // ignored.
  if (width > 0 && height > 0) {
    state.geometry = QRect(settings.Integer(section, QStringLiteral("Left"), 0),
                           settings.Integer(section, QStringLiteral("Top"), 0), width, height);
  }
  state.maximized = settings.Boolean(section, QStringLiteral("Maximized"), false);
  return state;
}

void WindowState::Save(Settings& settings, const QString& section) const {
  // Without a valid geometry the stored numbers stay and only the maximized flag is written.
  if (geometry.isValid()) {
    settings.SetInteger(section, QStringLiteral("Left"), geometry.left());
    settings.SetInteger(section, QStringLiteral("Top"), geometry.top());
    settings.SetInteger(section, QStringLiteral("Width"), geometry.width());
    settings.SetInteger(section, QStringLiteral("Height"), geometry.height());
  }
  settings.SetBoolean(section, QStringLiteral("Maximized"), maximized);
}

QRect WindowState::Usable(const std::vector<QRect>& screens) const {
  if (!geometry.isValid()) return {};
  const QRect grab(geometry.left(), geometry.top(), std::min(geometry.width(), kGrabWidth),
                   kGrabHeight);
  for (const QRect& screen : screens) {
    // 32 pixels are enough, or the full width of a narrower window. On a screen from 0 to 1919, a
    // wide window at left 1880 shows 40 and passes, while one at 1900 shows 20 and fails.
    if (screen.intersected(grab).width() >= std::min(grab.width(), kGrabWidth / 2)) {
      return geometry;
    }
  }
  return {};
}

}  // namespace framework
