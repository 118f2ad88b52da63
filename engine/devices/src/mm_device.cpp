/*
 * Judges a disc through other calls of the same device: the engine's marker from sector 0, and
 * whether it can be erased or written from the disc information block, with the medium type code
 * as the fallback. Other members forward to a simpler call or to the driver, or just report
 * success. The last function asks the medium question of a whole device set.
 */
#include "devices/mm_device.h"

#include <algorithm>
#include <vector>

#include "devices/driver.h"
#include "devices/medium_type.h"
#include "vxdata.h"

namespace DrvLib {

KWideString MMDevice::GetDriverDeviceName() const {
  const Driver* driver = GetDriver();
  return driver ? driver->GetDeviceName(*this) : KWideString();
}

bool MMDevice::StartStopUnit(uint8_t) { return true; }

bool MMDevice::Write12(int32_t lba, uint16_t count, ConstDataBuffer data, bool, bool) {
  return Write10(lba, count, data);
}

int32_t MMDevice::CheckSignature() {
  // Sector 0 of a disc the engine wrote in its own layout: "PRAVIK", then 'e' when encrypted
  // and 'c' when compressed. A sector that cannot be read carries no marker.
  std::vector<uint8_t> sector(2048);
  if (!Read10(0, 1, sector)) return VX_NO_MARKER;
  static constexpr std::string_view kMarker = "PRAVIK";
  if (!std::equal(kMarker.begin(), kMarker.end(), sector.begin())) return VX_NO_MARKER;
  const bool encrypted = sector[6] == 'e';
  const bool compressed = sector[7] == 'c';
  if (encrypted && compressed) return 3;
  if (encrypted) return 1;
  if (compressed) return 2;
  return VX_MARKER_WITHOUT_FLAGS;
}

bool MMDevice::IsMediumErasable() {
  DiscStatusBlock block{};
  // A block that can be read settles the question; the type code counts only when the read fails.
  if (ReadDiscInformation(block)) return block.Erasable();
  const uint8_t code = GetMediumType();
  return (code >= 5 && code <= 11) || (code >= 15 && code <= 17);
}

bool MMDevice::IsMediumWritable() {
  DiscStatusBlock block{};
  // Status 2 or 3 does not end the check: like a failed read it falls through to the type code, so
  // a disc of code 10 that reports status 2 still counts as writable.
  if (ReadDiscInformation(block) && block.DiscStatus() <= 1) return true;
  const uint8_t code = GetMediumType();
  return code == 6 || code == 7 || code == 8 || code == 10 || code == 16 || code == 19;
}

bool IsMultiDeviceAllDVDRW(MMDevice& device) {
  auto* multi = dynamic_cast<IMultiDevice*>(&device);
  if (!multi) return false;
  // A set without recorders passes the loop and gives true.
  for (size_t i = 0; i < multi->GetCount(); ++i) {
    const uint8_t code = multi->GetDevice(i).GetMediumType();
    if (code != MediumType::kDVDRWRestrictedOverwrite && code != MediumType::kDVDRWSequential) {
      return false;
    }
  }
  return true;
}

}  // namespace DrvLib
