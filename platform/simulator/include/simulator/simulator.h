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

}  // namespace platform::simulator
