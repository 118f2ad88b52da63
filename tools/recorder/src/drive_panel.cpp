/*
 * A row with a drive box and, if asked for, a speed box. Drives are numbered from 1 outside the
 * panel and from 0 inside the box, and the methods here convert between the two; speed choices
 * stay zero-based. Signals report choices made by the user, while changes made through the methods
 * stay silent.
 */
#include "recorder/drive_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include "framework/language.h"
#include "window/tool_window.h"

namespace recorder {

// Leaves a text alone if it already marks a letter or digit. Otherwise every ampersand is doubled
// so that Qt draws it: "Copy & Burn" becomes "Copy && Burn".
QString WithOwnMnemonic(const QString& text) {
  if (window::MnemonicLetter(text).isLetterOrNumber()) return text;
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

QString WithMnemonic(const QString& text) {
  if (window::MnemonicLetter(text).isLetterOrNumber()) return text;
  // The escaping comes first, since it would otherwise double the marker added here. "Speed:"
  // becomes "&Speed:".
  return QLatin1Char('&') + WithOwnMnemonic(text);
}

DrivePanel::DrivePanel(bool withSpeeds, QWidget* parent)
    : QWidget(parent), driveLabel_(new QLabel), drives_(new QComboBox) {
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  drives_->setMinimumContentsLength(26);
  drives_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  driveLabel_->setBuddy(drives_);
  layout->addWidget(driveLabel_, 0, 0);
  layout->addWidget(drives_, 1, 0);
  // activated fires only on the user's choice, unlike currentIndexChanged, so SetDrives and
  // ChooseDrive do not set off DriveChosen.
  connect(drives_, &QComboBox::activated, this, [this](int index) { emit DriveChosen(index + 1); });
  if (withSpeeds) {
    speedLabel_ = new QLabel;
    speedBox_ = new QComboBox;
    speedBox_->setMinimumContentsLength(5);
    speedBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    speedLabel_->setBuddy(speedBox_);
    layout->addWidget(speedLabel_, 0, 1);
    layout->addWidget(speedBox_, 1, 1);
    connect(speedBox_, &QComboBox::activated, this, &DrivePanel::SpeedChosen);
  }
  layout->setColumnStretch(2, 1);
}

void DrivePanel::AddTexts(framework::TextTable& texts) {
  texts.Add(QStringLiteral("Menus"), QStringLiteral("Drive"), QStringLiteral("Drive"),
            [this](const QString& t) { driveLabel_->setText(WithMnemonic(t + QLatin1Char(':'))); });
  if (speedLabel_) {
    texts.Add(
        QStringLiteral("v7.0"), QStringLiteral("Speed"), QStringLiteral("Speed"),
        [this](const QString& t) { speedLabel_->setText(WithMnemonic(t + QLatin1Char(':'))); });
  }
}

void DrivePanel::SetDrives(const QStringList& entries) {
  drives_->clear();
  drives_->addItems(entries);
}

// An empty box has index -1, which gives slot 0.
int DrivePanel::DriveSlot() const { return drives_->currentIndex() + 1; }

QString DrivePanel::DriveEntry() const { return drives_->currentText(); }

void DrivePanel::ChooseDrive(int slot) { drives_->setCurrentIndex(slot - 1); }

void DrivePanel::ShowSpeeds(const SpeedList& list, int choice) {
  // The list is kept even when the panel has no speed box.
  speeds_ = list;
  if (!speedBox_) return;
  speedBox_->clear();
  speedBox_->addItems(list.entries);
  speedBox_->setCurrentIndex(choice);
}

// -1 stands both for a panel without a speed box and for a box with nothing selected.
int DrivePanel::SpeedChoice() const { return speedBox_ ? speedBox_->currentIndex() : -1; }

}  // namespace recorder
