#pragma once
// What a running tool holds for its whole life: the shared settings, its own temporary
// folder, the language read once, and the desktop session. Made once in main().
#include <QString>
#include <memory>

#include "framework/desktop.h"
#include "framework/settings.h"

namespace framework {

// The suite's version as the programs show it.
inline constexpr const char* kSuiteVersion = "19.4";
// The suite's name in window titles and message boxes.
inline constexpr const char* kSuiteName = "Quillmere";

class ToolContext {
 public:
  // `application` is the program's name ("imagent"); its desktop entry is
  // "quillmere-<application>". `programFolder` holds the programs, the language files, the
  // themes and the user guide; empty: the running program's own folder.
  explicit ToolContext(QString application, std::unique_ptr<Desktop> desktop = nullptr,
                       QString programFolder = {}, QString settingsFile = {});

  const QString& Application() const { return application_; }
  const QString& ProgramFolder() const { return programFolder_; }
  Settings& SharedSettings() { return settings_; }
  Desktop& Session() { return *desktop_; }
  // This process's temporary folder, with a trailing "/".
  const QString& TempFolder() const { return temp_.Path(); }

  // The user guide that Help opens; empty when it is not installed.
  QString HelpFile() const;
  // The style sheet of the theme the settings name ("Theme"); empty for the plain look or
  // when the theme's file is missing.
  QString ThemeFile() const;
  // The program `name` beside this one; empty when it is not there.
  QString SiblingProgram(const QString& name) const;

 private:
  QString application_;
  QString programFolder_;
  Settings settings_;
  ProcessTempFolder temp_;
  std::unique_ptr<Desktop> desktop_;
};

}  // namespace framework
