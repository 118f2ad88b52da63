#pragma once
// DrvLib::Driver: lists the drives of one way of reaching them and opens them. A driver is
// held by shared_ptr; every device it opens holds it for its own life.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/wide_string.h"
#include "devices/device_identity.h"
#include "devices/mm_device.h"

namespace DrvLib {

// The ways of reaching drives, as the C interface numbers them.
enum class InterfaceKind : int32_t { kSystem = 0, kWinAspi = 1, kFrogAspi = 2 };

class Driver : public std::enable_shared_from_this<Driver> {
 public:
  virtual ~Driver() = default;

  // Rebuilds the list of drives; false only when the system's list cannot be had.
  virtual bool Scan() = 0;
  virtual size_t GetDeviceCount() const = 0;
  // The identity of a listed drive; null for an index past the list.
  virtual const DeviceIdentity* GetDeviceRecord(size_t index) const = 0;
  // Opens a listed drive; null for an index past the list or a drive that cannot be opened.
  virtual std::unique_ptr<MMDevice> CreateDevice(size_t index) = 0;
  // The display name when `device` is one of this driver's kind, else empty.
  virtual KWideString GetDeviceName(const MMDevice& device) const = 0;
  virtual InterfaceKind GetInterfaceKind() const = 0;
};

}  // namespace DrvLib
