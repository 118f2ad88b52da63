// Devices: the driver, the device list and selection, and the operations on one device. An
// index form and its DA twin differ only in how the device is chosen.
#include <algorithm>
#include <utility>
#include <vector>

#include "api/frame.h"
#include "devices/capabilities.h"

namespace {

using NewSDK::DeviceChoice;
using Direction = NewSDK::Pravik::Direction;

// A name-taking selection export treats a null name as an empty one, which names no device.
std::u16string_view NameOrEmpty(const vx_char* name) {
  return name ? std::u16string_view(name) : std::u16string_view();
}

VxResult WriteDeviceList(TDeviceList& list, int32_t& written,
                         const std::vector<KWideString>& names) {
  auto& slots = list.Names;
  written = 0;
  for (const KWideString& name : names) {
    if (written == VX_MAX_DEVICES) break;
    vx_char* slot = slots[written++];
    const size_t units = std::min<size_t>(name.size(), VX_DEVICE_NAME_UNITS - 1);
    *std::copy_n(name.str().begin(), units, slot) = u'\0';
  }
  return VX_OK;
}

// The buffer protocol of GetBurnDevice and GetReadDevice: the capacity must exceed the length.
VxResult WriteDeviceName(const KWideString& name, vx_char* buffer, int32_t& length) {
  if (name.IsEmpty()) return VX_GENERAL_ERROR;
  const int32_t units = name.GetLength();
  if (length <= units) {
    length = units;
    return VX_BUFFER_TOO_SMALL;
  }
  *std::copy(name.str().begin(), name.str().end(), &api::Required(buffer)) = u'\0';
  length = units;
  return VX_OK;
}

VxResult WriteErrorDeviceName(NewSDK::Pravik& engine, vx_char* buffer, int32_t length) {
  if (!buffer || length < 1) return VX_NOT_ALLOWED;
  const KWideString name = engine.TakeErrorDeviceName();
  const size_t units = std::min<size_t>(name.size(), static_cast<size_t>(length) - 1);
  *std::copy_n(name.str().begin(), units, buffer) = u'\0';
  return VX_OK;
}

// The C names of the capability ids are the engine's own.
constexpr std::pair<uint64_t, DrvLib::DeviceCapabilityId> kCapabilityNames[] = {
    {VX_CAP_READ_CD_R, DrvLib::Capability::ReadCDR},
    {VX_CAP_READ_CD_RW, DrvLib::Capability::ReadCDRW},
    {VX_CAP_READ_DVD, DrvLib::Capability::ReadDVD},
    {VX_CAP_READ_DVD_R, DrvLib::Capability::ReadDVDR},
    {VX_CAP_READ_DVD_RW, DrvLib::Capability::ReadDVDRW},
    {VX_CAP_READ_DVD_RAM, DrvLib::Capability::ReadDVDRAM},
    {VX_CAP_READ_DVD_PLUS_R, DrvLib::Capability::ReadDVDRPlus},
    {VX_CAP_READ_DVD_PLUS_RW, DrvLib::Capability::ReadDVDRWPlus},
    {VX_CAP_READ_DVD_DL, DrvLib::Capability::ReadDVDDL},
    {VX_CAP_READ_DVD_MRDL, DrvLib::Capability::ReadDVDMRDL},
    {VX_CAP_READ_BD_R, DrvLib::Capability::ReadBlurayR},
    {VX_CAP_READ_BD_RE, DrvLib::Capability::ReadBlurayRE},
    {VX_CAP_READ_BD_ROM, DrvLib::Capability::ReadBlurayROM},
    {VX_CAP_READ_HD_DVD_R, DrvLib::Capability::ReadHDDVDR},
    {VX_CAP_READ_HD_DVD_RW, DrvLib::Capability::ReadHDDVDRW},
    {VX_CAP_READ_HD_DVD_ROM, DrvLib::Capability::ReadHDDVDROM},
    {VX_CAP_READ_MOUNT_RAINIER, DrvLib::Capability::ReadMOUNTRAINER},
    {VX_CAP_READ_CD_RW_CAV, DrvLib::Capability::ReadCDRWCAV},
    {VX_CAP_WRITE_CD_R, DrvLib::Capability::WriteCDR},
    {VX_CAP_WRITE_CD_RW, DrvLib::Capability::WriteCDRW},
    {VX_CAP_WRITE_DVD_R, DrvLib::Capability::WriteDVDR},
    {VX_CAP_WRITE_DVD_RW, DrvLib::Capability::WriteDVDRW},
    {VX_CAP_WRITE_DVD_RAM, DrvLib::Capability::WriteDVDRAM},
    {VX_CAP_WRITE_DVD_PLUS_R, DrvLib::Capability::WriteDVDRPlus},
    {VX_CAP_WRITE_DVD_PLUS_RW, DrvLib::Capability::WriteDVDRWPlus},
    {VX_CAP_WRITE_DVD_DL, DrvLib::Capability::WriteDVDDL},
    {VX_CAP_WRITE_DVD_MRDL, DrvLib::Capability::WriteDVDMRDL},
    {VX_CAP_WRITE_BD_R, DrvLib::Capability::WriteBlurayR},
    {VX_CAP_WRITE_BD_RE, DrvLib::Capability::WriteBlurayRE},
    {VX_CAP_WRITE_HD_DVD_R, DrvLib::Capability::WriteHDDVDR},
    {VX_CAP_WRITE_HD_DVD_RW, DrvLib::Capability::WriteHDDVDRW},
    {VX_CAP_WRITE_MOUNT_RAINIER, DrvLib::Capability::WriteMOUNTRAINER},
    {VX_CAP_WRITE_CD_RW_CAV, DrvLib::Capability::WriteCDRWCAV},
    {VX_CAP_WRITE_TEST, DrvLib::Capability::WriteTest},
    {VX_CAP_UNDERRUN_PROTECTION, DrvLib::Capability::UnderrunProtection},
    {VX_CAP_SMART, DrvLib::Capability::Smart},
    {VX_CAP_MULTI_SESSION, DrvLib::Capability::MultiSession},
    {VX_CAP_CPRM_AUTH, DrvLib::Capability::CPRMAuth},
    {VX_CAP_DEFECT_MANAGEMENT, DrvLib::Capability::DefectManagement},
    {VX_CAP_STREAMING, DrvLib::Capability::Streaming},
    {VX_CAP_READ_DVD_PLUS_R_DL, DrvLib::Capability::ReadDVDRDLPlus},
    {VX_CAP_READ_DVD_PLUS_RW_DL, DrvLib::Capability::ReadDVDRWDLPlus},
    {VX_CAP_WRITE_DVD_PLUS_R_DL, DrvLib::Capability::WriteDVDRDLPlus},
    {VX_CAP_WRITE_DVD_PLUS_RW_DL, DrvLib::Capability::WriteDVDRWDLPlus},
    {VX_CAP_LAYER_JUMP_RECORDING, DrvLib::Capability::LayerJumpRecording},
    {VX_CAP_ANSWERED, DrvLib::Capability::kAnsweredId},
    {VX_CAP_ANALOG_AUDIO_PLAYBACK, DrvLib::Capability::AnalogAudioPlayback},
    {VX_CAP_COMPOSITE_AUDIO_AND_VIDEO, DrvLib::Capability::CompositeAudioAndVideo},
    {VX_CAP_DIGITAL_PORT_1, DrvLib::Capability::DigitalPort1},
    {VX_CAP_DIGITAL_PORT_2, DrvLib::Capability::DigitalPort2},
    {VX_CAP_MODE2_FORM1_READ, DrvLib::Capability::Mode2Form1Read},
    {VX_CAP_MODE2_FORM2_READ, DrvLib::Capability::Mode2Form2Read},
    {VX_CAP_CDDA_COMMANDS, DrvLib::Capability::CDDACommands},
    {VX_CAP_CDDA_STREAM_IS_ACCURATE, DrvLib::Capability::CDDAStreamIsAccurate},
    {VX_CAP_RW_SUBCHANNELS_READ, DrvLib::Capability::RWSubchannelsRead},
    {VX_CAP_RW_SUBCHANNELS_DEINTERLEAVED, DrvLib::Capability::RWSubchannelsDeintAnorr},
    {VX_CAP_C2_POINTERS, DrvLib::Capability::C2Pointers},
    {VX_CAP_ISRC_READ, DrvLib::Capability::ISRCRead},
    {VX_CAP_UPC_READ, DrvLib::Capability::UPCRead},
    {VX_CAP_BARCODE_READ, DrvLib::Capability::BarcodeRead},
    {VX_CAP_LOCK_MEDIA, DrvLib::Capability::LockMedia},
    {VX_CAP_LOCK_STATE, DrvLib::Capability::LockState},
    {VX_CAP_PREVENT_JUMPER, DrvLib::Capability::PreventJumper},
    {VX_CAP_EJECT_INDIVIDUAL_OR_MAGAZINE, DrvLib::Capability::EjectIndividualOrMagazine},
    {VX_CAP_SEPARATE_VOLUME_LEVELS, DrvLib::Capability::SeparateVolumeLevels},
    {VX_CAP_SEPARATE_CHANNEL_MUTE, DrvLib::Capability::SeparateChannelMute},
    {VX_CAP_CHANGER_SUPPORTS_DISC_PRESENT, DrvLib::Capability::ChangerSupportsDiscPresent},
    {VX_CAP_CHANGER_SOFTWARE_SLOT_SELECTION, DrvLib::Capability::ChangerSoftwareSlotSelection},
    {VX_CAP_CHANGER_SIDE_CHANGE_CAPABLE, DrvLib::Capability::ChangerSideChangeCapable},
    {VX_CAP_RW_SUBCHANNELS_IN_LEAD_IN_READ, DrvLib::Capability::RWSubchannelsInLeadInRead},
    {VX_CAP_METHOD2_FIXED_PACKETS, DrvLib::Capability::Method2AddressingFixedPackets},
    {VX_CAP_CD_TEXT_READ, DrvLib::Capability::CDTextRead},
    {VX_CAP_CD_TEXT_WRITE, DrvLib::Capability::CDTextWrite},
    {VX_CAP_DAO_RAW, DrvLib::Capability::DAORaw},
    {VX_CAP_DAO_16, DrvLib::Capability::DAO16},
    {VX_CAP_DAO_96_PACK, DrvLib::Capability::DAO96Pack},
    {VX_CAP_DAO_96_RAW, DrvLib::Capability::DAO96Raw},
    {VX_CAP_PACKET_WRITE, DrvLib::Capability::PacketWrite},
    {VX_CAP_LABEL_FLASH, DrvLib::Capability::LabelFlash},
    {VX_CAP_LIGHT_SCRIBE, DrvLib::Capability::LightScribe},
    {VX_CAP_READ_BD_R_XL, DrvLib::Capability::ReadBlurayRXL},
    {VX_CAP_READ_BD_RE_XL, DrvLib::Capability::ReadBlurayREXL},
    {VX_CAP_WRITE_BD_R_XL, DrvLib::Capability::WriteBlurayRXL},
    {VX_CAP_WRITE_BD_RE_XL, DrvLib::Capability::WriteBlurayREXL},
};
static_assert(std::all_of(std::begin(kCapabilityNames), std::end(kCapabilityNames),
                          [](const auto& pair) { return pair.first == pair.second; }));

}  // namespace

// ---- Driver and switches ----------------------------------------------------------------

VX_API VxResult Abort(void) {
  return api::Locked([](NewSDK::Pravik& e) { return e.Abort(); });
}

VX_API VxResult GetASPI(int32_t* interfaceKind) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.GetASPI(api::Required(interfaceKind)); });
}

VX_API VxResult SetASPI(int32_t interfaceKind) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetASPI(interfaceKind); });
}

VX_API VxResult EnableImageDevice(int32_t on) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.EnableImageDevice(api::Flag(on)); });
}

VX_API VxResult EnableMCNDisabling(int32_t on) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.EnableMCNDisabling(api::Flag(on)); });
}

// ---- Device list and selection ------------------------------------------------------------

VX_API VxResult GetDevices(TDeviceList* list, int32_t* count, int32_t burnersOnly) {
  return api::Locked([&](NewSDK::Pravik& e) {
    TDeviceList& out = api::Required(list);
    int32_t& written = api::Required(count);
    return WriteDeviceList(out, written, e.GetDevices(api::Flag(burnersOnly)));
  });
}

VX_API VxResult GetBurnDevices(TDeviceList* list, int32_t* count) {
  return api::Locked([&](NewSDK::Pravik& e) {
    TDeviceList& out = api::Required(list);
    int32_t& written = api::Required(count);
    return WriteDeviceList(out, written, e.GetBurnDevices());
  });
}

VX_API VxResult GetActiveDevicesCount(int32_t* count) {
  return api::Locked([&](NewSDK::Pravik& e) {
    api::Required(count) = e.Devices().BurnDeviceCount();
    return VX_OK;
  });
}

VX_API VxResult GetBurnDevice(vx_char* buffer, int32_t* length) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& units = api::Required(length);
    return WriteDeviceName(e.Devices().GetFirstBurnDeviceName(), buffer, units);
  });
}

VX_API VxResult GetReadDevice(vx_char* buffer, int32_t* length) {
  return api::Idle([&](NewSDK::Pravik& e) {
    int32_t& units = api::Required(length);
    return WriteDeviceName(e.Devices().GetReadDeviceName(), buffer, units);
  });
}

VX_API VxResult SetBurnDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetBurnDevice(NameOrEmpty(name)); });
}

VX_API VxResult AddBurnDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.AddBurnDevice(NameOrEmpty(name)); });
}

VX_API VxResult RemoveBurnDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.RemoveBurnDevice(NameOrEmpty(name)); });
}

VX_API VxResult SetReadDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetReadDevice(NameOrEmpty(name)); });
}

VX_API VxResult RescanDevices(void) {
  return api::Locked([](NewSDK::Pravik& e) { return e.RescanDevices(); });
}

VX_API VxResult GetErrorDeviceName(vx_char* buffer, int32_t length) {
  return api::Locked([&](NewSDK::Pravik& e) { return WriteErrorDeviceName(e, buffer, length); });
}

// ---- One device ---------------------------------------------------------------------------

VX_API VxResult EjectDevice(int32_t index) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.EjectDevice(api::ByIndex(index)); });
}
VX_API VxResult DAEjectDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.EjectDevice(api::ByName(name)); });
}

VX_API VxResult CloseDevice(int32_t index) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.CloseDevice(api::ByIndex(index)); });
}
VX_API VxResult DACloseDevice(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.CloseDevice(api::ByName(name)); });
}

VX_API VxResult LockMedium(int32_t index, int32_t lock) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.LockMedium(api::ByIndex(index), api::Flag(lock)); });
}
VX_API VxResult DALockMedium(const vx_char* name, int32_t lock) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.LockMedium(api::ByName(name), api::Flag(lock)); });
}

VX_API VxResult IsDeviceReady(int32_t index, uint8_t* ready) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.IsDeviceReady(api::ByIndex(index), api::Required(ready));
  });
}
VX_API VxResult DAIsDeviceReady(const vx_char* name, uint8_t* ready) {
  return api::Locked([&](NewSDK::Pravik& e) {
    uint8_t& out = api::Required(ready);
    out = 255;  // also when the name is missing
    return e.IsDeviceReady(api::ByName(name), out);
  });
}

VX_API VxResult GetDeviceInformation(int32_t index, vx_char* vendor, vx_char* product,
                                     vx_char* revision) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceInformation(api::ByIndex(index), &api::Required(vendor),
                                  &api::Required(product), &api::Required(revision));
  });
}
VX_API VxResult DAGetDeviceInformation(const vx_char* name, vx_char* vendor, vx_char* product,
                                       vx_char* revision) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceInformation(api::ByName(name), &api::Required(vendor),
                                  &api::Required(product), &api::Required(revision));
  });
}

VX_API VxResult GetDeviceInformationEx(int32_t index, TDeviceInfoExData* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceInformationEx(api::ByIndex(index), api::Required(info));
  });
}
VX_API VxResult DAGetDeviceInformationEx(const vx_char* name, TDeviceInfoExData* info) {
  // A null name is an unknown name here: the record is still zeroed.
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceInformationEx(DeviceChoice::Name(KWideString(name)), api::Required(info));
  });
}

VX_API VxResult GetDeviceCapabilities(int32_t index, uint64_t* mask) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceCapabilities(api::ByIndex(index), api::Required(mask));
  });
}
VX_API VxResult DAGetDeviceCapabilities(const vx_char* name, uint64_t* mask) {
  return api::Locked([&](NewSDK::Pravik& e) {
    uint64_t& out = api::Required(mask);
    return e.GetDeviceCapabilities(api::ByName(name), out);
  });
}

VX_API VxResult GetDeviceCapabilitiesHandle(int32_t index, int32_t* handle) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetDeviceCapabilitiesHandle(api::ByIndex(index), api::Required(handle));
  });
}
VX_API VxResult DAGetDeviceCapabilitiesHandle(const vx_char* name, int32_t* handle) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& out = api::Required(handle);
    return e.GetDeviceCapabilitiesHandle(api::ByName(name), out);
  });
}

VX_API VxResult AnalyseDeviceCapability(int32_t handle, uint64_t capability, uint8_t* present) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.AnalyseDeviceCapability(handle, capability, api::Required(present));
  });
}

VX_API VxResult ReleaseDeviceCapabilities(int32_t handle) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.ReleaseDeviceCapabilities(handle); });
}

VX_API VxResult SetRegionalCode(int32_t index, int32_t region) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.SetRegionalCode(api::ByIndex(index), region); });
}
VX_API VxResult DASetRegionalCode(const vx_char* name, int32_t region) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.SetRegionalCode(api::ByName(name), region); });
}

// ---- Speeds -------------------------------------------------------------------------------

namespace {

template <typename Choose>
VxResult GetSpeed(Direction direction, Choose choose, int32_t* speed) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& out = api::Required(speed);
    return e.GetSpeed(direction, choose(), out);
  });
}

template <typename Choose>
VxResult GetMaxSpeed(Direction direction, Choose choose, int32_t* speed) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& out = api::Required(speed);
    return e.GetMaxSpeed(direction, choose(), out);
  });
}

template <typename Choose>
VxResult SetSpeed(Direction direction, Choose choose, int32_t speed) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetSpeed(direction, choose(), speed); });
}

template <typename Choose>
VxResult GetPossibleSpeeds(Direction direction, Choose choose, TSpeedEntry* entries,
                           int32_t* count) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& capacity = api::Required(count);
    return e.GetPossibleSpeeds(direction, choose(), entries, capacity);
  });
}

auto Index(int32_t index) {
  return [index] { return api::ByIndex(index); };
}
auto Name(const vx_char* name) {
  return [name] { return api::ByName(name); };
}

}  // namespace

VX_API VxResult GetBurnSpeed(int32_t index, int32_t* speed) {
  return GetSpeed(Direction::Write, Index(index), speed);
}
VX_API VxResult DAGetBurnSpeed(const vx_char* name, int32_t* speed) {
  return GetSpeed(Direction::Write, Name(name), speed);
}
VX_API VxResult GetReadSpeed(int32_t index, int32_t* speed) {
  return GetSpeed(Direction::Read, Index(index), speed);
}
VX_API VxResult DAGetReadSpeed(const vx_char* name, int32_t* speed) {
  return GetSpeed(Direction::Read, Name(name), speed);
}

VX_API VxResult SetBurnSpeed(int32_t index, int32_t speed) {
  return SetSpeed(Direction::Write, Index(index), speed);
}
VX_API VxResult DASetBurnSpeed(const vx_char* name, int32_t speed) {
  return SetSpeed(Direction::Write, Name(name), speed);
}
VX_API VxResult SetReadSpeed(int32_t index, int32_t speed) {
  return SetSpeed(Direction::Read, Index(index), speed);
}
VX_API VxResult DASetReadSpeed(const vx_char* name, int32_t speed) {
  return SetSpeed(Direction::Read, Name(name), speed);
}

VX_API VxResult GetMaxBurnSpeed(int32_t index, int32_t* speed) {
  return GetMaxSpeed(Direction::Write, Index(index), speed);
}
VX_API VxResult DAGetMaxBurnSpeed(const vx_char* name, int32_t* speed) {
  return GetMaxSpeed(Direction::Write, Name(name), speed);
}
VX_API VxResult GetMaxReadSpeed(int32_t index, int32_t* speed) {
  return GetMaxSpeed(Direction::Read, Index(index), speed);
}
VX_API VxResult DAGetMaxReadSpeed(const vx_char* name, int32_t* speed) {
  return GetMaxSpeed(Direction::Read, Name(name), speed);
}

VX_API VxResult GetPossibleBurnSpeeds(int32_t index, TSpeedEntry* entries, int32_t* count) {
  return GetPossibleSpeeds(Direction::Write, Index(index), entries, count);
}
VX_API VxResult DAGetPossibleBurnSpeeds(const vx_char* name, TSpeedEntry* entries, int32_t* count) {
  return GetPossibleSpeeds(Direction::Write, Name(name), entries, count);
}
VX_API VxResult GetPossibleReadSpeeds(int32_t index, TSpeedEntry* entries, int32_t* count) {
  return GetPossibleSpeeds(Direction::Read, Index(index), entries, count);
}
VX_API VxResult DAGetPossibleReadSpeeds(const vx_char* name, TSpeedEntry* entries, int32_t* count) {
  return GetPossibleSpeeds(Direction::Read, Name(name), entries, count);
}

VX_API VxResult ConvertSpeedFromKBPerSec(int32_t speed, float* factor) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.ConvertSpeedFromKBPerSec(std::nullopt, speed, api::Required(factor));
  });
}
VX_API VxResult DAConvertSpeedFromKBPerSec(const vx_char* name, int32_t speed, float* factor) {
  return api::Locked([&](NewSDK::Pravik& e) {
    float& out = api::Required(factor);
    return e.ConvertSpeedFromKBPerSec(api::Text(name), speed, out);
  });
}

VX_API VxResult GetPossibleImageFormats(uint16_t* formats) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetPossibleImageFormats(std::nullopt, api::Required(formats));
  });
}
VX_API VxResult DAGetPossibleImageFormats(const vx_char* name, uint16_t* formats) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetPossibleImageFormats(api::Text(name), api::Required(formats));
  });
}
