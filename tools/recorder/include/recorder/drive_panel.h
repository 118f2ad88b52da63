#pragma once
// The drive panel of the disc tools: the drive list, as the start filled it, and, for the
// tools that write, the write-speed list of the medium in it. Choosing a drive or a speed is
// told by signal only when the user chooses; filling the lists says nothing.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "recorder/speed_list.h"

class QComboBox;
class QLabel;

namespace framework {
class TextTable;
}

namespace recorder {

class DrivePanel : public QWidget {
  Q_OBJECT

 public:
  explicit DrivePanel(bool withSpeeds, QWidget* parent = nullptr);

  // The "Drive:" and "Speed:" captions in `texts`.
  void AddTexts(framework::TextTable& texts);

  void SetDrives(const QStringList& entries);
  // The chosen drive's slot in the component's device list (1-based); 0 when none.
  int DriveSlot() const;
  QString DriveEntry() const;
  void ChooseDrive(int slot);

  void ShowSpeeds(const SpeedList& list, int choice);
  const SpeedList& Speeds() const { return speeds_; }
  int SpeedChoice() const;

  QComboBox& DriveList() const { return *drives_; }
  QComboBox& SpeedBox() const { return *speedBox_; }

 signals:
  void DriveChosen(int slot);
  void SpeedChosen(int position);

 private:
  QLabel* driveLabel_;
  QComboBox* drives_;
  QLabel* speedLabel_ = nullptr;
  QComboBox* speedBox_ = nullptr;
  SpeedList speeds_;
};

// A caption with its first letter as the key that reaches its field ("&Drive:"), unless the text
// marks a letter of its own ("E&ject disc"), which it keeps; any other "&" is a plain one.
QString WithMnemonic(const QString& text);
// A caption that keeps the letter it marks itself and otherwise marks none, its "&" plain ones:
// the window gives it a letter that is free beside its menus and other controls.
QString WithOwnMnemonic(const QString& text);

}  // namespace recorder
