// What a drive can do, which speeds it offers and what it says of itself, built from the
// single commands of the physical device.
#include <algorithm>
#include <array>
#include <optional>

#include "core/byte_view.h"
#include "core/format.h"
#include "core/time_convert.h"
#include "devices/medium_type.h"
#include "devices/physical_device.h"
#include "mmc_replies.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

namespace C = Capability;

// The profile list (feature 0000h) of a drive that reports every profile of MMC-6 5.3.1.
constexpr size_t kProfileListSize = 268;

// One feature as read: its descriptor bytes (descriptor byte 0 is the reply's byte 8) as far
// as the reply's data length reaches, which the command already cut to what came.
class FeatureView {
 public:
  FeatureView() = default;
  explicit FeatureView(std::span<const uint8_t> reply) : present_(true) {
    const core::ByteView all(reply);
    const uint32_t length = all.read<Mmc::FeatureHeader>(0).dataLength;
    descriptor_ = all.first(size_t{length} + 4).slice(sizeof(Mmc::FeatureHeader));
  }
  bool Present() const { return present_; }
  uint8_t Byte(size_t n) const { return descriptor_.Holds(n, 1) ? descriptor_[n] : 0; }
  bool Bit(size_t n, unsigned bit) const { return ((Byte(n) >> bit) & 1) != 0; }
  uint16_t Word(size_t n) const { return static_cast<uint16_t>(Byte(n) << 8 | Byte(n + 1)); }
  core::ByteView Descriptor() const { return descriptor_; }

 private:
  bool present_ = false;
  core::ByteView descriptor_;
};

template <size_t N = 16>
struct Feature {
  std::array<uint8_t, N> reply{};
  FeatureView view;
};

template <size_t N = 16>
Feature<N> ReadFeature(PhysicalDevice& device, uint16_t code) {
  Feature<N> feature;
  if (device.GetFeature(code, feature.reply)) feature.view = FeatureView(feature.reply);
  return feature;
}

// The current profile (MMC-6 5.3.1) to the engine's medium code.
constexpr std::pair<uint16_t, uint8_t> kProfileMedia[] = {
    {0x0008, MediumType::kCDROM},
    {0x0009, MediumType::kCDR},
    {0x000A, MediumType::kCDRW},
    {0x0010, MediumType::kDVDROM},
    {0x0011, MediumType::kDVDR},
    {0x0012, MediumType::kDVDRAM},
    {0x0013, MediumType::kDVDRWRestrictedOverwrite},
    {0x0014, MediumType::kDVDRWSequential},
    {0x001A, MediumType::kDVDPlusRW},
    {0x001B, MediumType::kDVDPlusR},
    {0x0020, MediumType::kDDCDROM},
    {0x0021, MediumType::kDDCDR},
    {0x0022, MediumType::kDDCDRW},
    {0x002B, MediumType::kDVDPlusRDL},
    {0x002A, MediumType::kDVDPlusRWDL},
    {0x0015, MediumType::kDVDRDL},
    {0x0016, MediumType::kDVDRDL},
    {0x0040, MediumType::kBDROM},
    {0x0041, MediumType::kBDR},
    {0x0042, MediumType::kBDRRRM},
    {0x0043, MediumType::kBDRE},
    {0x0050, MediumType::kHDDVDROM},
    {0x0051, MediumType::kHDDVDR},
    {0x0052, MediumType::kHDDVDRAM},
    {0x0053, MediumType::kHDDVDRW},
    {0x0058, MediumType::kHDDVDRDL},
    {0x005A, MediumType::kHDDVDRWDL},
};

// The class-0 maps of the BD read and write features (MMC-6 5.3.21, 5.3.22): big-endian words
// at these descriptor bytes, version n in bit n.
constexpr size_t kBdReMap = 8;
constexpr size_t kBdRMap = 16;
constexpr size_t kBdRomMap = 24;
bool MapVersion(const FeatureView& f, size_t map, unsigned version) {
  return ((f.Word(map) >> version) & 1) != 0;
}

// The capability bits that one feature answers, and how.
struct FeatureGroup {
  uint16_t code;
  size_t bufferSize;
  uint64_t bits;
  uint64_t (*bitsOf)(const FeatureView&);
};

// Present sets the read bits; byte 4 bit 0 (Write) also the write bits.
template <uint64_t Read, uint64_t Write>
uint64_t ReadAndWriteBit(const FeatureView& f) {
  return Read | (f.Bit(4, 0) ? Write : 0);
}
template <uint64_t Bits>
uint64_t WhenPresent(const FeatureView&) {
  return Bits;
}

constexpr FeatureGroup kFeatureGroups[] = {
    {0x002A, 16, C::ReadDVDRPlus | C::ReadDVDRWPlus | C::WriteDVDRPlus | C::WriteDVDRWPlus,
     ReadAndWriteBit<C::ReadDVDRPlus | C::ReadDVDRWPlus, C::WriteDVDRPlus | C::WriteDVDRWPlus>},
    {0x003B, 16, C::ReadDVDRDLPlus | C::WriteDVDRDLPlus,
     ReadAndWriteBit<C::ReadDVDRDLPlus, C::WriteDVDRDLPlus>},
    {0x003A, 16, C::ReadDVDRWDLPlus | C::WriteDVDRWDLPlus,
     ReadAndWriteBit<C::ReadDVDRWDLPlus, C::WriteDVDRWDLPlus>},
    {0x001F, 16, C::ReadDVDDL, [](const FeatureView& f) { return f.Bit(6, 0) ? C::ReadDVDDL : 0; }},
    {0x0027, 16, C::ReadCDRWCAV | C::WriteCDRWCAV, WhenPresent<C::ReadCDRWCAV | C::WriteCDRWCAV>},
    {0x0040, 40, C::ReadBlurayR | C::ReadBlurayRE | C::ReadBlurayROM,
     [](const FeatureView& f) {
       return (MapVersion(f, kBdRMap, 1) ? C::ReadBlurayR : 0) |
              (MapVersion(f, kBdReMap, 1) || MapVersion(f, kBdReMap, 2) ? C::ReadBlurayRE : 0) |
              (MapVersion(f, kBdRomMap, 1) ? C::ReadBlurayROM : 0);
     }},
    {0x0041, 32, C::WriteBlurayR | C::WriteBlurayRE,
     [](const FeatureView& f) {
       return (MapVersion(f, kBdRMap, 1) ? C::WriteBlurayR : 0) |
              (MapVersion(f, kBdReMap, 1) || MapVersion(f, kBdReMap, 2) ? C::WriteBlurayRE : 0);
     }},
    {0x0050, 16, C::ReadHDDVDR | C::ReadHDDVDRW | C::ReadHDDVDROM,
     [](const FeatureView& f) {
       return C::ReadHDDVDROM | (f.Bit(4, 0) ? C::ReadHDDVDR : 0) |
              (f.Bit(6, 0) ? C::ReadHDDVDRW : 0);
     }},
    {0x0051, 16, C::WriteHDDVDR | C::WriteHDDVDRW,
     [](const FeatureView& f) {
       return (f.Bit(4, 0) ? C::WriteHDDVDR : 0) | (f.Bit(6, 0) ? C::WriteHDDVDRW : 0);
     }},
    {0x0028, 16, C::ReadMOUNTRAINER | C::WriteMOUNTRAINER,
     ReadAndWriteBit<C::ReadMOUNTRAINER, C::WriteMOUNTRAINER>},
    {0x0101, 16, C::Smart, WhenPresent<C::Smart>},
    {0x0107, 16, C::Streaming, WhenPresent<C::Streaming>},
    {0x010B, 16, C::CPRMAuth, WhenPresent<C::CPRMAuth>},
    {0x0024, 16, C::DefectManagement, WhenPresent<C::DefectManagement>},
    {0x0033, 32, C::LayerJumpRecording, WhenPresent<C::LayerJumpRecording>},
};

// Dual-layer DVD-R profiles in the profile list mean the drive reads and writes DVD-R DL.
constexpr uint64_t kProfileScanBits = C::ReadDVDDL | C::WriteDVDDL;

bool ListsDualLayerDvdR(std::span<const uint8_t> profileList) {
  const FeatureView list(profileList);
  const auto descriptors = list.Descriptor().slice(4).first(list.Byte(3));
  for (size_t at = 0; descriptors.Holds(at, sizeof(Mmc::ProfileDescriptor));
       at += sizeof(Mmc::ProfileDescriptor)) {
    const uint16_t profile = descriptors.read<Mmc::ProfileDescriptor>(at).profile;
    if (profile == 0x0015 || profile == 0x0016) return true;
  }
  return false;
}

// Two ASCII digits, or nothing.
std::optional<int> TwoDigits(const FeatureView& f, size_t n) {
  const uint8_t a = f.Byte(n), b = f.Byte(n + 1);
  if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
  return (a - '0') * 10 + (b - '0');
}

// Names of the physical interface standard of the Core feature (MMC-6 5.3.2).
constexpr std::u16string_view kPhysicalInterfaces[] = {
    u"Unspecified", u"SCSI",         u"ATAPI", u"IEEE 1394-1995", u"IEEE 1394a", u"Fiber Channel",
    u"IEEE 1394b",  u"Serial ATAPI", u"USB"};

// Loading mechanism types of page 2Ah byte 6.
constexpr std::u16string_view kLoaderTypes[] = {u"Caddy",
                                                u"Tray",
                                                u"Pop-up",
                                                u"Reserved1",
                                                u"Changer with individually changeable discs",
                                                u"Changer using a Magazine mechanism",
                                                u"Reserved2",
                                                u"Reserved3"};

}  // namespace

bool PhysicalDevice::GetCDDVDCapabilities(CapabilitiesPage& page) {
  page = {};
  if (!ModeSense10(CapabilitiesPage::kPageCode, Mmc::BytesOf(page), false)) {
    // A drive that does not report the page is taken for a plain CD/DVD reader.
    page = {};
    page.readMedia = 0x3B;      // CD-R, CD-RW, DVD-ROM, DVD-R, DVD-RAM
    page.audioAndModes = 0x70;  // mode 2 form 1 and 2, multi-session
    page.cdda = 0x73;           // CD-DA commands, accurate stream, C2, ISRC, UPC
    page.mechanism = 0x01;      // lock
    page.maxReadSpeed = 0xFFFF;
    page.currentReadSpeed = 176;
    return true;
  }
  if ((page.pageCode & 0x3F) == CapabilitiesPage::kPageCode) return true;
  LogFailure(u"GetCDDVDCapabilities", u"invalid page code");
  return false;
}

bool PhysicalDevice::IsPOWSupported() {
  const auto feature = ReadFeature(*this, 0x0038);
  return feature.view.Present() && feature.view.Bit(2, 0);  // current
}

uint8_t PhysicalDevice::GetMediumType() {
  std::array<uint8_t, kProfileListSize> list{};
  if (!GetFeature(0x0000, list)) return MediumType::kUnknown;
  const uint16_t profile = core::ByteView(list).read<Mmc::FeatureHeader>(0).currentProfile;
  for (const auto& [p, code] : kProfileMedia) {
    if (p == profile) return code;
  }
  return MediumType::kUnknown;
}

bool PhysicalDevice::ReadProfileList(std::array<uint8_t, kProfileListSize>& list) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    list.fill(0);
    if (GetFeature(0x0000, list)) return true;
  }
  return false;
}

bool PhysicalDevice::GetCapabilities(uint64_t& mask, uint64_t wanted) {
  mask = 0;
  std::array<uint8_t, kProfileListSize> profiles{};
  if (!ReadProfileList(profiles)) {
    LogFailure(u"GetCapabilities", u"error reading profile list");
    return false;
  }
  CapabilitiesPage page{};
  if (!GetCDDVDCapabilities(page)) {
    LogFailure(u"GetCapabilities", u"error reading capabilities page");
    return false;
  }
  mask = PageCapabilityMask(page);
  for (const auto& group : kFeatureGroups) {
    if ((group.bits & wanted) == 0) continue;
    std::array<uint8_t, 40> reply{};
    if (GetFeature(group.code, std::span(reply).first(group.bufferSize))) {
      mask |= group.bitsOf(FeatureView(std::span(reply).first(group.bufferSize)));
    }
  }
  if ((kProfileScanBits & wanted) != 0 && ListsDualLayerDvdR(profiles)) mask |= kProfileScanBits;
  mask &= wanted;
  return true;
}

bool PhysicalDevice::TryWriteMode(const WriteParametersPage& current, uint8_t writeType,
                                  uint8_t blockType) {
  // Write parameters page (MMC-6 7.5.4): write type in byte 2 bits 0-3, data block type in
  // byte 4 bits 0-3.
  WriteParametersPage page = current;
  page[2] = static_cast<uint8_t>((page[2] & 0xF0) | writeType);
  page[4] = static_cast<uint8_t>((page[4] & 0xF0) | blockType);
  return SetWriteParams(page);
}

FeatureFlags PhysicalDevice::GetFeatureFlags() {
  FeatureFlags flags;
  flags.Clear();
  flags[FeatureFlags::kCDTextRead] = ReadFeature(*this, 0x001E).view.Bit(4, 0);
  flags[FeatureFlags::kCDTextWrite] = ReadFeature(*this, 0x002E).view.Bit(4, 0);

  WriteParametersPage current{};
  if (GetWriteParams(current)) {
    constexpr uint8_t kSessionAtOnce = 3, kPacket = 0;
    flags[FeatureFlags::kDAORaw] = TryWriteMode(current, kSessionAtOnce, 0);
    flags[FeatureFlags::kDAO16] = TryWriteMode(current, kSessionAtOnce, 1);
    flags[FeatureFlags::kDAO96Pack] = TryWriteMode(current, kSessionAtOnce, 2);
    flags[FeatureFlags::kDAO96Raw] = TryWriteMode(current, kSessionAtOnce, 3);
    flags[FeatureFlags::kPacketWrite] = TryWriteMode(current, kPacket, 8);
    SetWriteParams(current);  // as it was; a refusal changes nothing the probes found
  }

  std::array<uint8_t, 8> labelPage{};
  flags[FeatureFlags::kLabelFlash] = ModeSense10(0x2D, labelPage, false);
  flags[FeatureFlags::kLightScribe] = ReadFeature(*this, 0xFF33).view.Present();

  const auto bdRead = ReadFeature<40>(*this, 0x0040);
  flags[FeatureFlags::kReadBlurayRXL] = MapVersion(bdRead.view, kBdRMap, 2);
  flags[FeatureFlags::kReadBlurayREXL] = MapVersion(bdRead.view, kBdReMap, 3);
  const auto bdWrite = ReadFeature<32>(*this, 0x0041);
  flags[FeatureFlags::kWriteBlurayRXL] = MapVersion(bdWrite.view, kBdRMap, 2);
  flags[FeatureFlags::kWriteBlurayREXL] = MapVersion(bdWrite.view, kBdReMap, 3);
  return flags;
}

bool PhysicalDevice::PageSpeed(Be16 CapabilitiesPage::*field, uint32_t& speed) {
  CapabilitiesPage page{};
  if (!GetCDDVDCapabilities(page)) return false;
  speed = page.*field;
  return true;
}

bool PhysicalDevice::GetMaxWriteSpeed(uint32_t& speed) {
  return PageSpeed(&CapabilitiesPage::maxWriteSpeed, speed);
}

bool PhysicalDevice::GetMaxReadSpeed(uint32_t& speed) {
  return PageSpeed(&CapabilitiesPage::maxReadSpeed, speed);
}

bool PhysicalDevice::GetReadSpeed(uint32_t& speed) {
  return PageSpeed(&CapabilitiesPage::currentReadSpeed, speed);
}

bool PhysicalDevice::GetWriteSpeed(uint32_t& speed) {
  return PageSpeed(&CapabilitiesPage::currentWriteSpeed, speed);
}

uint32_t PhysicalDevice::CurrentReadSpeedOr(uint32_t fallback) {
  uint32_t speed = 0;
  return GetReadSpeed(speed) ? speed : fallback;
}

uint32_t PhysicalDevice::CurrentWriteSpeedOr(uint32_t fallback) {
  uint32_t speed = 0;
  return GetWriteSpeed(speed) ? speed : fallback;
}

namespace {

// Asks the drive for ever slower speeds and collects what it really runs at: `set(speed)`
// asks for one, `actual()` reads what the drive chose. A drive that keeps reporting the same
// speed is stepped down by `step` until the lowest step; whatever the drive answers, the
// requests never grow and end after a bounded number of rounds.
template <typename Set, typename Actual>
bool ProbeSpeeds(SpeedSet& speeds, uint32_t start, uint32_t step, Set set, Actual actual) {
  uint32_t speed = start;
  uint32_t previous = 0;
  for (int round = 0; round < PhysicalDevice::kMaxSpeedProbeRounds && SpeedGreater(speed, 0);
       ++round) {
    if (!set(speed)) return false;
    const uint32_t now = actual();
    if (SpeedEqual(now, previous)) {
      if (!SpeedGreater(speed, step)) break;
      speed -= step;
    } else {
      speeds.insert(now);
      previous = now;
      speed = std::min(speed, now);
    }
  }
  return true;
}

}  // namespace

bool PhysicalDevice::GetPossibleReadSpeeds(SpeedSet& speeds) {
  if (!speeds.empty()) return true;
  const uint32_t write = CurrentWriteSpeedOr(0xFFFF);
  uint32_t maximum = 0;
  if (!GetMaxReadSpeed(maximum)) maximum = 0;
  const uint32_t step = IsDVD(GetMediumType()) ? 700 : 176;
  return ProbeSpeeds(
      speeds, maximum, step, [&](uint32_t speed) { return SetCDSpeed(speed, write); },
      [&] { return CurrentReadSpeedOr(0); });
}

bool PhysicalDevice::GetPossibleWriteSpeeds(SpeedSet& speeds) {
  const uint8_t medium = GetMediumType();
  if (!IsCD(medium) && medium != MediumType::kUnknown) {
    // GET PERFORMANCE, write speed descriptors (MMC-6 6.8.2.6): at most 32.
    std::array<uint8_t, sizeof(Mmc::PerformanceHeader) + 32 * sizeof(Mmc::WriteSpeedDescriptor)>
        reply{};
    if (!GetPerformance(0x03, 0x00, reply)) return false;
    const core::ByteView view(reply);
    const uint32_t length = view.read<Mmc::PerformanceHeader>(0).dataLength;
    if (length < 4 + sizeof(Mmc::WriteSpeedDescriptor)) return true;
    const auto descriptors = view.first(size_t{length} + 4).slice(sizeof(Mmc::PerformanceHeader));
    for (size_t at = 0; descriptors.Holds(at, sizeof(Mmc::WriteSpeedDescriptor));
         at += sizeof(Mmc::WriteSpeedDescriptor)) {
      speeds.insert(descriptors.read<Mmc::WriteSpeedDescriptor>(at).writeSpeed);
    }
    return true;
  }
  if (!speeds.empty()) return true;
  uint32_t maximum = 0;
  if (!GetMaxWriteSpeed(maximum)) maximum = 0;
  const uint32_t read = CurrentReadSpeedOr(0);
  return ProbeSpeeds(
      speeds, maximum, 176,
      [&](uint32_t speed) {
        SetCDSpeed(read, speed);  // a refused speed shows in the speed the drive reports
        return true;
      },
      [&] { return CurrentWriteSpeedOr(0); });
}

bool PhysicalDevice::SetStreaming(uint32_t writeSpeed) {
  // SET STREAMING (MMC-6 6.39) with one performance descriptor over the whole medium, sizes
  // per second.
  constexpr uint32_t kWholeMedium = 0x7FFFFFFF;
  Mmc::PerformanceDescriptor descriptor{};
  FormatCapacity capacity;
  descriptor.startLba = 0;
  descriptor.endLba =
      GetFormatCapacity(capacity) && capacity.blocks != 0 ? capacity.blocks - 1 : kWholeMedium;
  descriptor.readSize = CurrentReadSpeedOr(kWholeMedium);
  descriptor.readTime = 1000;
  descriptor.writeSize = IsMaximumSpeedRequest(writeSpeed) ? kWholeMedium : writeSpeed;
  descriptor.writeTime = 1000;
  CommandDescriptor cdb(0xB6, 12);
  cdb.Be16(9, sizeof descriptor);
  return Run(u"SetStreaming", cdb, Timeout::kDefault, DataTransfer::Out(Mmc::BytesOf(descriptor)))
      .has_value();
}

bool PhysicalDevice::SetWriteSpeed(uint32_t speed) {
  const uint8_t medium = GetMediumType();
  if (IsCD(medium) || medium == MediumType::kUnknown) {
    return SetCDSpeed(CurrentReadSpeedOr(0), speed);
  }
  // Drives that refuse SET STREAMING pick a speed of their own; the failure is logged.
  SetStreaming(speed);
  return true;
}

bool PhysicalDevice::SetReadSpeed(uint32_t speed) {
  return SetCDSpeed(speed, CurrentWriteSpeedOr(0));
}

bool PhysicalDevice::SetRegionalCode(uint8_t region) {
  if (region < 1 || region > 8) return false;
  Mmc::RpcStructure rpc{};
  rpc.dataLength = 6;
  rpc.preferredRegion = static_cast<uint8_t>(~(1u << (region - 1)));
  CommandDescriptor cdb(0xA3, 12);  // SEND KEY, key format 06h
  cdb.Be16(8, sizeof rpc).Byte(10, 0x06);
  return Run(u"SendKey", cdb, Timeout::kDefault, DataTransfer::Out(Mmc::BytesOf(rpc))).has_value();
}

bool PhysicalDevice::GetDeviceInformationEx(DeviceInformation& info) {
  const DeviceIdentity& id = GetIdentity();
  info.name = KWideString::FromAnsi(id.Vendor()) + u" " + KWideString::FromAnsi(id.Product());
  info.revision = KWideString::FromAnsi(id.Revision());

  const auto core = ReadFeature<20>(*this, 0x0001);
  if (core.view.Present()) {
    const uint32_t standard = core::ByteView(core.reply).read<Be32>(12);
    if (standard < std::size(kPhysicalInterfaces))
      info.physicalInterface = kPhysicalInterfaces[standard];
  }

  // Logical unit serial number (MMC-6 5.3.35): as many bytes as the additional length says
  // and the reply holds.
  const auto serial = ReadFeature<140>(*this, 0x0108);
  if (serial.view.Present() && serial.view.Byte(3) != 0) {
    const auto bytes = serial.view.Descriptor().slice(4).first(serial.view.Byte(3)).bytes();
    std::string text(bytes.begin(), bytes.end());
    text = text.substr(0, text.find('\0'));
    info.serialNumber = KWideString::FromAnsi(text).Trim();
  }

  CapabilitiesPage page{};
  if (GetCDDVDCapabilities(page)) {
    info.numberOfVolumeLevels = page.numberOfVolumeLevels;
    info.bufferSize = page.bufferSize;
    info.loaderType = kLoaderTypes[page.LoadingMechanism()];
  }

  Mmc::RpcStateReply rpc{};
  CommandDescriptor reportKey(0xA4, 12);  // REPORT KEY, key format 08h
  reportKey.Be16(8, sizeof rpc).Byte(10, 0x08);
  if (Run(u"ReportKey", reportKey, Timeout::kDefault, DataTransfer::In(Mmc::BytesOf(rpc)))) {
    info.regionCodeChangesLeft = rpc.state & 0x07;
    info.regionResetsLeft = (rpc.state >> 3) & 0x07;
    info.regionCode = 0;
    if ((rpc.state & 0xC0) != 0) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((rpc.regionMask & (1 << bit)) == 0) {
          info.regionCode = bit + 1;
          break;
        }
      }
    }
  }

  // Firmware information (MMC-6 5.3.37): century, year, month, day, hour, minute and second,
  // two ASCII digits each, local time.
  const auto firmware = ReadFeature<28>(*this, 0x010C);
  if (firmware.view.Present()) {
    std::array<std::optional<int>, 7> f;
    for (size_t i = 0; i < f.size(); ++i) f[i] = TwoDigits(firmware.view, 4 + 2 * i);
    if (std::all_of(f.begin(), f.end(), [](const auto& v) { return v.has_value(); })) {
      const int year = *f[0] * 100 + *f[1] - 1900;
      if (year >= 0 && year <= 255) {
        const std::array<uint8_t, 6> date = {uint8_t(year),  uint8_t(*f[2]), uint8_t(*f[3]),
                                             uint8_t(*f[4]), uint8_t(*f[5]), uint8_t(*f[6])};
        const int64_t seconds = PackedDateToTime(date);
        if (seconds >= 0) info.firmwareDate = seconds;
      }
    }
  }

  ErrorRecoveryPage recovery{};
  if (!GetErrorRecoveryParams(recovery)) return false;
  info.readRetryCount = recovery[3];
  return true;
}

void PhysicalDevice::DescribeConnection(DeviceInformation& info, const std::string& bus) {
  info.connectionInterface = KWideString::FromUTF8(bus);
  // The system does not say whether an ATA adapter moves data by PIO or DMA.
  constexpr int32_t kOtherBus = 0, kCannotTell = 1;
  info.transferMode =
      (bus.empty() || bus == "ATAPI" || bus == "ATA" || bus == "SATA") ? kCannotTell : kOtherBus;
}

// Linux has no notice of a removed medium to send before a job, nor a volume to dismount
// after it: the kernel looks at the disc again when it is next opened. What remains of
// exclusive access is the transport's lock.
int32_t PhysicalDevice::LockExclusiveAccess() { return VX_OK; }

int32_t PhysicalDevice::UnlockExclusiveAccess(bool) { return VX_OK; }

}  // namespace DrvLib
