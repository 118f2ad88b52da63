#pragma once
// The recorder list of the burn and the erase dialog: every recorder, and "Multiple devices"
// last when more than one is listed. The list reacts to what the user picks (activated), never
// to a refill: picking a recorder makes it the burn device; picking "Multiple devices" opens
// the multi-device dialog as a child, and the list is filled again once it has ended.
#include <QComboBox>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "dialogs/engine_link.h"

namespace dialogs {

// What the list shows for `devices` (the recorders) and `burnDevices`: the entries, the one
// selected (-1 none), and whether the last one is "Multiple devices" (`multipleText`). A
// recorder is selected when its drive letter is the first burn device's; "Multiple devices"
// when more than one burn device is set.
struct DeviceEntries {
  QStringList entries;
  int selected = -1;
  bool hasMultiple = false;
};
DeviceEntries ListDevices(const QStringList& devices, const QStringList& burnDevices,
                          const QString& multipleText);

class DeviceChooser : public QComboBox {
  Q_OBJECT

 public:
  // The object name is "device".
  DeviceChooser(const VxDialogsTable& table, QWidget* parent = nullptr);

  // Fills the list anew from the engine's recorders and burn devices.
  void Fill();

  // Wide enough for the longest name under a style sheet too, whose arrow box the size
  // QComboBox asks for leaves out.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The user picked a recorder, which the engine was asked to make the burn device: its answer.
  void BurnDeviceSet(int32_t result);
  // The multi-device dialog has ended (its refusals it has shown itself) and the list is
  // filled again.
  void DevicesChosen(int32_t result);

 private:
  void Picked(int index);

  EngineLink engine_;
  bool hasMultiple_ = false;
};

}  // namespace dialogs
