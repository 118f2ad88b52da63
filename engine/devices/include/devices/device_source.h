#pragma once
// How operations of the device layer reach the engine's drives when they are addressed as the
// C interface addresses them. The engine's device manager implements it.
#include <cstdint>
#include <memory>

#include "core/wide_string.h"
#include "devices/mm_device.h"

namespace DrvLib {

class IDeviceSource {
 public:
  virtual ~IDeviceSource() = default;
  // A burn-device selector: 0 and up an entry of the burn list, -1 the burn devices (one
  // device for several), -2 the read device. Null when there is none.
  virtual std::unique_ptr<MMDevice> GetBurnDevice(int32_t selector) = 0;
  // The device found by the first two characters of `name` (a drive letter and colon, or
  // "#" for the image recorder); null when there is none.
  virtual std::unique_ptr<MMDevice> OpenDeviceByName(const KWideString& name) = 0;
};

}  // namespace DrvLib
