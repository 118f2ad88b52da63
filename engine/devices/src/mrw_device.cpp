/*
 * Presents a wrapped device's medium as one run of user sectors by turning each logical address
 * into a medium address that skips the lead-in and the spare blocks between packets. A separate
 * check recognises such a medium by two signatures placed at fixed distances from the end of track
 * 1.
 */
#include "devices/mrw_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace DrvLib {
namespace {

constexpr size_t kSectorBytes = 2048;
using Sector = std::array<uint8_t, kSectorBytes>;

// Whether the sector at `lba` of `device` begins with the table's three-letter signature.
bool HasSignature(MMDevice& device, int64_t lba, const char (&signature)[4]) {
  // The caller subtracts a distance from the track's end, so a short track can give a negative
  // address; it counts as no signature.
  if (lba < 0 || lba > std::numeric_limits<int32_t>::max()) return false;
  Sector sector{};
  if (!device.Read10(static_cast<int32_t>(lba), 1, sector)) return false;
  return std::memcmp(sector.data(), signature, 3) == 0;
}

}  // namespace

MRWDeviceDecorator::MRWDeviceDecorator(std::unique_ptr<MMDevice> device)
    : device_(std::move(device)) {}

int64_t MRWDeviceDecorator::MediumAddress(uint32_t lba) {
  // Each full packet before the address adds one run of spare blocks: address kUserBlocksPerPacket
  // - 1 gets none, address kUserBlocksPerPacket gets one. The sum is 64 bits wide so that a large
  // address cannot wrap.
  return int64_t{lba} + int64_t{lba / kUserBlocksPerPacket} * kSpareBlocksPerPacket + kLeadInBlocks;
}

bool MRWDeviceDecorator::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  // One sector per command: two neighbouring logical sectors need not be neighbours on the
  // medium.
  auto logical = static_cast<uint32_t>(lba);
  for (size_t i = 0; i < count; ++i, ++logical) {
    const int64_t address = MediumAddress(logical);
    // Checked for each sector, so those before a failure are already in the buffer. A negative lba
    // has become a huge unsigned one and ends here too.
    if (buffer.size() < (i + 1) * kSectorBytes || address > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    Sector sector{};
    if (!device_->Read10(static_cast<int32_t>(address), 1, sector)) return false;
    std::copy(sector.begin(), sector.end(), buffer.begin() + i * kSectorBytes);
  }
  return true;
}

bool MRWDeviceDecorator::IsMRWMedium(MMDevice& device) {
  constexpr uint8_t kAddressIsTrackNumber = 1;
  TrackInformation info{};
  if (!device.ReadTrackInformation(1, info, kAddressIsTrackNumber)) return false;
  const int64_t end = static_cast<int64_t>(uint32_t{info.trackStart}) + uint32_t{info.trackSize};
  return HasSignature(device, end - kSipFromTrackEnd, "SIP") &&
         HasSignature(device, end - kSdtFromTrackEnd, "SDT");
}

}  // namespace DrvLib
