#pragma once
// DrvLib::ASPIDriver: the drives behind the host adapters of an ASPI layer (platform/aspi.h),
// a module loaded by file name whose two entry points are bound by name. Interface kinds 1 and
// 2 choose which entries of the layer table are tried; the first that loads with both entry
// points and reports host adapters makes the driver.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/language_manager.h"
#include "core/logger.h"
#include "devices/device_identity.h"
#include "devices/driver.h"
#include "platform/aspi.h"

namespace DrvLib {

// One entry of the layer table: the module's file name and the names of its entry points.
struct AspiLayerEntry {
  const char* module;
  const char* execute;
  const char* supportInfo;
};

// The entries that an interface kind tries, in order.
std::vector<AspiLayerEntry> AspiLayersFor(InterfaceKind kind);

// A loaded layer: its entry points, and what keeps them loaded.
struct AspiLayer {
  std::shared_ptr<const void> module;
  platform::aspi::ExecuteFn execute = nullptr;
  platform::aspi::SupportInfoFn supportInfo = nullptr;
};

// Loads a layer with both entry points; nothing when the module or either entry point is not
// there.
using AspiLayerLoader = std::function<std::optional<AspiLayer>(const AspiLayerEntry&)>;
// The module as platform::Library::Load finds it. A module, once loaded, stays loaded for the
// life of the process: the drives it opened may be closed late at exit.
std::optional<AspiLayer> LoadAspiLayer(const AspiLayerEntry& entry);

class ASPIDriver final : public Driver {
 public:
  // Throws KException (VX_ASPI_ERROR) with "ASPI library not found!" when no entry of `kind`
  // loads, "No host adapters found" when the layer reports none, and "Error initializing ASPI
  // library" when it reports anything else than success. `log` receives the devices' failure
  // lines and `texts` gives the texts of their status lines; both outlive the driver.
  static std::shared_ptr<ASPIDriver> Create(ILogger& log, const LanguageManager& texts,
                                            InterfaceKind kind,
                                            const AspiLayerLoader& load = LoadAspiLayer);

  bool Scan() override;
  size_t GetDeviceCount() const override { return identities_.size(); }
  const DeviceIdentity* GetDeviceRecord(size_t index) const override;
  std::unique_ptr<MMDevice> CreateDevice(size_t index) override;
  KWideString GetDeviceName(const MMDevice& device) const override;
  InterfaceKind GetInterfaceKind() const override { return kind_; }

  // The layer's support information: its status in the high byte, the number of host adapters
  // in the low one.
  uint16_t SupportInfo() const { return support_; }
  const char* LayerName() const { return entry_.module; }
  const AspiLayer& Layer() const { return layer_; }
  ILogger& Log() const { return log_; }
  const LanguageManager& Texts() const { return texts_; }

 private:
  struct Token {};
  // The drive letter of a unit: the layer's disk information, else the system's drive at the
  // same host and target; 0 when neither tells.
  char DriveLetter(uint8_t adapter, uint8_t target, uint8_t lun) const;

 public:
  ASPIDriver(Token, ILogger& log, const LanguageManager& texts, InterfaceKind kind,
             AspiLayerEntry entry, AspiLayer layer, uint16_t support);

 private:
  ILogger& log_;
  const LanguageManager& texts_;
  const InterfaceKind kind_;
  const AspiLayerEntry entry_;
  const AspiLayer layer_;
  const uint16_t support_;
  std::vector<DeviceIdentity> identities_;
};

// Create with every failure turned into no driver: the device manager's factory of `kind`.
std::shared_ptr<Driver> MakeASPIDriver(ILogger& log, const LanguageManager& texts,
                                       InterfaceKind kind);

}  // namespace DrvLib
