#include "launcher/settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/language.h"
#include "launcher/launcher_settings.h"

namespace launcher {

SettingsDialog::SettingsDialog(LauncherSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 12);
  layout->setSpacing(8);
  const auto box = [&](bool on) {
    auto* check = new QCheckBox(this);
    check->setChecked(on);
    layout->addWidget(check);
    return check;
  };
  confirm_ = box(settings.confirm);
  autoClose_ = box(settings.autoClose);
  sleep_ = box(settings.sleep);
  optimal_ = box(settings.optimal);
  saveLog_ = box(settings.saveLog);
  shell_ = box(false);
  shell_->setEnabled(false);
  layout->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addSpacing(12);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::Accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  const auto text = [](QCheckBox* check) {
    return [check](const QString& t) { check->setText(t); };
  };
  framework::TextTable texts;
  texts
      .Add(QStringLiteral("v3.0"), QStringLiteral("Settings"), QStringLiteral("Settings"),
           [this](const QString& t) { setWindowTitle(t); })
      .Add(QStringLiteral("v9.5"), QStringLiteral("Confirm"),
           QStringLiteral("&Ask to save compilation before exit"), text(confirm_))
      .Add(QStringLiteral("Settings"), QStringLiteral("CloseWindow"),
           QStringLiteral("&Close main window after project is launched"), text(autoClose_))
      .Add(QStringLiteral("v10.5"), QStringLiteral("Sleep"),
           QStringLiteral("&Prevent entering sleep mode"), text(sleep_))
      .Add(QStringLiteral("v17.7"), QStringLiteral("OptimalSpeed"),
           QStringLiteral("Use &optimal burn speed"), text(optimal_))
      .Add(QStringLiteral("v15.1"), QStringLiteral("SaveLog"), QStringLiteral("&Save log file"),
           text(saveLog_))
      .Add(QStringLiteral("v11.1"), QStringLiteral("Shell"),
           QStringLiteral("Add Quillmere to context menu"), text(shell_))
      .Add(QStringLiteral("Buttons"), QStringLiteral("OK"), QStringLiteral("OK"),
           [buttons](const QString& t) { buttons->button(QDialogButtonBox::Ok)->setText(t); })
      .Add(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
           [buttons](const QString& t) { buttons->button(QDialogButtonBox::Cancel)->setText(t); });
  texts.Apply();
  setMinimumWidth(454);
}

void SettingsDialog::Accept() {
  settings_.confirm = confirm_->isChecked();
  settings_.autoClose = autoClose_->isChecked();
  settings_.sleep = sleep_->isChecked();
  settings_.optimal = optimal_->isChecked();
  settings_.saveLog = saveLog_->isChecked();
  accept();
}

}  // namespace launcher
