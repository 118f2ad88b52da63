/*
 * Sends SCSI commands to one drive through an ASPI layer, using a single request block that each
 * command refills. ExecuteCommand runs the block, waits on the event if the layer left it pending,
 * and gives either the number of bytes moved or an empty result with sense_ describing the
 * failure. LogStatus words a failure in two stages: AspiStatusText picks a text from the three
 * status bytes, and AspiDecodeSense refines it from the sense area. Since the block is shared,
 * GetLastCommandStatus speaks of the latest command, and SetAddress has to precede a command meant
 * for another unit.
 */
#include "devices/aspi_device.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/scsi.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace platform::aspi;

// Texts of the status lines (the result codes double as text ids).
constexpr int32_t kTextBadRequest = 3, kTextUnknownError = 101, kTextInvalidAdapter = 102,
                  kTextNoDevice = 103, kTextInvalidRequest = 104, kTextBufferAlignment = 105,
                  kTextAspiBusy = 106, kTextBufferTooBig = 107, kTextCheckCondition = 117,
                  kTextTargetBusy = 118, kTextReservationConflict = 119, kTextQueueFull = 120,
                  kTextMediumError = 123, kTextFilemark = 134, kTextIllegalLength = 136,
                  kTextAborted = 138, kTextNoAdditionalSense = 200;

// SCSI status bytes (SAM-5 5.3.1).
constexpr uint8_t kTargetGood = 0x00, kTargetCheckCondition = 0x02, kTargetBusy = 0x08,
                  kTargetReservationConflict = 0x18, kTargetTaskSetFull = 0x28;

std::optional<int32_t> HostStatusText(uint8_t hostStatus, uint8_t targetStatus) {
  // Host adapter status 09h-13h have the texts 108-116, in order.
  constexpr uint8_t kHostTexts[] = {
      kHostTimeout,          kHostCommandTimeout, kHostMessageRejected,
      kHostBusReset,         kHostParityError,    kHostRequestSenseFailed,
      kHostSelectionTimeout, kHostDataOverrun,    kHostUnexpectedBusFree};
  // With the host adapter satisfied, the target's byte decides. A good target under an error
  // status gets the check condition text too, which sends AspiDecodeSense on to the sense area.
  if (hostStatus == kHostOk) {
    switch (targetStatus) {
      case kTargetGood:
      case kTargetCheckCondition:
        return kTextCheckCondition;
      case kTargetBusy:
        return kTextTargetBusy;
      case kTargetReservationConflict:
        return kTextReservationConflict;
      case kTargetTaskSetFull:
        return kTextQueueFull;
      default:
        return std::nullopt;
    }
  }
  const auto* found = std::find(std::begin(kHostTexts), std::end(kHostTexts), hostStatus);
  if (found == std::end(kHostTexts)) return std::nullopt;
  // The position in the table is the offset from 108: kHostMessageRejected stands at index 2 and
  // gives 110.
  return 108 + static_cast<int32_t>(found - std::begin(kHostTexts));
}

}  // namespace

// Empty means that there is nothing to say: the command is pending or done, or its codes have no
// text. The host and target bytes count only for kStatusError.
std::optional<int32_t> AspiStatusText(uint8_t status, uint8_t hostStatus, uint8_t targetStatus) {
  switch (status) {
    case kStatusPending:
    case kStatusDone:
      return std::nullopt;
    case kStatusAborted:
    case kStatusAbortFailed:
      return kTextAborted;
    case kStatusError:
      return HostStatusText(hostStatus, targetStatus);
    case kStatusInvalidCommand:
      return kTextBadRequest;
    case kStatusInvalidAdapter:
      return kTextInvalidAdapter;
    case kStatusNoDevice:
      return kTextNoDevice;
    case kStatusInvalidRequest:
      return kTextInvalidRequest;
    case kStatusBufferAlignment:
      return kTextBufferAlignment;
    case kStatusBusy:
      return kTextAspiBusy;
    case kStatusBufferTooBig:
      return kTextBufferTooBig;
    default:
      return std::nullopt;
  }
}

std::optional<int32_t> AspiDecodeSense(std::optional<int32_t> statusText,
                                       std::span<const uint8_t> senseArea) {
  // Only a check condition comes with sense worth reading; every other status, the empty one
  // included, passes through unchanged.
  if (statusText != kTextCheckCondition) return statusText;
  if (senseArea.empty() || senseArea[0] == 0) return std::nullopt;
  // Fixed-format sense (SPC-4 4.5.3), current or deferred.
  if ((senseArea[0] & 0x7E) != 0x70) return kTextUnknownError;
  // Byte 2 carries the sense key in its low four bits and the filemark, end of medium and length
  // flags in its top three. An area too short to hold it counts as key 0 without flags.
  const uint8_t flags = senseArea.size() > 2 ? senseArea[2] : 0;
  // The text of each sense key; 0 keeps the status text (09h vendor specific, 0Ch obsolete).
  constexpr int32_t kKeyTexts[16] = {0,   121, 122, 123, 124, 3,   126, 127,
                                     128, 0,   129, 130, 0,   131, 132, 133};
  const uint8_t key = flags & 0x0F;
  // Without a sense key the flags are tried in this order and the first one set wins: C0h has both
  // filemark and end of medium and gives 134.
  if (key == 0x00) {
    constexpr uint8_t kFilemark = 0x80, kEndOfMedium = 0x40, kIncorrectLength = 0x20;
    if (flags & kFilemark) return kTextFilemark;
    if (flags & kEndOfMedium) return kTextMediumError;
    if (flags & kIncorrectLength) return kTextIllegalLength;
    return kTextNoAdditionalSense;
  }
  if (kKeyTexts[key] == 0) return statusText;
  return kKeyTexts[key];
}

// The base class is built first, so driver->Log() is read before the pointer is moved into
// driver_.
ASPIDevice::ASPIDevice(std::shared_ptr<ASPIDriver> driver, const DeviceIdentity& identity)
    : PhysicalDevice(identity, driver->Log()), driver_(std::move(driver)) {
  // These fields hold for the device's life, except cdbLength, which each command replaces with
  // its own length.
  request_.command = kCommandExecute;
  request_.cdbLength = 12;
  request_.senseLength = kSenseAreaSize;
  request_.completion = event_.Handle();
  SetAddress(identity.hostAdapter, identity.target, identity.lun);
}

// Lets one device be aimed at address after address, as ASPIDriver::Scan does, without building a
// new one for each.
void ASPIDevice::SetAddress(uint8_t adapter, uint8_t target, uint8_t lun) {
  request_.hostAdapter = adapter;
  request_.target = target;
  request_.lun = lun;
}

// During a scan most addresses may be empty, so probing_ keeps the "no device" answer out of the
// log. Other failures are still logged, and the result is that of ExecuteCommand.
std::optional<size_t> ASPIDevice::Probe(const CommandDescriptor& command, Milliseconds timeout,
                                        const DataTransfer& data) {
  probing_ = true;
  const auto received = ExecuteCommand(command, timeout, data);
  probing_ = false;
  return received;
}

CommandStatus ASPIDevice::GetLastCommandStatus() const {
  return {request_.status, request_.hostStatus, request_.targetStatus};
}

std::optional<size_t> ASPIDevice::ExecuteCommand(const CommandDescriptor& command,
                                                 Milliseconds timeout, const DataTransfer& data) {
  const Milliseconds wait = std::max(timeout, kMinimumWait);
  std::copy(command.bytes.begin(), command.bytes.end(), request_.cdb);
  request_.cdbLength = command.length;
  switch (data.direction) {
    case DataTransfer::Direction::kNone:
      request_.flags = kFlagNotify;
      request_.buffer = nullptr;
      break;
    case DataTransfer::Direction::kIn:
      request_.flags = kFlagNotify | kFlagDataIn;
      request_.buffer = data.in.data();
      break;
    case DataTransfer::Direction::kOut:
      request_.flags = kFlagNotify | kFlagDataOut;
      // The layer only reads the data of an outgoing command.
      request_.buffer = const_cast<uint8_t*>(data.out.data());
      break;
  }
  request_.bufferLength = static_cast<uint32_t>(data.size());
  if (request_.bufferLength == 0) request_.buffer = nullptr;
  // The field has 32 bits, so a longer wait is cut to the largest value instead of wrapping round
  // to a short one.
  request_.timeoutMs =
      static_cast<uint32_t>(std::min<int64_t>(wait.count(), std::numeric_limits<uint32_t>::max()));
  // Pending is set before the call so that a layer which finishes at once can be told from one
  // that finishes later.
  request_.status = kStatusPending;
  request_.hostStatus = kHostOk;
  request_.targetStatus = 0;
  // Sense left by an earlier command would otherwise be taken for this command's answer.
  std::memset(request_.sense, 0, sizeof request_.sense);
  // A reply shorter than the buffer leaves zeros after it, not old contents.
  if (data.direction == DataTransfer::Direction::kIn) std::fill(data.in.begin(), data.in.end(), 0);

  // A command block of FFh is never sent: it stands for a command that has nothing to do.
  constexpr uint8_t kNoOperation = 0xFF;
  if (command.OperationCode() == kNoOperation) {
    // Reported as a success that moved no bytes; the layer isn't called.
    request_.status = kStatusDone;
    request_.bufferLength = 0;
  } else {
    driver_->Layer().execute(&request_);
    if (request_.status == kStatusPending) event_.Wait(wait);
    if (request_.status == kStatusPending) {
      // Never completed: a time-out of the host adapter, which has no status line.
      request_.status = kStatusError;
      request_.hostStatus = kHostTimeout;
    } else if (request_.status != kStatusDone &&
               !(probing_ && request_.status == kStatusNoDevice)) {
      LogStatus();
    }
  }
  // Done even when no wait was needed, since a signal left over would end the next command's wait
  // early.
  event_.Reset();

  // The count is read back from the block and capped at the caller's buffer. Success also clears
  // the sense of an earlier failure.
  if (request_.status == kStatusDone) {
    sense_ = {};
    return std::min<size_t>(request_.bufferLength, data.size());
  }
  // The drive's own answer where it gave one; otherwise the command never completed.
  const bool answered = request_.status == kStatusError && request_.hostStatus == kHostOk &&
                        request_.targetStatus != kTargetGood &&
                        (request_.targetStatus != kTargetCheckCondition ||
                         platform::scsi::IsSenseData(request_.sense));
  // A check condition without valid sense data is treated like a transport failure; a busy target
  // counts as an answer without it.
  sense_ = answered ? ToFixedSense(request_.sense)
                    : TransportFailureSense(request_.hostStatus == kHostTimeout ||
                                            request_.hostStatus == kHostCommandTimeout);
  return std::nullopt;
}

void ASPIDevice::LogStatus() {
  const auto text = [&](std::optional<int32_t> id) {
    return id ? driver_->Texts().GetText(*id) : KWideString();
  };
  const auto status = AspiStatusText(request_.status, request_.hostStatus, request_.targetStatus);
  ILogger& log = driver_->Log();
  // Texts of the language are never formats.
  log.Line(1, text(status));
  log.Line(0, u"An error may have occured! DecodeSense returned: ",
           text(AspiDecodeSense(status, request_.sense)) + u"\r\n");
}

// Adds the bus of the system drive whose letter starts the display name. With no name or no
// matching drive, the base class's information stays as it is.
bool ASPIDevice::GetDeviceInformationEx(DeviceInformation& info) {
  if (!PhysicalDevice::GetDeviceInformationEx(info)) return true;
  const KWideString& name = GetIdentity().displayName;
  if (name.IsEmpty()) return true;
  for (const auto& drive : platform::scsi::ListDrives()) {
    if (drive.letter == name[0]) {
      DescribeConnection(info, drive.bus);
      break;
    }
  }
  return true;
}

}  // namespace DrvLib
