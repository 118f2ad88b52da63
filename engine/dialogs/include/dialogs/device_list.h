#pragma once
// The device list of the burn and erase dialogs: the recorders, the burn device selected, and
// "Multiple devices" last when there is more than one recorder to choose from.
#include <QString>
#include <QStringList>

namespace dialogs {

struct DeviceList {
  QStringList entries;    // the recorders, then the entry for several devices when offered
  int selected = -1;      // the entry shown as chosen; -1 none
  bool multiple = false;  // the last entry stands for several devices
};

// `devices` (GetDevices, recorders only) and the selected burn devices (GetBurnDevices): the
// entry of the first burn device is chosen, compared by the first two characters (the drive's
// letter and colon) exactly; the entry for several devices (`multipleText`) is chosen when
// several burn devices are selected.
DeviceList MakeDeviceList(const QStringList& devices, const QStringList& burnDevices,
                          const QString& multipleText);

}  // namespace dialogs
