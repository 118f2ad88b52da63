// The driver's way to the machine's drives: the platform's SCSI transport.
#include "devices/sg_driver.h"

namespace DrvLib {

DriveAccess DriveAccess::Platform() {
  return {[] { return platform::scsi::ListDrives(); },
          [](const platform::scsi::DriveInfo& drive) { return platform::scsi::Open(drive); }};
}

}  // namespace DrvLib
