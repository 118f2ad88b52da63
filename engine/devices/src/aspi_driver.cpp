#include "devices/aspi_driver.h"

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "core/exception.h"
#include "devices/aspi_device.h"
#include "platform/library.h"
#include "platform/scsi.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace platform::aspi;

// The layer table, in the order in which the entries are tried. The second entry binds the
// entry points under the other names that some layers give them.
constexpr std::array kLayers = {
    AspiLayerEntry{kModule, kExecuteEntry, kSupportInfoEntry},
    AspiLayerEntry{kModule, "SendASAPI32Command", "GetASAPI32SupportInfo"},
    AspiLayerEntry{kModule, kExecuteEntry, kSupportInfoEntry},
};

// Standard INQUIRY (SPC-4 6.6): 56 bytes hold the identification strings, and that is what
// is asked for.
constexpr uint8_t kInquiryLength = 56;
constexpr Milliseconds kInquiryTimeout{10'000};
// Peripheral device types of optical drives (SPC-4 6.6.2), qualifier 0.
constexpr uint8_t kWriteOnceDevice = 0x04, kOpticalDevice = 0x05;

// Modules that were loaded, kept for the life of the process.
struct LoadedModules {
  std::mutex lock;
  std::map<std::string, std::shared_ptr<platform::Library>> modules;
};

LoadedModules& Modules() {
  // Never freed: the leak checker at exit would otherwise see the module go before the
  // objects it made.
  static LoadedModules* const modules = std::make_unique<LoadedModules>().release();
  return *modules;
}

}  // namespace

std::vector<AspiLayerEntry> AspiLayersFor(InterfaceKind kind) {
  if (kind == InterfaceKind::kFrogAspi) return {kLayers[2]};
  return {kLayers[0], kLayers[1]};
}

std::optional<AspiLayer> LoadAspiLayer(const AspiLayerEntry& entry) {
  LoadedModules& loaded = Modules();
  std::shared_ptr<platform::Library> module;
  {
    std::lock_guard guard(loaded.lock);
    auto& slot = loaded.modules[entry.module];
    if (!slot) slot = platform::Library::Load(entry.module);
    module = slot;
  }
  if (!module) return std::nullopt;
  AspiLayer layer;
  layer.execute = reinterpret_cast<ExecuteFn>(module->Symbol(entry.execute));
  layer.supportInfo = reinterpret_cast<SupportInfoFn>(module->Symbol(entry.supportInfo));
  if (!layer.execute || !layer.supportInfo) return std::nullopt;
  layer.module = module;
  return layer;
}

std::shared_ptr<ASPIDriver> ASPIDriver::Create(ILogger& log, const LanguageManager& texts,
                                               InterfaceKind kind, const AspiLayerLoader& load) {
  for (const AspiLayerEntry& entry : AspiLayersFor(kind)) {
    auto layer = load(entry);
    if (!layer || !layer->execute || !layer->supportInfo) continue;
    const auto support = static_cast<uint16_t>(layer->supportInfo());
    const uint8_t status = support >> 8;
    if (status == kStatusNoAdapters) throw KException(VX_ASPI_ERROR, u"No host adapters found");
    if (status != kStatusDone) throw KException(VX_ASPI_ERROR, u"Error initializing ASPI library");
    return std::make_shared<ASPIDriver>(Token{}, log, texts, kind, entry, std::move(*layer),
                                        support);
  }
  throw KException(VX_ASPI_ERROR, u"ASPI library not found!");
}

ASPIDriver::ASPIDriver(Token, ILogger& log, const LanguageManager& texts, InterfaceKind kind,
                       AspiLayerEntry entry, AspiLayer layer, uint16_t support)
    : log_(log),
      texts_(texts),
      kind_(kind),
      entry_(entry),
      layer_(std::move(layer)),
      support_(support) {}

bool ASPIDriver::Scan() {
  identities_.clear();
  AdapterInquiry inquiry{};
  inquiry.command = kCommandAdapterInquiry;
  inquiry.hostAdapter = 1;
  layer_.execute(&inquiry);
  const uint8_t adapters = inquiry.status == kStatusDone ? inquiry.adapterCount : 0;

  ASPIDevice probe(std::static_pointer_cast<ASPIDriver>(shared_from_this()), DeviceIdentity{});
  if (!probe.Valid()) return true;
  for (unsigned adapter = 0; adapter < adapters; ++adapter) {
    for (uint8_t target = 0; target < kTargetsPerAdapter; ++target) {
      for (uint8_t lun = 0; lun < kUnitsPerTarget; ++lun) {
        probe.SetAddress(static_cast<uint8_t>(adapter), target, lun);
        std::array<uint8_t, kInquiryLength> reply{};
        const auto received = probe.Probe(CommandDescriptor(0x12, 6).Byte(4, kInquiryLength),
                                          kInquiryTimeout, DataTransfer::In(reply));
        if (!received || *received == 0) continue;
        if (reply[0] != kWriteOnceDevice && reply[0] != kOpticalDevice) continue;
        const char letter = DriveLetter(static_cast<uint8_t>(adapter), target, lun);
        // A drive is chosen by its letter: one without a letter cannot be chosen.
        if (letter == 0) continue;
        DeviceIdentity identity;
        identity.hostAdapter = static_cast<uint8_t>(adapter);
        identity.target = target;
        identity.lun = lun;
        identity.SetInquiryStrings(std::span(reply).first(*received));
        identity.displayName = KWideString(static_cast<char16_t>(letter)) + u":";
        identities_.push_back(std::move(identity));
      }
    }
  }
  return true;
}

char ASPIDriver::DriveLetter(uint8_t adapter, uint8_t target, uint8_t lun) const {
  DiskInformation disk{};
  disk.command = kCommandDiskInformation;
  disk.hostAdapter = adapter;
  disk.target = target;
  disk.lun = lun;
  layer_.execute(&disk);
  constexpr uint8_t kLetters = 26;
  if (disk.status == kStatusDone && disk.driveNumber < kLetters) {
    return static_cast<char>('A' + disk.driveNumber);
  }
  // The system's drive at the same host and target.
  for (const auto& drive : platform::scsi::ListDrives()) {
    if (drive.host == adapter && drive.target == target) return drive.letter;
  }
  return 0;
}

const DeviceIdentity* ASPIDriver::GetDeviceRecord(size_t index) const {
  return index < identities_.size() ? &identities_[index] : nullptr;
}

std::unique_ptr<MMDevice> ASPIDriver::CreateDevice(size_t index) {
  const DeviceIdentity* identity = GetDeviceRecord(index);
  if (!identity) return nullptr;
  auto device = std::make_unique<ASPIDevice>(
      std::static_pointer_cast<ASPIDriver>(shared_from_this()), *identity);
  if (!device->Valid()) return nullptr;
  return device;
}

KWideString ASPIDriver::GetDeviceName(const MMDevice& device) const {
  const auto* aspi = dynamic_cast<const ASPIDevice*>(&device);
  return aspi ? aspi->GetIdentity().displayName : KWideString();
}

std::shared_ptr<Driver> MakeASPIDriver(ILogger& log, const LanguageManager& texts,
                                       InterfaceKind kind) {
  try {
    return ASPIDriver::Create(log, texts, kind);
  } catch (...) {
    // No layer, no adapter, or a layer that failed: the next way to the drives is tried.
    return nullptr;
  }
}

}  // namespace DrvLib
