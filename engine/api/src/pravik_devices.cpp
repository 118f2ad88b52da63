// The engine object's device operations: the driver, the selection, and what is asked of or
// set on one device. Each runs under the engine lock, which the export frame holds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/image_reader.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "devices/speeds.h"

namespace NewSDK {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kReadyTimeout = 5000ms;

// The result code of the device's last failure.
int32_t SenseResult(const MMDevice& device) {
  return DrvLib::SenseToResultCode(device.GetSenseCode());
}

int32_t Outcome(MMDevice& device, bool done) { return done ? VX_OK : SenseResult(device); }

// A speed as a factor of single speed, to one decimal, halves away from zero.
double SpeedFactor(double kbps, uint8_t mediumCode) {
  return std::round(kbps / DrvLib::OneXSpeed(mediumCode) * 10.0) / 10.0;
}

// DVD drives report speeds that stand for the usual steps; the steps between are snapped to
// them, and speeds that name no step are dropped. Each range excludes its bounds.
std::optional<double> SnapDvdFactor(double factor) {
  struct Snap {
    double low, high, to;
  };
  static constexpr Snap kSnaps[] = {{4, 5, 4},    {1, 2, 1},   {8, 9, 8},    {12, 13, 12},
                                    {16, 17, 16}, {2, 2.3, 2}, {2.3, 3, 2.4}};
  for (const auto& snap : kSnaps) {
    if (factor > snap.low && factor < snap.high) return snap.to;
  }
  if ((factor > 3 && factor < 4) || (factor > 0 && factor < 1)) return std::nullopt;
  return factor;
}

// A text cut to its field and zero-padded to its end.
template <size_t N>
void CopyField(const KWideString& text, vx_char (&field)[N]) {
  std::fill_n(field, N, u'\0');
  std::copy_n(text.str().begin(), std::min(text.size(), N - 1), field);
}

void CopyPadded(std::string_view ansi, vx_char* field, size_t units) {
  const KWideString text = KWideString::FromAnsi(ansi);
  std::fill_n(field, units, u'\0');
  std::copy_n(text.str().begin(), std::min(text.size(), units - 1), field);
}

}  // namespace

void Pravik::RefuseWhileBusy() const {
  if (IsBusy()) throw KException(VX_BUSY_BURNING);
}

void Pravik::CheckIndex(const DeviceChoice& choice) const {
  const int32_t* selector = choice.selector();
  if (selector && !devices_.IsValidSelector(*selector)) throw KException(VX_BAD_REQUEST);
}

std::unique_ptr<MMDevice> Pravik::OpenDevice(const DeviceChoice& choice) {
  std::unique_ptr<MMDevice> device;
  if (const int32_t* selector = choice.selector()) {
    device = devices_.GetBurnDevice(*selector);
  } else {
    device = devices_.OpenDevice(devices_.FindByName(*choice.name()));
  }
  if (!device) throw KException(VX_NOT_ALLOWED);
  return device;
}

std::unique_ptr<MMDevice> Pravik::OpenChecked(const DeviceChoice& choice) {
  RefuseWhileBusy();
  CheckIndex(choice);
  return OpenDevice(choice);
}

// ---- Image devices and devices outside the engine lock --------------------------------------

std::unique_ptr<MMDevice> Pravik::CreateImageDevice(const KWideString& path) {
  // Projects name the medium of their image; without one the recorder writes a CD. Every
  // path that opens the image recorder holds the engine lock already (the device manager's
  // lock is held here, and is only ever taken after the engine lock).
  const uint8_t medium =
      project_ ? project_->GetImageMediumType() : uint8_t{DrvLib::MediumType::kCDRW};
  // The audio and mixed-mode CDs are written as BIN files with their cue sheets.
  const std::optional<int32_t> kind =
      project_ ? std::optional<int32_t>(project_->GetProjectType()) : std::nullopt;
  return DrvLib::CreateProjectImageDevice(
      path, true, medium, [this](const KWideString& line) { Logger().Line(line); }, kind);
}

std::unique_ptr<MMDevice> Pravik::CreateImageReader(const KWideString& path) {
  return std::make_unique<DrvLib::VDImageDevice>(path, false);
}

std::unique_ptr<MMDevice> Pravik::GetBurnDevice(int32_t selector) {
  KScopedLock lock(lock_);
  return devices_.GetBurnDevice(selector);
}

std::unique_ptr<MMDevice> Pravik::OpenDeviceByName(const KWideString& name) {
  KScopedLock lock(lock_);
  return devices_.OpenDevice(devices_.FindByName(name));
}

// ---- Driver and selection -----------------------------------------------------------------

int32_t Pravik::GetASPI(int32_t& kind) const { return devices_.GetInterfaceKind(kind); }

int32_t Pravik::SetASPI(int32_t kind) { return devices_.SelectInterface(kind); }

int32_t Pravik::EnableImageDevice(bool on) {
  RefuseWhileBusy();
  return devices_.EnableImageDevice(on);
}

int32_t Pravik::EnableMCNDisabling(bool on) {
  RefuseWhileBusy();
  devices_.SetMCNDisabling(on);
  return VX_OK;
}

int32_t Pravik::SetBurnDevice(std::u16string_view name) {
  RefuseWhileBusy();
  return devices_.SetBurnDevice(name);
}

int32_t Pravik::AddBurnDevice(std::u16string_view name) {
  RefuseWhileBusy();
  return devices_.AddBurnDevice(name);
}

int32_t Pravik::RemoveBurnDevice(std::u16string_view name) {
  RefuseWhileBusy();
  return devices_.RemoveBurnDevice(name);
}

int32_t Pravik::SetReadDevice(std::u16string_view name) {
  RefuseWhileBusy();
  return devices_.SetReadDevice(name);
}

int32_t Pravik::RescanDevices() {
  RefuseWhileBusy();
  return devices_.Rescan();
}

// ---- One device ---------------------------------------------------------------------------

int32_t Pravik::EjectDevice(const DeviceChoice& choice) {
  const auto device = OpenChecked(choice);
  return Outcome(*device, device->LoadMedium(true));
}

int32_t Pravik::CloseDevice(const DeviceChoice& choice) {
  const auto device = OpenChecked(choice);
  return Outcome(*device, device->LoadMedium(false));
}

int32_t Pravik::LockMedium(const DeviceChoice& choice, bool lock) {
  const auto device = OpenChecked(choice);
  return Outcome(*device, device->LockMedium(lock));
}

int32_t Pravik::IsDeviceReady(const DeviceChoice& choice, uint8_t& ready) {
  ready = 255;  // until the drive has answered
  const auto device = OpenChecked(choice);
  ready = device->TestUnitReady(kReadyTimeout) ? 1 : 0;
  return VX_OK;
}

int32_t Pravik::GetDeviceInformation(const DeviceChoice& choice, vx_char* vendor, vx_char* product,
                                     vx_char* revision) {
  const auto device = OpenChecked(choice);
  const auto& identity = device->GetIdentity();
  CopyPadded(identity.Vendor(), vendor, identity.vendor.size());
  CopyPadded(identity.Product(), product, identity.product.size());
  CopyPadded(identity.Revision(), revision, identity.revision.size());
  return VX_OK;
}

int32_t Pravik::GetDeviceInformationEx(const DeviceChoice& choice, TDeviceInfoExData& info) {
  RefuseWhileBusy();
  CheckIndex(choice);
  std::memset(&info, 0, sizeof info);
  const auto device = OpenDevice(choice);
  DrvLib::DeviceInformation answer;
  if (!device->GetDeviceInformationEx(answer)) return SenseResult(*device);
  CopyField(answer.name, info.Name);
  CopyField(answer.revision, info.Revision);
  info.RegionCode = answer.regionCode;
  info.RegionCodeChangesLeft = answer.regionCodeChangesLeft;
  CopyField(answer.loaderType, info.LoaderType);
  CopyField(answer.connectionInterface, info.ConnectionInterface);
  CopyField(answer.physicalInterface, info.PhysicalInterface);
  info.NumberOfVolumeLevels = answer.numberOfVolumeLevels;
  info.BufferSize = answer.bufferSize;
  CopyField(answer.serialNumber, info.SerialNumber);
  info.ReadRetryCount = answer.readRetryCount;
  info.RegionResetsLeft = answer.regionResetsLeft;
  info.FirmwareDate = answer.firmwareDate;
  info.TransferMode = answer.transferMode;
  return VX_OK;
}

int32_t Pravik::GetDeviceCapabilities(const DeviceChoice& choice, uint64_t& mask) {
  const auto device = OpenChecked(choice);
  uint64_t answer = 0;
  if (!device->GetCapabilities(answer, ~uint64_t{0})) return VX_BAD_REQUEST;
  mask = answer;
  return VX_OK;
}

int32_t Pravik::GetDeviceCapabilitiesHandle(const DeviceChoice& choice, int32_t& handle) {
  const auto device = OpenChecked(choice);
  DrvLib::DeviceCapabilities record;
  record.featureFlags.Clear();
  if (!device->GetCDDVDCapabilities(record.page)) return VX_BAD_REQUEST;
  if (!device->GetCapabilities(record.mask, ~uint64_t{0})) return VX_BAD_REQUEST;
  record.featureFlags = device->GetFeatureFlags();
  if (capabilityHandles_.size() >= static_cast<size_t>(INT32_MAX)) {
    throw KException(VX_GENERAL_ERROR);
  }
  capabilityHandles_.emplace_back(record);
  handle = static_cast<int32_t>(capabilityHandles_.size() - 1);
  return VX_OK;
}

int32_t Pravik::AnalyseDeviceCapability(int32_t handle, uint64_t id, uint8_t& present) const {
  present = 0;
  if (handle < 0 || static_cast<size_t>(handle) >= capabilityHandles_.size() ||
      !capabilityHandles_[static_cast<size_t>(handle)]) {
    return VX_INVALID_HANDLE;
  }
  const auto answer = capabilityHandles_[static_cast<size_t>(handle)]->Query(id);
  if (!answer) return VX_UNKNOWN_CAPABILITY;
  present = *answer ? 1 : 0;
  return VX_OK;
}

int32_t Pravik::ReleaseDeviceCapabilities(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= capabilityHandles_.size() ||
      !capabilityHandles_[static_cast<size_t>(handle)]) {
    return VX_INVALID_HANDLE;
  }
  capabilityHandles_[static_cast<size_t>(handle)].reset();
  return VX_OK;
}

int32_t Pravik::SetRegionalCode(const DeviceChoice& choice, int32_t region) {
  RefuseWhileBusy();
  CheckIndex(choice);
  if (region < 1 || region > 6) return VX_BAD_PARAMETER;
  const auto device = OpenDevice(choice);
  return Outcome(*device, device->SetRegionalCode(static_cast<uint8_t>(region)));
}

// ---- Speeds -------------------------------------------------------------------------------

int32_t Pravik::GetSpeed(Direction direction, const DeviceChoice& choice, int32_t& speed) {
  speed = -1;
  RefuseWhileBusy();
  CheckIndex(choice);
  if (IsMaximumSpeed(direction)) {
    speed = 0;
    return VX_OK;
  }
  const auto device = OpenDevice(choice);
  uint32_t answer = 0;
  const bool read =
      direction == Direction::Write ? device->GetWriteSpeed(answer) : device->GetReadSpeed(answer);
  if (!read) return VX_UNKNOWN_ERROR;
  speed = static_cast<int32_t>(answer);
  return VX_OK;
}

int32_t Pravik::SetSpeed(Direction direction, const DeviceChoice& choice, int32_t speed) {
  RefuseWhileBusy();
  CheckIndex(choice);
  const bool maximum = DrvLib::IsMaximumSpeedRequest(static_cast<uint32_t>(speed));
  // The choice holds even when no device can be opened now.
  (direction == Direction::Write ? maxWriteSpeed_ : maxReadSpeed_) = maximum;
  const auto device = OpenDevice(choice);
  uint32_t kbps = static_cast<uint32_t>(speed);
  if (maximum) {
    kbps = 0;
    const bool known = direction == Direction::Write ? device->GetMaxWriteSpeed(kbps)
                                                     : device->GetMaxReadSpeed(kbps);
    if (!known) kbps = 0;
  }
  const bool set =
      direction == Direction::Write ? device->SetWriteSpeed(kbps) : device->SetReadSpeed(kbps);
  if (!set) {
    // A multi-recorder device names the recorder that refused.
    errorDeviceName_ = device->GetName();
    return VX_GENERAL_ERROR;
  }
  return VX_OK;
}

int32_t Pravik::GetMaxSpeed(Direction direction, const DeviceChoice& choice, int32_t& speed) {
  speed = -1;
  const auto device = OpenChecked(choice);
  uint32_t answer = 0;
  const bool known = direction == Direction::Write ? device->GetMaxWriteSpeed(answer)
                                                   : device->GetMaxReadSpeed(answer);
  if (!known) return VX_UNKNOWN_ERROR;
  speed = static_cast<int32_t>(answer);
  return VX_OK;
}

int32_t Pravik::GetPossibleSpeeds(Direction direction, const DeviceChoice& choice,
                                  TSpeedEntry* entries, int32_t& count) {
  RefuseWhileBusy();
  CheckIndex(choice);
  const int32_t capacity = std::max(count, 0);
  count = 0;
  const auto device = OpenDevice(choice);
  // A drive that is not ready still tells its speeds: they are taken as those for CD-R.
  uint8_t medium = DrvLib::MediumType::kCDR;
  if (device->TestUnitReady(kReadyTimeout)) {
    medium = device->GetMediumType();
    if (medium == DrvLib::MediumType::kUnknown) {
      if (!DrvLib::IsMultiDeviceAllDVDRW(*device)) return SenseResult(*device);
      medium = DrvLib::MediumType::kDVDRWRestrictedOverwrite;
    }
  }
  DrvLib::SpeedSet speeds;
  const bool listed = direction == Direction::Write ? device->GetPossibleWriteSpeeds(speeds)
                                                    : device->GetPossibleReadSpeeds(speeds);
  if (!listed) return SenseResult(*device);
  // Without entries the speeds are only counted, whatever the capacity; with them, only a
  // speed that would be listed and finds no room makes the list too small.
  int32_t produced = 0;
  for (const uint32_t kbps : speeds) {                   // fastest first
    if (kbps == DrvLib::kSpeedMaximumRequest) continue;  // a speed the drive cannot name
    std::optional<double> factor = SpeedFactor(kbps, medium);
    if (DrvLib::IsDVD(medium)) factor = SnapDvdFactor(*factor);
    if (!factor) continue;
    if (entries && produced == capacity) {
      count = produced;
      return VX_BUFFER_TOO_SMALL;
    }
    if (entries) {
      entries[produced].SpeedFactor = static_cast<float>(*factor);
      entries[produced].SpeedKBps = static_cast<int32_t>(kbps);
    }
    ++produced;
  }
  count = produced;
  return VX_OK;
}

int32_t Pravik::ConvertSpeedFromKBPerSec(const std::optional<KWideString>& name, int32_t speed,
                                         float& factor) {
  RefuseWhileBusy();
  const auto device = name ? OpenDevice(DeviceChoice::Name(*name))
                           : OpenDevice(DeviceChoice::Index(kBurnDevicesSelector));
  factor = static_cast<float>(SpeedFactor(speed, device->GetMediumType()));
  return VX_OK;
}

}  // namespace NewSDK
