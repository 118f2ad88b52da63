#pragma once
// The suite's look: the plain one, or a theme, which is a style sheet beside the programs
// (themes/<Name>.qss) named by the "Theme" value of the shared settings.
#include <QString>

namespace widgets {

// The style sheet of the theme `name` in `programFolder`; empty for no name, or for a name that
// is not a plain file name there, or a file that is not there.
QString ThemeFileIn(const QString& programFolder, const QString& name);

// The "Theme" value of the shared section of the settings file `settingsFile`; empty when the
// file or the value is missing.
QString ThemeNameIn(const QString& settingsFile);

// The suite's settings file: $APPDATA when set, else the XDG configuration folder, then
// "Quillmere/Quillmere/quillmere.ini".
QString SharedSettingsFile();

// Applies the style sheet `file` to the whole application, with its palette; an empty name, or
// a file that cannot be read, brings the plain look back.
void ApplyThemeFile(const QString& file);

}  // namespace widgets
