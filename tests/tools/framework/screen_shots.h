#pragma once
// What the programs that take pictures of the tools' windows share: their arguments, the
// settings file that names the theme, the tool's context over it, and a window's picture.
// screenshots.sh runs them under a virtual display: the plain look, both themes, and both
// themes at 200 %.
//
//   PROGRAM OUTPUT_FOLDER THEME [VARIANT]
//
// THEME is Light, Dark or empty for the plain look; VARIANT is the program's own (a mode of
// the tool).
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "framework/desktop.h"
#include "framework/tool_context.h"
#include "tools_test_support.h"
#include "window/tool_window.h"

namespace toolstest {

struct ScreenRun {
  QString out;      // the folder of the pictures, made
  QString theme;    // Light, Dark or empty
  QString variant;  // upper case; empty when none is given
};

// The run's arguments; none without an output folder.
inline std::optional<ScreenRun> ScreenArguments() {
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2) return std::nullopt;
  ScreenRun run{arguments.at(1), arguments.value(2), arguments.value(3).toUpper()};
  QDir().mkpath(run.out);
  return run;
}

// A settings file at `ini` naming `theme`, with `more` (lines of the same section, or further
// sections) after it.
inline void WriteThemeSettings(const QString& ini, const QString& theme,
                               const QByteArray& more = {}) {
  WriteFile(ini, "[Quillmere]\nTheme=" + theme.toUtf8() + "\n" + more);
}

// The context of `tool` over the settings file `ini`, with the build's programs, language files
// and themes, and the theme the file names applied.
inline std::unique_ptr<framework::ToolContext> ThemedContext(
    const QString& tool, const QString& ini,
    std::unique_ptr<framework::Desktop> desktop = nullptr) {
  auto context = std::make_unique<framework::ToolContext>(
      tool, std::move(desktop), QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"),
      ini);
  window::ApplyTheme(*context);
  return context;
}

// The picture of `widget` as `folder`/`name`.png, once the layouts a change of text asked for
// are done, as the screen would show them.
inline void SaveShot(QWidget& widget, const QString& folder, const QString& name) {
  QCoreApplication::sendPostedEvents();
  widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace toolstest
