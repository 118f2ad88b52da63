/*
 * Carries the launcher's state between the shared section of the settings and a LauncherSettings
 * value. Load begins with the struct's own defaults, replaces them with what is stored and brings
 * the view, category and icon set numbers into range; Save puts the values back under the same
 * keys. Save fills the Settings object but does not write the file: LauncherWindow::SaveSettings
 * does that with a second call.
 */
#include "launcher/launcher_settings.h"

#include "framework/settings.h"
#include "launcher/tool_table.h"

namespace launcher {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);

QString Key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

LauncherSettings LauncherSettings::Load(const framework::Settings& settings, QSize defaultSize) {
  LauncherSettings s;
  // The fallback handed in is the member's initial value, so a switch's default is written down in
  // one place, the struct.
  const auto flag = [&](const char* key, bool fallback) {
    return settings.Boolean(kSection, Key(key), fallback);
  };
  s.autoUpdate = flag("AutoUpdate", s.autoUpdate);
  s.autoClose = flag("AutoClose", s.autoClose);
  s.confirm = flag("Confirm", s.confirm);
  s.sleep = flag("Sleep", s.sleep);
  s.optimal = flag("Optimal", s.optimal);
  s.saveLog = flag("SaveLog", s.saveLog);
  s.size = QSize(settings.Integer(kSection, Key("Width"), defaultSize.width()),
                 settings.Integer(kSection, Key("Height"), defaultSize.height()));
  // A view that is none of the three leaves the window as it is made: the icons view.
  switch (settings.Integer(kSection, Key("UI19"), static_cast<int>(View::Icons))) {
    case static_cast<int>(View::Buttons):
      s.view = View::Buttons;
      break;
    case static_cast<int>(View::Categories):
      s.view = View::Categories;
      break;
    // Takes in 2, the icons view itself, and stray numbers such as 7. The window uses the view as
    // an index, so a number outside the enum must not get through.
    default:
      s.view = View::Icons;
      break;
  }
  const int category = settings.Integer(kSection, Key("Category"), 0);
  // 3 is kept as the last category; 4 or -1 becomes no category, which the window shows as an
  // empty page.
  s.category =
      category >= 0 && category < kCategories ? std::optional<int>(category) : std::nullopt;
  s.theme = settings.Text(kSection, Key("Theme"));
  switch (settings.Integer(kSection, Key("Icons"), static_cast<int>(IconSet::Default))) {
    case static_cast<int>(IconSet::Classic):
      s.icons = IconSet::Classic;
      break;
    case static_cast<int>(IconSet::Modern):
      s.icons = IconSet::Modern;
      break;
    default:
      s.icons = IconSet::Default;
      break;
  }
  return s;
}

void LauncherSettings::Save(framework::Settings& settings) const {
  const auto flag = [&](const char* key, bool value) {
    settings.SetBoolean(kSection, Key(key), value);
  };
  flag("AutoUpdate", autoUpdate);
  flag("AutoClose", autoClose);
  flag("Confirm", confirm);
  flag("Sleep", sleep);
  flag("Optimal", optimal);
  settings.SetInteger(kSection, Key("Height"), size.height());
  settings.SetInteger(kSection, Key("Width"), size.width());
  flag("SaveLog", saveLog);
  settings.SetInteger(kSection, Key("Icons"), static_cast<int>(icons));
  settings.SetText(kSection, Key("Theme"), theme);
  settings.SetInteger(kSection, Key("UI19"), static_cast<int>(view));
  // With no category shown, the key is left as it is instead of being given a made-up number.
  if (category) settings.SetInteger(kSection, Key("Category"), *category);
}

}  // namespace launcher
