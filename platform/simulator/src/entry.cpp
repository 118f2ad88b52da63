// The module's one export: the SCSI layer looks it up by name after loading the module.
#include "platform/scsi.h"
#include "simulator/simulator.h"

extern "C" __attribute__((visibility("default"))) platform::scsi::Device*
QuillmereOpenSimulatedDrive(const platform::scsi::DriveInfo& drive, std::string* error) {
  static_assert(
      std::is_same_v<decltype(&QuillmereOpenSimulatedDrive), platform::scsi::SimulatorEntry>);
  try {
    return platform::simulator::OpenSimulatedDrive(drive, error).release();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}
