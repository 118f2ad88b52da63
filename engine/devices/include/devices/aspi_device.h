#pragma once
// DrvLib::ASPIDevice: a physical device whose commands are execute requests of an ASPI layer.
// Each device has its own request block and completion event, so it carries one command at a
// time; it holds its driver, and with it the layer, for its own life.
#include <memory>
#include <optional>
#include <span>

#include "devices/aspi_driver.h"
#include "devices/physical_device.h"
#include "platform/aspi.h"

namespace DrvLib {

// The text id of a request's status, host adapter status and target status; nothing for
// those that have no text (success among them).
std::optional<int32_t> AspiStatusText(uint8_t status, uint8_t hostStatus, uint8_t targetStatus);
// The text id that the sense area adds to a status text of "Check condition": the sense key's
// text; nothing for an empty sense area. Other status texts stand as they are.
std::optional<int32_t> AspiDecodeSense(std::optional<int32_t> statusText,
                                       std::span<const uint8_t> senseArea);

class ASPIDevice final : public PhysicalDevice {
 public:
  // A layer never waits less than this for a command.
  static constexpr Milliseconds kMinimumWait{10'000};

  ASPIDevice(std::shared_ptr<ASPIDriver> driver, const DeviceIdentity& identity);

  // Whether the system gave the device its completion event; a device without one is not
  // handed out.
  bool Valid() const { return event_.Valid(); }

  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override;
  Driver* GetDriver() const override { return driver_.get(); }
  // Linux sends no media-change notice that an engine could switch off: nothing to do.
  bool SetMediaChangeNotification(bool) override { return true; }
  bool GetDeviceInformationEx(DeviceInformation& info) override;

  // Points the device at another unit: the scan probes every address with one device.
  void SetAddress(uint8_t adapter, uint8_t target, uint8_t lun);
  // One command, as the scan sends it to every address: not logged as a failed command of
  // the drive, nor is the answer that no unit is there.
  std::optional<size_t> Probe(const CommandDescriptor& command, Milliseconds timeout,
                              const DataTransfer& data);

 protected:
  std::optional<size_t> ExecuteCommand(const CommandDescriptor& command, Milliseconds timeout,
                                       const DataTransfer& data) override;

 private:
  void LogStatus();

  std::shared_ptr<ASPIDriver> driver_;
  platform::aspi::ExecuteRequest request_{};
  platform::aspi::CompletionEvent event_;
  SenseData sense_{};
  bool probing_ = false;
};

}  // namespace DrvLib
