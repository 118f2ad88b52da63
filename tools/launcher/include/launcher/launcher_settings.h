#pragma once
// The launcher's keys in the shared section of the settings file: its own state, and the
// switches that every tool reads.
#include <QSize>
#include <QString>
#include <optional>

namespace framework {
class Settings;
}

namespace launcher {

enum class View { Buttons = 0, Categories = 1, Icons = 2 };
enum class IconSet { Default = 0, Classic = 1, Modern = 2 };

struct LauncherSettings {
  bool autoUpdate = true;  // look for a newer version when the window is first shown
  bool autoClose = false;  // close the launcher after starting a tool
  bool confirm = false;    // the tools ask to save the compilation before they close
  bool sleep = true;       // the system stays awake while a tool burns
  bool optimal = false;    // burn at the optimal speed
  bool saveLog = true;     // the tools save their log file
  QSize size;              // the window's size
  View view = View::Icons;
  // The shown category of the categories view; none when the stored one is none of the four.
  std::optional<int> category = 0;
  QString theme;  // the theme file's name without its extension; empty for the plain look
  IconSet icons = IconSet::Default;

  // A key that is missing or unreadable gives its default; `defaultSize` is the window's own.
  static LauncherSettings Load(const framework::Settings& settings, QSize defaultSize);
  // Writes every key; the category only when one is shown.
  void Save(framework::Settings& settings) const;
};

}  // namespace launcher
