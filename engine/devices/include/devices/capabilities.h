#pragma once
// What a drive can do: its capabilities mode page, the capability mask built from the page
// and from GET CONFIGURATION features, the feature flags, and the capability ids by which
// callers ask about one capability.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/byte_order.h"

namespace DrvLib {

// MMC-6 7.2.3: the header in front of every MODE SENSE (10) reply and MODE SELECT (10) list.
struct ModeParameterHeader10 {
  Be16 modeDataLength;  // bytes that follow this field
  uint8_t mediumType;
  uint8_t deviceSpecific;
  uint8_t reserved[2];
  Be16 blockDescriptorLength;
};
static_assert(sizeof(ModeParameterHeader10) == 8);

// The MODE SENSE (10) reply for the MM capabilities and mechanical status page 2Ah (MMC-3
// 5.5.10): the mode parameter header and page bytes 0-35. Speeds are KB/s. The field names
// carry the page byte numbers that the capability tables speak of.
struct CapabilitiesPage {
  ModeParameterHeader10 header;
  uint8_t pageCode;           // page byte 0: bits 0-5
  uint8_t pageLength;         // 1
  uint8_t readMedia;          // 2: CD-R, CD-RW, method 2, DVD-ROM, DVD-R, DVD-RAM
  uint8_t writeMedia;         // 3: CD-R, CD-RW, test write, -, DVD-R, DVD-RAM
  uint8_t audioAndModes;      // 4: audio play, composite, ports, mode 2, multi-session, BUF
  uint8_t cdda;               // 5: CD-DA commands, accurate, R-W, C2, ISRC, UPC, bar code
  uint8_t mechanism;          // 6: lock, lock state, jumper, eject; loading type bits 5-7
  uint8_t changer;            // 7: volume levels, mute, changer bits, R-W in lead-in
  Be16 maxReadSpeed;          // 8-9
  Be16 numberOfVolumeLevels;  // 10-11
  Be16 bufferSize;            // 12-13, KB
  Be16 currentReadSpeed;      // 14-15
  uint8_t reserved16;
  uint8_t digitalOutput;        // 17
  Be16 maxWriteSpeed;           // 18-19
  Be16 currentWriteSpeed;       // 20-21
  Be16 copyManagementRevision;  // 22-23
  uint8_t reserved24[3];
  uint8_t rotationControl;         // 27
  Be16 currentWriteSpeedSelected;  // 28-29
  Be16 writeSpeedDescriptorCount;  // 30-31
  uint8_t firstDescriptor[4];      // 32-35

  static constexpr uint8_t kPageCode = 0x2A;

  // Bit `bit` of page byte `pageByte` (0-7).
  bool PageBit(size_t pageByte, unsigned bit) const;
  // The 3-bit loading mechanism type of page byte 6.
  uint8_t LoadingMechanism() const { return static_cast<uint8_t>(mechanism >> 5); }
};
static_assert(sizeof(CapabilitiesPage) == 44);

// Capability ids: one bit of the capability mask, or kAnsweredId plus 1-38 for a capability
// answered from the page or from the feature flags.
using DeviceCapabilityId = uint64_t;

namespace Capability {
inline constexpr DeviceCapabilityId ReadCDR = 0x1;
inline constexpr DeviceCapabilityId ReadCDRW = 0x2;
inline constexpr DeviceCapabilityId ReadDVD = 0x4;
inline constexpr DeviceCapabilityId ReadDVDR = 0x8;
inline constexpr DeviceCapabilityId ReadDVDRW = 0x10;
inline constexpr DeviceCapabilityId ReadDVDRAM = 0x20;
inline constexpr DeviceCapabilityId ReadDVDRPlus = 0x40;
inline constexpr DeviceCapabilityId ReadDVDRWPlus = 0x80;
inline constexpr DeviceCapabilityId ReadDVDDL = 0x100;
inline constexpr DeviceCapabilityId ReadDVDMRDL = 0x200;
inline constexpr DeviceCapabilityId ReadBlurayR = 0x400;
inline constexpr DeviceCapabilityId ReadBlurayRE = 0x800;
inline constexpr DeviceCapabilityId ReadBlurayROM = 0x1000;
inline constexpr DeviceCapabilityId ReadHDDVDR = 0x2000;
inline constexpr DeviceCapabilityId ReadHDDVDRW = 0x4000;
inline constexpr DeviceCapabilityId ReadHDDVDROM = 0x8000;
inline constexpr DeviceCapabilityId ReadMOUNTRAINER = 0x20000;
inline constexpr DeviceCapabilityId ReadCDRWCAV = 0x40000;
inline constexpr DeviceCapabilityId WriteCDR = 0x80000;
inline constexpr DeviceCapabilityId WriteCDRW = 0x100000;
inline constexpr DeviceCapabilityId WriteDVDR = 0x200000;
inline constexpr DeviceCapabilityId WriteDVDRW = 0x400000;
inline constexpr DeviceCapabilityId WriteDVDRAM = 0x800000;
inline constexpr DeviceCapabilityId WriteDVDRPlus = 0x1000000;
inline constexpr DeviceCapabilityId WriteDVDRWPlus = 0x2000000;
inline constexpr DeviceCapabilityId WriteDVDDL = 0x4000000;
inline constexpr DeviceCapabilityId WriteDVDMRDL = 0x8000000;
inline constexpr DeviceCapabilityId WriteBlurayR = 0x10000000;
inline constexpr DeviceCapabilityId WriteBlurayRE = 0x20000000;
inline constexpr DeviceCapabilityId WriteHDDVDR = 0x40000000;
inline constexpr DeviceCapabilityId WriteHDDVDRW = 0x80000000;
inline constexpr DeviceCapabilityId WriteMOUNTRAINER = 0x400000000;
inline constexpr DeviceCapabilityId WriteCDRWCAV = 0x800000000;
inline constexpr DeviceCapabilityId WriteTest = 0x1000000000;
inline constexpr DeviceCapabilityId UnderrunProtection = 0x2000000000;
inline constexpr DeviceCapabilityId Smart = 0x4000000000;
inline constexpr DeviceCapabilityId MultiSession = 0x8000000000;
inline constexpr DeviceCapabilityId CPRMAuth = 0x10000000000;
inline constexpr DeviceCapabilityId DefectManagement = 0x20000000000;
inline constexpr DeviceCapabilityId Streaming = 0x40000000000;
inline constexpr DeviceCapabilityId ReadDVDRDLPlus = 0x80000000000;
inline constexpr DeviceCapabilityId ReadDVDRWDLPlus = 0x100000000000;
inline constexpr DeviceCapabilityId WriteDVDRDLPlus = 0x200000000000;
inline constexpr DeviceCapabilityId WriteDVDRWDLPlus = 0x400000000000;
inline constexpr DeviceCapabilityId LayerJumpRecording = 0x800000000000;
// Every bit that some source sets.
inline constexpr uint64_t kAllMaskBits = 0xFFFFFFFFFFFFull;

inline constexpr DeviceCapabilityId kAnsweredId = 0xFFFF00000000;
inline constexpr DeviceCapabilityId AnalogAudioPlayback = kAnsweredId + 0x01;
inline constexpr DeviceCapabilityId CompositeAudioAndVideo = kAnsweredId + 0x02;
inline constexpr DeviceCapabilityId DigitalPort1 = kAnsweredId + 0x03;
inline constexpr DeviceCapabilityId DigitalPort2 = kAnsweredId + 0x04;
inline constexpr DeviceCapabilityId Mode2Form1Read = kAnsweredId + 0x05;
inline constexpr DeviceCapabilityId Mode2Form2Read = kAnsweredId + 0x06;
inline constexpr DeviceCapabilityId CDDACommands = kAnsweredId + 0x07;
inline constexpr DeviceCapabilityId CDDAStreamIsAccurate = kAnsweredId + 0x08;
inline constexpr DeviceCapabilityId RWSubchannelsRead = kAnsweredId + 0x09;
inline constexpr DeviceCapabilityId RWSubchannelsDeintAnorr = kAnsweredId + 0x0A;
inline constexpr DeviceCapabilityId C2Pointers = kAnsweredId + 0x0B;
inline constexpr DeviceCapabilityId ISRCRead = kAnsweredId + 0x0C;
inline constexpr DeviceCapabilityId UPCRead = kAnsweredId + 0x0D;
inline constexpr DeviceCapabilityId BarcodeRead = kAnsweredId + 0x0E;
inline constexpr DeviceCapabilityId LockMedia = kAnsweredId + 0x0F;
inline constexpr DeviceCapabilityId LockState = kAnsweredId + 0x10;
inline constexpr DeviceCapabilityId PreventJumper = kAnsweredId + 0x11;
inline constexpr DeviceCapabilityId EjectIndividualOrMagazine = kAnsweredId + 0x12;
inline constexpr DeviceCapabilityId SeparateVolumeLevels = kAnsweredId + 0x13;
inline constexpr DeviceCapabilityId SeparateChannelMute = kAnsweredId + 0x14;
inline constexpr DeviceCapabilityId ChangerSupportsDiscPresent = kAnsweredId + 0x15;
inline constexpr DeviceCapabilityId ChangerSoftwareSlotSelection = kAnsweredId + 0x16;
inline constexpr DeviceCapabilityId ChangerSideChangeCapable = kAnsweredId + 0x17;
inline constexpr DeviceCapabilityId RWSubchannelsInLeadInRead = kAnsweredId + 0x18;
inline constexpr DeviceCapabilityId Method2AddressingFixedPackets = kAnsweredId + 0x19;
inline constexpr DeviceCapabilityId CDTextRead = kAnsweredId + 0x1A;
inline constexpr DeviceCapabilityId CDTextWrite = kAnsweredId + 0x1B;
inline constexpr DeviceCapabilityId DAORaw = kAnsweredId + 0x1C;
inline constexpr DeviceCapabilityId DAO16 = kAnsweredId + 0x1D;
inline constexpr DeviceCapabilityId DAO96Pack = kAnsweredId + 0x1E;
inline constexpr DeviceCapabilityId DAO96Raw = kAnsweredId + 0x1F;
inline constexpr DeviceCapabilityId PacketWrite = kAnsweredId + 0x20;
inline constexpr DeviceCapabilityId LabelFlash = kAnsweredId + 0x21;
inline constexpr DeviceCapabilityId LightScribe = kAnsweredId + 0x22;
inline constexpr DeviceCapabilityId ReadBlurayRXL = kAnsweredId + 0x23;
inline constexpr DeviceCapabilityId ReadBlurayREXL = kAnsweredId + 0x24;
inline constexpr DeviceCapabilityId WriteBlurayRXL = kAnsweredId + 0x25;
inline constexpr DeviceCapabilityId WriteBlurayREXL = kAnsweredId + 0x26;
}  // namespace Capability

// Thirteen yes/no answers that neither the page nor the mask holds, in the order of the
// capability ids CDTextRead to WriteBlurayREXL.
struct FeatureFlags {
  enum Flag : size_t {
    kCDTextRead,
    kCDTextWrite,
    kDAORaw,
    kDAO16,
    kDAO96Pack,
    kDAO96Raw,
    kPacketWrite,
    kLabelFlash,
    kLightScribe,
    kReadBlurayRXL,
    kReadBlurayREXL,
    kWriteBlurayRXL,
    kWriteBlurayREXL,
    kCount
  };
  std::array<bool, kCount> flags{};

  bool& operator[](Flag f) { return flags[f]; }
  bool operator[](Flag f) const { return flags[f]; }
  void Clear() { flags.fill(false); }
  // All true: the start of a flag-by-flag AND over several recorders.
  void SetAll() { flags.fill(true); }
  FeatureFlags& operator&=(const FeatureFlags& other);
  // The flag of a capability id CDTextRead to WriteBlurayREXL; nothing for any other id.
  std::optional<bool> Query(DeviceCapabilityId id) const;
};

// The mask bits that page 2Ah answers: reading CD-R, CD-RW, DVD, DVD-R/RW, DVD-RAM, writing
// the same, test writing, multi-session and buffer underrun protection.
uint64_t PageCapabilityMask(const CapabilitiesPage& page);

// What the capability exports ask a drive once and then answer from.
struct DeviceCapabilities {
  CapabilitiesPage page{};
  uint64_t mask = 0;  // GetCapabilities with every bit wanted
  FeatureFlags featureFlags;

  // The answer for one capability id; nothing for an unknown id.
  std::optional<bool> Query(DeviceCapabilityId id) const;
};

}  // namespace DrvLib
