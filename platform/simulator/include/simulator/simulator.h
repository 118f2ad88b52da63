#pragma once
// The simulated recorder: a drive kept in a folder that answers MMC command blocks as a real
// recorder would. The module exports this through platform::scsi::kSimulatorEntry.
#include <memory>
#include <string>

#include "platform/scsi.h"

namespace platform::simulator {

// Opens the drive kept in `drive.path`; null, with a reason, when its folder or drive.ini
// cannot be used. Devices of one folder share the drive.
std::unique_ptr<scsi::Device> OpenSimulatedDrive(const scsi::DriveInfo& drive, std::string* error);

// A drive keeps its tray and speeds for the life of the process, as a real one does while it
// has power. This forgets them for every drive no device has open, as a new process finds
// them (for tests that stand for one).
void PowerOffDrives();

}  // namespace platform::simulator
