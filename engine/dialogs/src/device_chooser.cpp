#include "dialogs/device_chooser.h"

#include <QPointer>

#include "dialogs/common.h"
#include "dialogs/multi_device_dialog.h"

namespace dialogs {

DeviceEntries ListDevices(const QStringList& devices, const QStringList& burnDevices,
                          const QString& multipleText) {
  DeviceEntries list;
  list.entries = devices;
  const QString first = burnDevices.isEmpty() ? QString() : burnDevices.first().left(2);
  if (first.size() == 2) {
    for (qsizetype i = 0; i < devices.size(); ++i) {
      if (devices[i].left(2) == first) {
        list.selected = int(i);
        break;
      }
    }
  }
  if (devices.size() > 1) {
    list.hasMultiple = true;
    list.entries << multipleText;
    if (burnDevices.size() > 1) list.selected = int(list.entries.size()) - 1;
  }
  return list;
}

DeviceChooser::DeviceChooser(const VxDialogsTable& table, QWidget* parent)
    : QComboBox(parent), engine_(table) {
  setObjectName(QStringLiteral("device"));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(this, &QComboBox::activated, this, &DeviceChooser::Picked);
}

void DeviceChooser::Fill() {
  const DeviceEntries list =
      ListDevices(engine_.Devices(true), engine_.BurnDevices(), engine_.Text(kMultipleDevicesText));
  // A refill is no choice of the user's: activated() comes only from the user.
  clear();
  addItems(list.entries);
  setCurrentIndex(list.selected);
  hasMultiple_ = list.hasMultiple;
}

void DeviceChooser::Picked(int index) {
  if (index < 0) return;
  if (hasMultiple_ && index == count() - 1) {
    // The child goes with its parent window: an end that comes while the window is being
    // destroyed finds no list any more.
    OpenMultiDeviceDialog(engine_.Table(), window(), [list = QPointer(this)](int32_t result) {
      if (!list) return;
      list->Fill();
      emit list->DevicesChosen(result);
    });
    return;
  }
  const std::u16string name = ToVx(itemText(index));
  emit BurnDeviceSet(engine_->SetBurnDevice(name.c_str()));
}

QSize DeviceChooser::sizeHint() const {
  QSize size = QComboBox::sizeHint();
  size.rwidth() += 2 * fontMetrics().averageCharWidth();
  return size;
}

}  // namespace dialogs
