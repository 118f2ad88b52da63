#pragma once
// The device record: the drives of the machine as one burner sees them, the drive it works
// on, and the one way every command reaches that drive. Two transports: platform's SCSI
// pass-through on the drive's own path, or the ASPI layer module addressed by host adapter,
// target and unit. Each burner owns one record and enumerates the drives by itself.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "multirecorder/medium.h"
#include "platform/aspi.h"
#include "platform/library.h"
#include "platform/scsi.h"

namespace multirecorder {

inline constexpr size_t kMaxDevices = 26;
inline constexpr uint8_t kNoAddress = 255;
inline constexpr char kUnknownLetter = '?';
inline constexpr uint8_t kPeripheralCdDvd = 5;  // SPC peripheral device type: MMC device
// The small commands' reply buffer. A full 64 KiB transfer fits (the zero block of an erase).
inline constexpr size_t kTransferBufferSize = platform::scsi::kMaxTransfer;
// A command may take this long before the transport gives up on it (a format, a close).
inline constexpr std::chrono::milliseconds kCommandTimeout = std::chrono::seconds(12'000);

#pragma pack(push, 1)
// SPC 4.5.3: fixed-format sense data, as far as callers read it. Descriptor sense from the
// drive is turned into this form, so ASC and ASCQ are always in bytes 12 and 13.
struct Sense {
  uint8_t errorCode;
  uint8_t segmentNumber;
  uint8_t senseKey;
  std::array<uint8_t, 4> information;
  uint8_t additionalLength;
  std::array<uint8_t, 4> commandSpecific;
  uint8_t additionalSenseCode;
  uint8_t additionalSenseQualifier;
  uint8_t fieldReplaceableUnitCode;
  std::array<uint8_t, 3> senseKeySpecific;
  std::array<uint8_t, 14> additionalBytes;
};
static_assert(sizeof(Sense) == 32);
static_assert(offsetof(Sense, additionalSenseCode) == 12);
#pragma pack(pop)

// SPC status byte and the ASC that callers wait on.
inline constexpr uint8_t kStatusBusy = 0x08;
inline constexpr uint8_t kAscNotReady = 0x04;

// One listed drive.
struct DeviceEntry {
  char letter = kUnknownLetter;
  uint8_t type = 0;  // peripheral device type
  uint8_t adapter = 0, target = 0, unit = 0;
  std::string name;                   // display name, see FormatDriveName
  platform::scsi::DriveInfo drive{};  // how the pass-through opens it
};

// How one command ended. A command that never reached the drive, or never came back, is
// `NotDelivered` and is never retried as a drive's answer; `Failed` carries the drive's status
// and sense.
struct CommandResult {
  enum class Outcome { Done, Failed, NotDelivered };
  Outcome outcome = Outcome::NotDelivered;
  uint8_t status = 0;  // SCSI status when the drive answered
  Sense sense{};

  bool Done() const { return outcome == Outcome::Done; }
  bool Busy() const { return outcome == Outcome::Failed && status == kStatusBusy; }
  // The drive answered "not ready, try later" (ASC 04h).
  bool NotReady() const {
    return outcome == Outcome::Failed && sense.additionalSenseCode == kAscNotReady;
  }
};

// The display name of a drive: "X: vendor product revision " (letter, colon, space; the
// 8-character vendor, 16-character product and 4-character revision of the INQUIRY reply, each
// followed by a space). On the ASPI path the address comes first: "h:t:l,X: ...". Bytes
// below 20h in the identification become spaces. A reply too short for the identification
// gives empty strings.
std::string FormatDriveName(char letter, std::span<const uint8_t> inquiry);
std::string FormatAspiDriveName(uint8_t adapter, uint8_t target, uint8_t unit, char letter,
                                std::span<const uint8_t> inquiry);
// The letter of an ASPI drive number (0 = A:); kUnknownLetter for anything above Z.
char DriveLetterFromNumber(uint8_t number);

// A drive's sense as fixed-format data: fixed sense is kept as it came (as far as the record
// holds it), descriptor sense is rewritten with its key, ASC and ASCQ in their fixed places;
// all zero for bytes that are no sense data.
Sense FixedSense(std::span<const uint8_t> sense);

class ScsiDevice {
 public:
  ScsiDevice();
  ~ScsiDevice();
  ScsiDevice(const ScsiDevice&) = delete;
  ScsiDevice& operator=(const ScsiDevice&) = delete;

  // Lists the drives (platform::scsi::ListDrives, so simulated drives count) unless
  // `noInternalAspi`; with none found, or with `noInternalAspi`, through the ASPI module
  // (`aspiLibrary`, platform::aspi::kModule when empty). Forgets the selection and all that
  // was read or set, but for burnProof and finalizeDisc. False when the ASPI path was needed and
  // the module is missing, incomplete or reports no support. At most kMaxDevices entries.
  bool EnumerateDevices(bool noInternalAspi, const std::string& aspiLibrary);
  // Lists `drives` in place of an enumeration, each reached through the pass-through that
  // `open` gives (a drive that answers from memory); as EnumerateDevices, forgets the selection
  // and all that was read or set, but for burnProof and finalizeDisc. At most kMaxDevices.
  using Opener = std::function<std::unique_ptr<platform::scsi::Device>(const DeviceEntry&)>;
  void UseDrives(std::vector<DeviceEntry> drives, Opener open);
  // Makes entry `index` the drive that commands go to and reads its identification and
  // capabilities. False, with no drive selected, when `index` is not below DeviceCount(). A
  // drive that does not answer INQUIRY stays selected, without vendor and product, and its
  // capabilities are read all the same; the result is then false.
  bool SelectDeviceByIndex(uint8_t index);
  // Runs one command on the selected drive. Without a transport or a selection it is not
  // delivered. Keeps the sense of a failed command in LastSense().
  CommandResult ExecSCSICommand(const platform::scsi::Command& command);
  // Closes the pass-through handle of the selected drive, and ends the job, if one is in hand.
  void CloseDevice();
  // Whether the handle is closed after each command, or stays open between commands for a
  // job (a burn or an erase) until CloseDevice. A job has the drive to itself: its pass-through
  // handle takes the drive's exclusive lock, and when another holds the drive, every command
  // of the job is not delivered.
  void SetCloseAfterEachCommand(bool close);

  uint8_t DeviceCount() const { return static_cast<uint8_t>(devices_.size()); }
  const DeviceEntry* Entry(uint8_t index) const;
  bool Selected() const { return selected_.has_value(); }
  bool UsingPassThrough() const { return usingSpti_; }
  const std::string& Vendor() const { return vendor_; }
  const std::string& ProductId() const { return productId_; }
  const Sense& LastSense() const { return lastSense_; }
  bool TargetBusy() const { return targetBusy_; }
  // ASC x 256 + ASCQ of the last command that returned an ASC.
  uint16_t DeviceError() const { return deviceError_; }
  std::span<uint8_t> TransferBuffer() { return tmpBuffer_; }

  Medium medium = Medium::Unknown;  // as last detected
  // The burner's settings; an enumeration keeps burnProof and finalizeDisc, and clears the
  // others.
  bool burnProof = true;
  bool testWrite = false;
  bool finalizeDisc = false;
  bool quickErase = true;
  // SET CD SPEED speeds; 0 is the drive's maximum.
  uint8_t writeSpeed = 0, readSpeed = 0;
  // From the capabilities page, kB/s.
  uint16_t maxReadSpeed = 0, curReadSpeed = 0, maxWriteSpeed = 0, curWriteSpeed = 0;
  // Free and total bytes of the drive's buffer, from the last READ BUFFER CAPACITY.
  uint32_t deviceBufferSize = 0, deviceBufferPosition = 0;

 private:
  void Forget();
  CommandResult ExecPassThrough(const platform::scsi::Command& command);
  CommandResult ExecAspi(const platform::scsi::Command& command);

  std::vector<DeviceEntry> devices_;
  std::optional<uint8_t> selected_;
  std::unique_ptr<platform::scsi::Device> handle_;  // pass-through; null when closed
  Opener open_;  // how a listed drive is opened; the system's pass-through when empty
  // The ASPI module when that is the way. Every record that takes it shares the one module,
  // which stays loaded for the life of the process (the drives it opened live in it).
  std::shared_ptr<const platform::Library> aspi_;
  platform::aspi::ExecuteFn sendAspiCommand_ = nullptr;
  bool closeFh_ = true;
  bool job_ = false;          // the handle is held for a job, under the exclusive lock
  bool locked_ = false;       // the open handle holds the lock
  bool lockRefused_ = false;  // another holds the drive: the job's commands go nowhere
  bool usingSpti_ = false;
  bool transportReady_ = false;
  std::string vendor_, productId_;
  Sense lastSense_{};
  bool targetBusy_ = false;
  uint16_t deviceError_ = 0;
  std::vector<uint8_t> tmpBuffer_;
};

}  // namespace multirecorder
