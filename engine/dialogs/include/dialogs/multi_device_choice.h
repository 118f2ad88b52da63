#pragma once
// The rules of choosing several recorders at once: which start selected, and how a choice
// becomes the engine's set of burn devices.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace dialogs {

class EngineLink;

// For each of `devices`: whether it is one of `burnDevices`, told by the drive letter and its
// colon, the first two characters of a display name.
std::vector<bool> PreSelected(const QStringList& devices, const QStringList& burnDevices);

// The first change the engine refused: its result and the device it was for.
struct Refusal {
  int32_t result = 0;  // VX_OK: none
  QString device;
};

// Adds every selected device in list order, then removes every other one, so that the set is
// never empty on the way. A refused change (a job runs, a device has gone) does not stop the
// others; the first is given back.
Refusal ApplyChoice(const EngineLink& engine, const QStringList& devices,
                    const std::vector<bool>& selected);

}  // namespace dialogs
