#pragma once
// The target check of the tools that write a disc: whether the disc in the target recorder
// can be written as it is, must be erased first (the erase offer), or must be changed (the
// insert prompt), and the prompt itself, which opens the target's tray and waits for the user.
#include <QDialog>
#include <QString>

#include "recorder/disc_description.h"
#include "recorder/drive_scan.h"

class QLabel;
class QPushButton;

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

enum class TargetState {
  NoDisc,
  Blank,        // written as it is
  Erasable,     // holds data, and can be erased first: the erase offer
  NotWritable,  // holds data that cannot be erased: another disc is asked for
};

// An overwritable disc holds data when its first track carries a file system; a first track
// that cannot be read counts as holding data, so that nothing is written over unasked. Any
// other disc is blank by its status, or by a used size of 0.
TargetState CheckTarget(const DiscState& disc, DiscSource& source);

// The insert prompt: "Waiting for disc [E:]", the caller's message and medium lines, OK and
// Cancel. When shown it unlocks and opens the target's tray; Cancel (and Esc) answer only
// once the tray is open. Accepted means the user went on and the target is to be checked
// again.
class InsertDiscPrompt : public QDialog {
  Q_OBJECT

 public:
  struct Words {
    QString caption = QStringLiteral("Waiting for disc");
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
  };
  // `slot` is the target's place in the component's device list; `letter` its drive letter.
  InsertDiscPrompt(framework::sdk::TYarrowkinSDK& sdk, int slot, const QString& letter,
                   const QString& message, const QString& media, const Words& words,
                   QWidget* parent = nullptr);
  bool TrayOpened() const { return trayOpened_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void OpenTray();

  framework::sdk::TYarrowkinSDK& sdk_;
  int slot_;
  bool started_ = false;
  bool trayOpened_ = false;
  QPushButton* cancel_;
};

}  // namespace recorder
