#pragma once
// The launcher's settings form: the switches that the launcher and every tool share. The file
// is written with the launcher's next save, not here.
#include <QDialog>

class QCheckBox;

namespace launcher {

struct LauncherSettings;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  SettingsDialog(LauncherSettings& settings, QWidget* parent);

  // The shell menu switch: shown, but off and disabled, since no shell extension is installed.
  QCheckBox* ShellSwitch() const { return shell_; }

 private:
  void Accept();

  LauncherSettings& settings_;
  QCheckBox* confirm_;
  QCheckBox* autoClose_;
  QCheckBox* sleep_;
  QCheckBox* optimal_;
  QCheckBox* saveLog_;
  QCheckBox* shell_;
};

}  // namespace launcher
