/*
 * Tells whether a drive has a capability, drawing on bits of mode page 2Ah, a 64-bit mask and a
 * set of feature flags. DeviceCapabilities::Query tries them in that order, and an empty optional
 * means that none of them knows the id. PageCapabilityMask goes through the same table as Query,
 * so both agree on where a bit lives in the page.
 */
#include "devices/capabilities.h"

#include <array>
#include <bit>

namespace DrvLib {
namespace {

struct PageBitSource {
  DeviceCapabilityId id;
  uint8_t pageByte;
  uint8_t bit;
};

// The mask bits that come from page 2Ah (MMC-3 table 5.5.10), and so are answered from it.
constexpr PageBitSource kPageMaskBits[] = {
    {Capability::ReadCDR, 2, 0},      {Capability::ReadCDRW, 2, 1},
    {Capability::ReadDVD, 2, 3},      {Capability::ReadDVDR, 2, 4},
    {Capability::ReadDVDRW, 2, 4},    {Capability::ReadDVDRAM, 2, 5},
    {Capability::WriteCDR, 3, 0},     {Capability::WriteCDRW, 3, 1},
    {Capability::WriteTest, 3, 2},    {Capability::WriteDVDR, 3, 4},
    {Capability::WriteDVDRW, 3, 4},   {Capability::WriteDVDRAM, 3, 5},
    {Capability::MultiSession, 4, 6}, {Capability::UnderrunProtection, 4, 7},
};

// Mask bits that nothing sets: unknown ids.
constexpr uint64_t kUnusedMaskBits = 0x10000 | 0x100000000 | 0x200000000;

// Answered ids 1-25 by page byte and bit: 1-6 byte 4, 7-14 byte 5, 15-18 byte 6, 19-24
// byte 7, 25 byte 2 bit 2.
std::optional<PageBitSource> AnsweredPageBit(uint64_t number) {
  const auto at = [&](uint8_t byte, uint64_t first) {
    return PageBitSource{Capability::kAnsweredId + number, byte,
                         static_cast<uint8_t>(number - first)};
  };
  // Each range counts its bits from its first number: 9 is byte 5, bit 9 - 7 = 2.
  if (number >= 1 && number <= 6) return at(4, 1);
  if (number >= 7 && number <= 14) return at(5, 7);
  if (number >= 15 && number <= 18) return at(6, 15);
  if (number >= 19 && number <= 24) return at(7, 19);
  if (number == 25) return PageBitSource{Capability::Method2AddressingFixedPackets, 2, 2};
  return std::nullopt;
}

}  // namespace

bool CapabilitiesPage::PageBit(size_t pageByte, unsigned bit) const {
  const auto bytes = std::bit_cast<std::array<uint8_t, sizeof(CapabilitiesPage)>>(*this);
  const size_t at = sizeof(header) + pageByte;
  // Offsets count from the end of the header; a byte past the structure or a bit above 7 reads as
  // false.
  if (at >= bytes.size() || bit > 7) return false;
  return ((bytes[at] >> bit) & 1) != 0;
}

uint64_t PageCapabilityMask(const CapabilitiesPage& page) {
  uint64_t mask = 0;
  for (const auto& source : kPageMaskBits) {
    // Ids may share a page bit: byte 2 bit 4 sets both ReadDVDR and ReadDVDRW.
    if (page.PageBit(source.pageByte, source.bit)) mask |= source.id;
  }
  return mask;
}

FeatureFlags& FeatureFlags::operator&=(const FeatureFlags& other) {
  for (size_t i = 0; i < kCount; ++i) flags[i] = flags[i] && other.flags[i];
  return *this;
}

std::optional<bool> FeatureFlags::Query(DeviceCapabilityId id) const {
  if (id < Capability::CDTextRead || id > Capability::WriteBlurayREXL) return std::nullopt;
  return flags[id - Capability::CDTextRead];
}

std::optional<bool> DeviceCapabilities::Query(DeviceCapabilityId id) const {
  for (const auto& source : kPageMaskBits) {
    if (source.id == id) return page.PageBit(source.pageByte, source.bit);
  }
  // Clearing the lowest set bit leaves 0 only for a single bit: 0x30 & 0x2F is 0x20, so a combined
  // id is not looked up in the mask.
  const bool oneBit = id != 0 && (id & (id - 1)) == 0;
  if (oneBit && (id & Capability::kAllMaskBits & ~kUnusedMaskBits) != 0) {
    return (mask & id) != 0;
  }
  // Strictly greater, so the number passed on is at least 1; one without a page bit falls through
  // to the feature flags.
  if (id > Capability::kAnsweredId) {
    if (const auto source = AnsweredPageBit(id - Capability::kAnsweredId)) {
      return page.PageBit(source->pageByte, source->bit);
    }
  }
  return featureFlags.Query(id);
}

}  // namespace DrvLib
