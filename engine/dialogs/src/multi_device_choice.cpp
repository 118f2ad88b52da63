/*
 * Matches the recorders on offer with the engine's burn devices and carries a new selection over
 * to the engine. PreSelected returns one flag per device, in the order of the list, and
 * ApplyChoice needs its flags in that same order.
 */
#include "dialogs/multi_device_choice.h"

#include "dialogs/engine_link.h"

namespace dialogs {
namespace {

// Only the first two characters count, so "D: one" and "D: two" are the same device.
QString LetterOf(const QString& name) { return name.left(2); }

}  // namespace

std::vector<bool> PreSelected(const QStringList& devices, const QStringList& burnDevices) {
  std::vector<bool> selected;
  for (const QString& device : devices) {
    bool burns = false;
    for (const QString& burnDevice : burnDevices) {
      // A burn device that can no longer be opened has an empty name, which is no letter.
      if (burnDevice.size() >= 2 && LetterOf(burnDevice) == LetterOf(device)) burns = true;
    }
    selected.push_back(burns);
  }
  return selected;
}

Refusal ApplyChoice(const EngineLink& engine, const QStringList& devices,
                    const std::vector<bool>& selected) {
  // The first refusal is kept; the devices after it are still tried.
  Refusal first;
  const auto apply = [&](bool add) {
    for (qsizetype i = 0; i < devices.size(); ++i) {
      if (selected[size_t(i)] != add) continue;
      const std::u16string name = ToVx(devices[i]);
      const int32_t result =
          add ? engine->AddBurnDevice(name.c_str()) : engine->RemoveBurnDevice(name.c_str());
      if (result != VX_OK && first.result == VX_OK) first = {result, devices[i]};
    }
  };
  // Additions go first: a change from D: to E: passes through both, not through an empty set.
  apply(true);
  apply(false);
  return first;
}

}  // namespace dialogs
