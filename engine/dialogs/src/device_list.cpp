#include "dialogs/device_list.h"

namespace dialogs {

DeviceList MakeDeviceList(const QStringList& devices, const QStringList& burnDevices,
                          const QString& multipleText) {
  DeviceList list;
  list.entries = devices;
  if (!burnDevices.isEmpty()) {
    const QString unit = burnDevices.first().left(2);
    for (int i = 0; i < devices.size(); ++i) {
      if (devices[i].left(2) == unit) {
        list.selected = i;
        break;
      }
    }
  }
  if (devices.size() > 1) {
    list.entries << multipleText;
    list.multiple = true;
    if (burnDevices.size() > 1) list.selected = static_cast<int>(list.entries.size()) - 1;
  }
  return list;
}

}  // namespace dialogs
