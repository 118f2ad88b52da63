#pragma once
// DrvLib::MMDevice: every recorder or reader the engine talks to, whether a drive on the SCSI
// transport, a view of one, several recorders driven as one, or a recorder that writes an
// image file. Everything above the device layer uses only this interface.
//
// Results are true on success unless said otherwise. A failing operation leaves its sense
// data (GetSenseBuffer) and status (GetLastCommandStatus); callers turn the sense into a
// result code with SenseToResultCode. Multi-byte values are handed over in host order.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/wide_string.h"
#include "devices/capabilities.h"
#include "devices/device_identity.h"
#include "devices/disc_blocks.h"
#include "devices/sense.h"
#include "devices/speeds.h"

namespace DrvLib {

class Driver;

using Milliseconds = std::chrono::milliseconds;
// The caller's data of a command: filled by the drive, or sent to it.
using DataBuffer = std::span<uint8_t>;
using ConstDataBuffer = std::span<const uint8_t>;

// The outcome of the last command.
struct CommandStatus {
  static constexpr uint8_t kDone = 1;
  static constexpr uint8_t kFailed = 4;
  static constexpr uint8_t kScsiBusy = 8;

  uint8_t completion = 0;  // kDone or kFailed
  uint8_t hostStatus = 0;  // the host adapter's status where the transport has one
  uint8_t scsiStatus = 0;  // the SCSI status byte
};

// Standard INQUIRY data as far as the engine asks for it (SPC-4 6.6.2).
using InquiryData = std::array<uint8_t, 56>;
// Write parameters mode page 05h (MMC-6 7.5), page bytes 0-55.
using WriteParametersPage = std::array<uint8_t, 56>;
// Read/write error recovery mode page 01h (MMC-6 7.3), page bytes 0-11.
using ErrorRecoveryPage = std::array<uint8_t, 12>;
// One entry of a session-at-once cue sheet (MMC-6 6.33.3.16), sent as it is.
using CueSheetEntry = std::array<uint8_t, 8>;

// READ FORMAT CAPACITIES, as the engine reads it (see GetFormatCapacity).
struct FormatCapacity {
  uint32_t blocks = 0;
  uint32_t blockLength = 0;
  uint8_t descriptorType = 0;  // 1 unformatted, 2 formatted, 3 no medium
  // The blocks a full format (00h) gives, when the list names one; 0 otherwise. A blank BD-R
  // is that much smaller once formatted, its spare areas taken.
  uint32_t fullFormatBlocks = 0;
};
// READ BUFFER CAPACITY, in bytes.
struct BufferCapacity {
  uint32_t bufferLength = 0;
  uint32_t blankLength = 0;
};
// READ CAPACITY.
struct Capacity {
  uint32_t lastBlock = 0;
  uint32_t blockLength = 0;
};

// The parameter list of FORMAT UNIT with one format descriptor (MMC-6 6.5.3), in host order.
struct FormatList {
  uint8_t reserved = 0;
  uint8_t flags = 0x82;  // FOV and IMMED
  uint16_t descriptorLength = 8;
  uint32_t blocks = 0;
  uint8_t formatType = 0;      // format type in bits 2-7, sub-type in bits 0-1
  uint32_t typeParameter = 0;  // 24 bits
};

// What a drive tells of itself beyond its identity.
struct DeviceInformation {
  KWideString name;  // vendor, a blank and product, blanks kept
  KWideString revision;
  int32_t regionCode = 0;  // 0 none set, else the 1-based region
  int32_t regionCodeChangesLeft = 0;
  int32_t regionResetsLeft = 0;
  KWideString loaderType;
  KWideString connectionInterface;  // the bus the drive hangs on
  KWideString physicalInterface;    // the interface standard the drive reports
  int32_t numberOfVolumeLevels = 0;
  int32_t bufferSize = 0;  // KB
  KWideString serialNumber;
  int32_t readRetryCount = 0;
  int64_t firmwareDate = 0;  // seconds since 1970
  // 0 not an ATA bus, 1 cannot tell, 2 PIO, 3 DMA.
  int32_t transferMode = 0;
};

class MMDevice {
 public:
  MMDevice() = default;
  virtual ~MMDevice() = default;
  MMDevice(const MMDevice&) = delete;
  MMDevice& operator=(const MMDevice&) = delete;

  // The fixed-format sense data of the last command.
  virtual const SenseData& GetSenseBuffer() const = 0;
  virtual CommandStatus GetLastCommandStatus() const = 0;
  virtual const DeviceIdentity& GetIdentity() const = 0;
  // The driver that made the device; null for devices that no driver lists.
  virtual Driver* GetDriver() const { return nullptr; }
  // The driver's name for the device; empty without a driver.
  KWideString GetDriverDeviceName() const;
  // While set, transports that hold the drive open close it after each command.
  virtual void SetCloseAfterCommand(bool) {}

  virtual bool TestUnitReady(Milliseconds timeout) = 0;
  // Ejects (true) or loads (false) the medium.
  virtual bool LoadMedium(bool eject) = 0;
  // START STOP UNIT with `byte4` as its byte 4.
  virtual bool StartStopUnit(uint8_t byte4);
  virtual bool Blank(uint8_t blankingType) = 0;
  virtual bool GetWriteParams(WriteParametersPage& page) = 0;
  // Writes page bytes 2-55.
  virtual bool SetWriteParams(const WriteParametersPage& page) = 0;
  virtual bool GetErrorRecoveryParams(ErrorRecoveryPage& page) = 0;
  // Writes page bytes 2-11.
  virtual bool SetErrorRecoveryParams(const ErrorRecoveryPage& page) = 0;
  // Function 0 closes the track, 1 the session.
  virtual bool CloseTrackSession(uint8_t function) = 0;
  virtual bool CloseTrackDVD(uint8_t function, uint16_t number) = 0;
  virtual bool RequestSense(SenseData& sense) = 0;
  // Bytes the drive sent land in `buffer`; see the device's notes on lengths.
  virtual bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
                       uint8_t control) = 0;
  virtual bool ReadDiscInformation(DiscStatusBlock& block) = 0;
  // `addressType` 0: `address` is a logical block address, 1 a track number, 2 a session.
  virtual bool ReadTrackInformation(uint32_t address, TrackInformation& info,
                                    uint8_t addressType) = 0;
  virtual bool GetFormatCapacity(FormatCapacity& capacity) = 0;
  virtual bool ReadBufferCapacity(BufferCapacity& capacity) = 0;
  virtual bool FlushCache(Milliseconds timeout, bool immediate) = 0;
  virtual bool ReadCapacity(Capacity& capacity) = 0;
  // Reserves a track of `value` blocks, or (address form) up to the address `value`.
  virtual bool ReserveTrack(uint32_t value, bool addressForm) = 0;
  // 2048-byte sectors.
  virtual bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) = 0;
  virtual bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
                      DataBuffer buffer) = 0;
  virtual bool ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) = 0;
  virtual bool SendOPC() = 0;
  virtual bool ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format,
                                DataBuffer buffer) = 0;
  virtual bool SendDVDStructure(uint8_t format, ConstDataBuffer data) = 0;
  virtual bool Inquiry(InquiryData& data) = 0;
  virtual bool LockMedium(bool lock) = 0;
  virtual bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) = 0;
  // By default a WRITE (10) of the same sectors.
  virtual bool Write12(int32_t lba, uint16_t count, ConstDataBuffer data, bool streaming,
                       bool flag2);
  virtual bool SendCueSheet(std::span<const CueSheetEntry> entries) = 0;
  virtual void Rewind() = 0;
  virtual bool FormatUnit(const FormatList& list) = 0;

  virtual bool GetCDDVDCapabilities(CapabilitiesPage& page) = 0;
  // Pseudo-overwrite (feature 0038h) is present and current.
  virtual bool IsPOWSupported() = 0;
  // Ready within `total`, asking every `step`.
  virtual bool WaitForReady(Milliseconds total, Milliseconds step) = 0;
  // The identity's display name.
  virtual KWideString GetName() const { return GetIdentity().displayName; }
  // The medium code (MediumType::Code) of the current profile; 0 when it cannot be read.
  virtual uint8_t GetMediumType() = 0;
  // Evaluates and returns only the bits of `wanted`.
  virtual bool GetCapabilities(uint64_t& mask, uint64_t wanted) = 0;
  virtual FeatureFlags GetFeatureFlags() = 0;
  // KB/s.
  virtual bool GetMaxWriteSpeed(uint32_t& speed) = 0;
  virtual bool GetMaxReadSpeed(uint32_t& speed) = 0;
  virtual bool GetReadSpeed(uint32_t& speed) = 0;
  virtual bool GetWriteSpeed(uint32_t& speed) = 0;
  // Filled only when empty.
  virtual bool GetPossibleReadSpeeds(SpeedSet& speeds) = 0;
  virtual bool GetPossibleWriteSpeeds(SpeedSet& speeds) = 0;
  // KB/s; 0 and kSpeedMaximumRequest ask for the maximum.
  virtual bool SetWriteSpeed(uint32_t speed) = 0;
  virtual bool SetReadSpeed(uint32_t speed) = 0;
  virtual bool GetDeviceInformationEx(DeviceInformation& info) = 0;
  // Region 1-8.
  virtual bool SetRegionalCode(uint8_t region) = 0;
  virtual bool SetMediaChangeNotification(bool enable) = 0;
  // Before and after a job. VX_OK, or VX_DEVICE_LOCKED when another program holds the drive.
  virtual int32_t LockExclusiveAccess() = 0;
  // `ejectAfterJob`: the job ejects the disc, so the system need not look at the new
  // contents. VX_OK.
  virtual int32_t UnlockExclusiveAccess(bool ejectAfterJob) = 0;
  virtual bool GetEventStatusNotification(uint8_t classRequest, DataBuffer buffer) = 0;

  // Shared by every device.

  SenseCode GetSenseCode() const { return SenseCode::FromSense(GetSenseBuffer()); }
  // Whether sector 0 carries the engine's marker of a compressed or encrypted layout:
  // VX_NO_MARKER, VX_MARKER_WITHOUT_FLAGS, or 1 encrypted, 2 compressed, 3 both.
  int32_t CheckSignature();
  bool IsMediumErasable();
  bool IsMediumWritable();
};

// A recorder of a set written at once that was given up: its writes or its flush kept
// failing.
struct RecorderFailure {
  size_t position = 0;  // in the set
  KWideString name;     // its display name
  int32_t result = 0;   // the engine result code of the failure
  // Its answer to the command that failed.
  SenseData sense{};
  CommandStatus status{};
};

// The recorders of a device that drives several as one.
class IMultiDevice {
 public:
  virtual ~IMultiDevice() = default;
  virtual size_t GetCount() const = 0;
  // The recorder at `index` (std::out_of_range beyond the set), still owned by the set. Data
  // still queued for the recorders is written first, since the caller is about to send the
  // recorder commands of its own.
  virtual MMDevice& GetDevice(size_t index) = 0;
  // From any thread: the writing stops at once. Data not yet written is dropped and no refused
  // write is tried again; the recorders still get their caches flushed.
  virtual void AbortWriting() {}
  // The first recorder given up while the set was written, once what is still queued has been
  // written; nothing when every recorder wrote everything.
  virtual std::optional<RecorderFailure> GetRecorderFailure() { return std::nullopt; }
};

// True when `device` drives several recorders and every one of them (also none) holds a
// DVD-RW in restricted overwrite or sequential recording.
bool IsMultiDeviceAllDVDRW(MMDevice& device);

}  // namespace DrvLib
