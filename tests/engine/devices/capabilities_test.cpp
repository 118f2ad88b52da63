/*
 * Checks where DeviceCapabilities::Query finds its answer for an id: in a bit of the capabilities
 * page, in the capability mask, or in the feature flags. Each group is tested by setting one
 * source and expecting true for the ids it covers, while ids outside the groups must give an empty
 * optional even with mask and flags fully set. The last tests cover the flag set's own operations
 * and the mask that PageCapabilityMask derives from a page.
 */
#include "devices/capabilities.h"

#include <gtest/gtest.h>

#include <bit>

namespace DrvLib {
namespace {

namespace C = Capability;

// A page whose only set bit is page byte `byte`, bit `bit`.
CapabilitiesPage PageWithBit(size_t byte, unsigned bit) {
  // The struct starts with the mode parameter header, so page byte 0 lies behind it. Byte 3, bit 1
  // writes 02h into the fourth byte of the page.
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(CapabilitiesPage)>>(CapabilitiesPage{});
  bytes[sizeof(ModeParameterHeader10) + byte] = static_cast<uint8_t>(1u << bit);
  return std::bit_cast<CapabilitiesPage>(bytes);
}

TEST(DeviceCapabilities, AnswersPageIdsFromTheirPageBit) {
  struct Case {
    DeviceCapabilityId id;
    size_t byte;
    unsigned bit;
  };
  const Case cases[] = {
      {C::ReadCDR, 2, 0},
      {C::ReadCDRW, 2, 1},
      {C::ReadDVD, 2, 3},
      {C::ReadDVDR, 2, 4},
      {C::ReadDVDRW, 2, 4},
      {C::ReadDVDRAM, 2, 5},
      {C::WriteCDR, 3, 0},
      {C::WriteCDRW, 3, 1},
      {C::WriteTest, 3, 2},
      {C::WriteDVDR, 3, 4},
      {C::WriteDVDRW, 3, 4},
      {C::WriteDVDRAM, 3, 5},
      {C::UnderrunProtection, 4, 7},
      {C::MultiSession, 4, 6},
      {C::AnalogAudioPlayback, 4, 0},
      {C::Mode2Form2Read, 4, 5},
      {C::CDDACommands, 5, 0},
      {C::BarcodeRead, 5, 7},
      {C::LockMedia, 6, 0},
      {C::EjectIndividualOrMagazine, 6, 3},
      {C::SeparateVolumeLevels, 7, 0},
      {C::RWSubchannelsInLeadInRead, 7, 5},
      {C::Method2AddressingFixedPackets, 2, 2},
  };
  for (const auto& c : cases) {
    DeviceCapabilities caps;
    caps.mask = ~0ull;  // the mask is not consulted for these
    // A known id whose bit is clear answers false, which differs from the empty optional of an
    // unknown id.
    EXPECT_EQ(caps.Query(c.id), false) << std::hex << c.id;
    caps.page = PageWithBit(c.byte, c.bit);
    EXPECT_EQ(caps.Query(c.id), true) << std::hex << c.id;
  }
}

TEST(DeviceCapabilities, AnswersFeatureIdsFromTheMask) {
  for (const DeviceCapabilityId id :
       {C::ReadDVDRPlus, C::ReadDVDMRDL, C::ReadHDDVDROM, C::ReadMOUNTRAINER, C::ReadCDRWCAV,
        C::WriteDVDDL, C::WriteHDDVDRW, C::WriteMOUNTRAINER, C::WriteCDRWCAV, C::Smart,
        C::Streaming, C::LayerJumpRecording}) {
    DeviceCapabilities caps;
    caps.page = PageWithBit(2, 0);
    EXPECT_EQ(caps.Query(id), false) << std::hex << id;
    // These ids are their own mask bit; the page bit set above must not matter.
    caps.mask = id;
    EXPECT_EQ(caps.Query(id), true) << std::hex << id;
  }
}

TEST(DeviceCapabilities, AnswersFlagIdsFromTheFeatureFlags) {
  for (size_t i = 0; i < FeatureFlags::kCount; ++i) {
    DeviceCapabilities caps;
    caps.featureFlags[FeatureFlags::Flag(i)] = true;
    for (size_t j = 0; j < FeatureFlags::kCount; ++j) {
      // Flag ids run consecutively from CDTextRead, so id j must answer for flag j alone.
      EXPECT_EQ(caps.Query(C::CDTextRead + j), i == j) << i << " " << j;
    }
  }
}

TEST(DeviceCapabilities, UnknownIds) {
  DeviceCapabilities caps;
  caps.mask = ~0ull;
  caps.featureFlags.SetAll();
  for (const DeviceCapabilityId id : std::initializer_list<DeviceCapabilityId>{
           0x10000ull, 0x100000000ull, 0x200000000ull, 0x0ull, 0x3ull, 0x1000000000000ull,
           C::kAnsweredId, C::kAnsweredId + 0x27, 0xFFFF00000100ull, ~0ull}) {
    EXPECT_FALSE(caps.Query(id).has_value()) << std::hex << id;
  }
}

TEST(FeatureFlags, AndClearSetAll) {
  FeatureFlags a;
  a.SetAll();
  FeatureFlags b;
  b[FeatureFlags::kDAO16] = true;
  b[FeatureFlags::kWriteBlurayREXL] = true;
  a &= b;
  EXPECT_EQ(a.flags, b.flags);
  a.Clear();
  EXPECT_EQ(a.flags, FeatureFlags{}.flags);
  EXPECT_FALSE(b.Query(C::WriteCDR).has_value());
  EXPECT_EQ(b.Query(C::WriteBlurayREXL), true);
}

TEST(PageCapabilityMask, SetsOnlyThePageBits) {
  CapabilitiesPage page{};
  // 3Bh has bits 0, 1, 3, 4 and 5 set: five bits but six ids, as bit 4 stands for both ReadDVDR
  // and ReadDVDRW. 37h does the same for writing, with bit 2 as WriteTest.
  page.readMedia = 0x3B;
  page.writeMedia = 0x37;
  page.audioAndModes = 0xC0;
  EXPECT_EQ(PageCapabilityMask(page),
            C::ReadCDR | C::ReadCDRW | C::ReadDVD | C::ReadDVDR | C::ReadDVDRW | C::ReadDVDRAM |
                C::WriteCDR | C::WriteCDRW | C::WriteTest | C::WriteDVDR | C::WriteDVDRW |
                C::WriteDVDRAM | C::MultiSession | C::UnderrunProtection);
}

}  // namespace
}  // namespace DrvLib
