#pragma once
// DrvLib::SGDriver: the system's drives, reached through the platform's SCSI transport (the
// kernel's SG_IO, or the simulated recorder). Interface kind 0.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "devices/device_identity.h"
#include "devices/driver.h"
#include "platform/scsi.h"

namespace DrvLib {

// One drive found by Scan.
struct SGDeviceRecord {
  DeviceIdentity identity;
  // The standard INQUIRY reply: 56 bytes asked for, the rest zero.
  std::array<uint8_t, 96> inquiry{};
  platform::scsi::DriveInfo drive;
};

// How the driver lists and opens drives: the platform's transport, or a test's fake.
struct DriveAccess {
  std::function<std::vector<platform::scsi::DriveInfo>()> list;
  std::function<std::unique_ptr<platform::scsi::Device>(const platform::scsi::DriveInfo&)> open;

  static DriveAccess Platform();
};

class SGDriver final : public Driver {
 public:
  // `log` receives the devices' failure lines and outlives the driver and its devices.
  static std::shared_ptr<SGDriver> Create(ILogger& log,
                                          DriveAccess access = DriveAccess::Platform());

  bool Scan() override;
  size_t GetDeviceCount() const override { return records_.size(); }
  const DeviceIdentity* GetDeviceRecord(size_t index) const override;
  const SGDeviceRecord* GetRecord(size_t index) const;
  std::unique_ptr<MMDevice> CreateDevice(size_t index) override;
  KWideString GetDeviceName(const MMDevice& device) const override;
  InterfaceKind GetInterfaceKind() const override { return InterfaceKind::kSystem; }

  // Opens a drive for a device of this driver; null when it cannot.
  std::unique_ptr<platform::scsi::Device> Open(const platform::scsi::DriveInfo& drive) const;

 private:
  struct Token {};

 public:
  SGDriver(Token, ILogger& log, DriveAccess access) : log_(log), access_(std::move(access)) {}

 private:
  ILogger& log_;
  DriveAccess access_;
  std::vector<SGDeviceRecord> records_;
};

}  // namespace DrvLib
