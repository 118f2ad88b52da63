#pragma once
// The MMC commands that a burner sends, each as the command block it builds and as one call
// on the device record, and the few decisions made from their replies: which medium is in the
// drive, which speeds it reports, and the write parameters of a burn (mode page 05h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "multirecorder/byte_order.h"
#include "multirecorder/device.h"
#include "multirecorder/medium.h"

namespace multirecorder {

// One command block and its length (6, 10 or 12 bytes).
struct Cdb {
  std::array<uint8_t, 16> bytes{};
  uint8_t length = 0;
  bool operator==(const Cdb&) const = default;
};

enum Opcode : uint8_t {
  kTestUnitReady = 0x00,
  kRezeroUnit = 0x01,
  kFormatUnit = 0x04,
  kInquiry = 0x12,
  kStartStopUnit = 0x1B,
  kPreventAllowMediumRemoval = 0x1E,
  kWrite10 = 0x2A,
  kSynchronizeCache = 0x35,
  kReadTocPmaAtip = 0x43,
  kGetConfiguration = 0x46,
  kReadDiscInformation = 0x51,
  kReadTrackInformation = 0x52,
  kReserveTrack = 0x53,
  kModeSelect10 = 0x55,
  kModeSense10 = 0x5A,
  kCloseTrackSession = 0x5B,
  kReadBufferCapacity = 0x5C,
  kBlank = 0xA1,
  kSetStreaming = 0xB6,
  kSetCdSpeed = 0xBB,
  kSendDvdStructure = 0xBF,
};

// CLOSE TRACK/SESSION close functions (byte 2).
inline constexpr uint8_t kCloseTrack = 1;
inline constexpr uint8_t kCloseSession = 2;
inline constexpr uint8_t kCloseFinalizeDvdPlusRw = 3;
inline constexpr uint8_t kCloseFinalizeDualLayer = 6;

inline constexpr uint8_t kInquiryLength = 64;
inline constexpr uint16_t kConfigurationLength = 114;
inline constexpr uint16_t kDiscInformationLength = 64;
inline constexpr uint16_t kDiscStatusPollLength = 42;
inline constexpr uint8_t kAtipLength = 30;
inline constexpr uint8_t kTrackInformationLength = 38;
inline constexpr uint8_t kBufferCapacityLength = 32;
inline constexpr uint8_t kPerformanceDescriptorLength = 28;
inline constexpr uint8_t kModePageCapabilities = 0x2A;
inline constexpr uint8_t kModePageWriteParameters = 0x05;
inline constexpr uint8_t kDvdStructureTimestamp = 0x0F;
inline constexpr uint16_t kMaximumSpeed = 0xFFFF;  // SET CD SPEED: as fast as the drive can

// The command blocks, byte for byte. Unnamed bytes are zero.
namespace cdb {
Cdb TestUnitReady();
Cdb RezeroUnit();
Cdb FormatUnit(uint8_t byte1);                 // 11h: a format list follows, format code 1
Cdb Inquiry();                                 // allocation kInquiryLength
Cdb StartStopUnit(bool immediate, bool load);  // byte 4: 03h load, 02h eject
Cdb AllowMediumRemoval();
Cdb Write10(uint32_t lba, uint16_t blocks);
Cdb SynchronizeCache(bool immediate);  // byte 1: 02h when immediate
Cdb ReadAtip();                        // MSF, format 4, allocation kAtipLength
Cdb GetConfiguration(uint16_t startingFeature, uint16_t length);  // byte 1: 02h, one feature
Cdb ReadDiscInformation(uint16_t length);
Cdb ReadTrackInformation(uint8_t track);  // by track number, allocation 38
Cdb ReserveTrack(uint32_t blocks);        // bytes 5-8
Cdb ModeSelect10(uint16_t length);        // page format
Cdb ModeSense10(uint8_t page, bool defaults, uint16_t length);
Cdb CloseTrackSession(bool immediate, uint8_t function, uint16_t track);
Cdb ReadBufferCapacity();           // allocation kBufferCapacityLength
Cdb Blank(bool quick);              // always immediate; minimal blank when quick, else full
Cdb SetStreaming(uint16_t length);  // bytes 9-10
Cdb SetCdSpeed(uint16_t readSpeed, uint16_t writeSpeed);  // kB/s; 0 goes out as kMaximumSpeed
Cdb SendDvdStructure(uint8_t format, uint16_t length);
}  // namespace cdb

#pragma pack(push, 1)
// MMC READ TRACK INFORMATION reply.
struct TrackInformation {
  Be16 dataLength;
  uint8_t trackNumber;
  uint8_t sessionNumber;
  uint8_t reserved1;
  uint8_t info1;
  uint8_t info2;
  uint8_t reserved2;
  Be32 trackStartAddress;
  Be32 nextWritableAddress;
  Be32 freeBlocks;
  Be32 fixedPacketSize;
  Be32 trackSize;
  Be32 lastRecordedAddress;
  uint8_t trackNumber2;
  uint8_t sessionNumber2;
  std::array<uint8_t, 4> reserved3;
};
static_assert(sizeof(TrackInformation) == 38);

// MMC READ DISC INFORMATION reply.
struct DiscInformation {
  Be16 dataLength;
  uint8_t info;  // erasable 10h, state of the last session in bits 2-3
  uint8_t firstTrack;
  uint8_t sessions;  // low byte
  uint8_t firstTrackOfLastSession;
  uint8_t lastTrackOfLastSession;  // low byte
  uint8_t info2;
  uint8_t discType;
  std::array<uint8_t, 3> reserved1;
  Be32 discIdentification;
  std::array<uint8_t, 48> reserved2;

  static constexpr uint8_t kErasable = 0x10;
  bool Erasable() const { return info & kErasable; }
  // 0 empty, 1 incomplete, 3 complete.
  uint8_t LastSessionState() const { return (info >> 2) & 3; }
};
static_assert(sizeof(DiscInformation) == 64);

// MMC GET CONFIGURATION reply: the header and the first feature descriptor.
struct ConfigHeader {
  Be32 dataLength;
  Be16 reserved;
  Be16 currentProfile;
  Be16 featureCode;
  uint8_t version;
  uint8_t additionalLength;
  uint8_t info;
  std::array<uint8_t, 101> otherData;
};
static_assert(sizeof(ConfigHeader) == 114);

// MMC mode page 2Ah (capabilities and mechanical status), its first 64 bytes.
struct ModePage2A {
  uint8_t pageCode;
  uint8_t pageLength;
  uint8_t readInfo;
  uint8_t writeInfo;
  uint8_t otherInfo;  // bit 7: buffer-underrun-free recording
  uint8_t cddaSupported;
  uint8_t lock;
  uint8_t separateChannelVolume;
  Be16 maxReadSpeed;
  Be16 volumeLevels;
  Be16 bufferSize;
  Be16 curReadSpeed;
  uint8_t reserved16;
  uint8_t bck;
  Be16 maxWriteSpeed;
  Be16 curWriteSpeed;
  std::array<uint8_t, 42> others;
};
static_assert(sizeof(ModePage2A) == 64);
static_assert(offsetof(ModePage2A, maxReadSpeed) == 8);
static_assert(offsetof(ModePage2A, curWriteSpeed) == 20);

// MMC mode page 05h (write parameters), as sent.
struct ModePage05 {
  uint8_t pageCode;
  uint8_t pageLength;
  uint8_t writeType;  // test write 10h, link size valid 20h, BUFE 40h, write type low nibble
  uint8_t trackMode;  // multisession bits 6-7, fixed packet 20h, track mode low nibble
  uint8_t dataBlockType;
  uint8_t linkSize;
  uint8_t res6;
  uint8_t initiatorApplicationCode;
  uint8_t sessionFormat;
  uint8_t res9;
  Be32 packetSize;
  Be16 audioPauseLength;
  std::array<uint8_t, 16> mediaCatalogNumber;
  std::array<uint8_t, 16> isrc;
  std::array<uint8_t, 4> subHeader;
  std::array<uint8_t, 20> vendorSpecific;
};
static_assert(sizeof(ModePage05) == 72);

// MMC SET STREAMING performance descriptor.
struct PerformanceDescriptor {
  uint8_t flags;
  std::array<uint8_t, 3> reserved;
  Be32 startLba;
  Be32 endLba;
  Be32 readSize;
  Be32 readTime;
  Be32 writeSize;
  Be32 writeTime;
};
static_assert(sizeof(PerformanceDescriptor) == kPerformanceDescriptorLength);

// DVD-R time stamp (SEND DVD STRUCTURE format 0Fh): the UTC time as 14 ASCII digits.
struct TimestampStructure {
  Be16 dataLength;  // 20
  std::array<uint8_t, 6> reserved;
  std::array<char, 14> digits;  // YYYYMMDDhhmmss
};
static_assert(sizeof(TimestampStructure) == 22);
#pragma pack(pop)

struct UtcTime {
  int year, month, day, hour, minute, second;
};
TimestampStructure MakeTimestamp(const UtcTime& time);
PerformanceDescriptor MakePerformanceDescriptor(uint32_t endLba, uint32_t readSize,
                                                uint32_t writeSize);

// Where the mode page lies in a MODE SENSE (10) reply: after the 8-byte header and the block
// descriptors the header's bytes 6-7 announce; nothing when the reply is too short for the
// header, the descriptors and a page header, or the page found is not `page`. The page's
// length is bounded by the reply: `length` never reaches past `reply`.
struct ModePageSpan {
  size_t offset = 0;
  size_t length = 0;  // page code and length bytes included
};
std::optional<ModePageSpan> LocateModePage(std::span<const uint8_t> reply, uint8_t page);

// Mode page 05h for a burn: the page template shaped by medium, test write, buffer-underrun
// protection (when the drive has it) and multisession. `drivePageLength` is the drive's own
// page length, which the caller bounds by the reply and by the page.
ModePage05 BuildWriteParameters(bool testWrite, bool burnProof, bool driveHasBurnProof,
                                bool multisession, Medium medium, uint8_t drivePageLength);

// The commands, run on the selected drive of one device record. Each returns how the command
// ended; none retries. Replies land in the record's transfer buffer or in the given one.
class DeviceCommands {
 public:
  explicit DeviceCommands(ScsiDevice& device) : device_(device) {}

  CommandResult TestUnitReady();
  CommandResult RezeroUnit();
  CommandResult FormatUnit(uint8_t byte1, std::span<const uint8_t> list);
  CommandResult Inquiry(std::span<uint8_t> buffer);
  CommandResult StartStopUnit(bool immediate, bool load);
  CommandResult AllowMediumRemoval();
  CommandResult Write10(uint32_t lba, uint16_t blocks, std::span<const uint8_t> data);
  CommandResult SynchronizeCache(bool immediate);
  CommandResult ReadAtip();
  CommandResult GetConfiguration(std::span<uint8_t> buffer, uint16_t startingFeature);
  CommandResult ReadDiscStatus(uint16_t length);  // 64 into discInformation, else a poll
  CommandResult ReadTrackInfo(uint8_t track);     // into trackInformation
  CommandResult ReserveTrack(uint32_t blocks);
  CommandResult ModeSelect10(std::span<const uint8_t> parameters);
  CommandResult ModeSense10(std::span<uint8_t> buffer, uint8_t page, bool defaults);
  CommandResult CloseTrackSession(bool immediate, uint8_t function, uint16_t track);
  CommandResult CloseTrackOrSession(bool track, bool immediate);
  CommandResult ReadBufferCapacity();  // fills the record's buffer fields
  CommandResult Blank(bool quick);
  CommandResult SetStreaming(uint32_t endLba, uint32_t readSize, uint32_t writeSize);
  CommandResult SetCDSpeed(uint8_t readSpeed, uint8_t writeSpeed);
  CommandResult SendDVDStructure(uint8_t format, std::span<const uint8_t> data);

  // The medium in the drive: its current profile, else the ATIP, else the disc information,
  // else whether the drive is ready.
  Medium GetMedium();
  // Reads the capabilities page (defaults, then current values) into modePage2A and the
  // record's speed fields.
  void ReadCapabilities();
  uint16_t CurrentReadSpeed();
  uint16_t CurrentWriteSpeed();
  CommandResult SetWriteParameters(bool testWrite, bool burnProof, bool multisession,
                                   Medium medium);
  // The last track of the last session; 0 when the command fails.
  uint8_t LastTrackNumber();
  // The sessions on the disc, less one when the last is empty, never below 0; 1 for a DVD-RAM
  // when the command fails, else 0.
  uint8_t SessionCount();
  CommandResult SendTimestamp(const UtcTime& time);
  CommandResult EjectMedium(bool immediate) { return StartStopUnit(immediate, false); }

  TrackInformation trackInformation{};
  DiscInformation discInformation{};
  ConfigHeader configHeader{};
  ModePage2A modePage2A{};
  uint16_t deviceMaxReadSpeed = 0, deviceMaxWriteSpeed = 0;  // from the default values

 private:
  CommandResult Run(const Cdb& cdb, platform::scsi::Direction direction, std::span<uint8_t> data);
  ScsiDevice& device_;
};

// The medium of a READ TOC/PMA/ATIP reply's byte 6.
Medium MediumFromAtip(uint8_t byte6);  // bit 7 clear CD-ROM, bit 6 set CD-RW, else CD-R

}  // namespace multirecorder
