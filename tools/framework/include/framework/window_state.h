#pragma once
// Where a window was and how large, kept in its tool's section of the settings. A stored place
// that no screen shows any more (a monitor unplugged) is not restored.
#include <QRect>
#include <QString>
#include <vector>

namespace framework {

class Settings;

struct WindowState {
  QRect geometry;  // empty: the window's own default
  bool maximized = false;

  static WindowState Load(const Settings& settings, const QString& section);
  void Save(Settings& settings, const QString& section) const;
  // The geometry to restore on these screens: the stored one when at least a corner of its
  // title area lies on one of them, else an empty rectangle.
  QRect Usable(const std::vector<QRect>& screens) const;
};

}  // namespace framework
