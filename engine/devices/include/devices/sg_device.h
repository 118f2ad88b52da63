#pragma once
// DrvLib::SGDevice: a physical device whose commands travel over the platform's SCSI
// transport. It holds its driver, and the drive open unless told to close it after each
// command.
#include <memory>

#include "devices/physical_device.h"
#include "devices/sg_driver.h"
#include "platform/scsi.h"

namespace DrvLib {

class SGDevice final : public PhysicalDevice {
 public:
  // The transport waits at least this long for any command: a drive that is busy with a
  // previous command may take a while to accept the next one.
  static constexpr Milliseconds kMinimumTransportTimeout{120'000};

  // `open` is the drive opened already.
  SGDevice(std::shared_ptr<SGDriver> driver, SGDeviceRecord record,
           std::unique_ptr<platform::scsi::Device> open, ILogger& log);

  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override { return status_; }
  Driver* GetDriver() const override { return driver_.get(); }
  void SetCloseAfterCommand(bool close) override;
  const SGDeviceRecord& GetRecord() const { return record_; }
  bool IsOpen() const { return device_ != nullptr; }

  bool SetMediaChangeNotification(bool enable) override;
  int32_t LockExclusiveAccess() override;
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override;
  bool GetDeviceInformationEx(DeviceInformation& info) override;

  bool OpenDeviceHandle();
  void CloseDeviceHandle();

 protected:
  std::optional<size_t> ExecuteCommand(const CommandDescriptor& command, Milliseconds timeout,
                                       const DataTransfer& data) override;

 private:
  void Failed(uint8_t scsiStatus, const SenseData& sense);

  std::shared_ptr<SGDriver> driver_;
  SGDeviceRecord record_;
  std::unique_ptr<platform::scsi::Device> device_;
  bool closeAfterCommand_ = false;
  SenseData sense_{};
  CommandStatus status_{};
};

}  // namespace DrvLib
