#include "devices/sg_device.h"

#include <algorithm>

#include "vxdata.h"

namespace DrvLib {
namespace {

using platform::scsi::Reply;

// A command that never completed reports a communication failure of its own, so that it can
// never pass for a good command or for sense 00/00.
SenseData TransportSense(Reply::Transport transport) {
  return MakeFixedSense(Sense::kKeyAbortedCommand, Sense::kAscCommunication,
                        transport == Reply::Transport::Timeout ? Sense::kAscqCommunicationTimeout
                                                               : Sense::kAscqCommunicationFailure);
}

// The device keeps fixed-format sense (SPC-4 4.5.3); descriptor-format sense (4.5.2) is
// brought to it.
SenseData FixedSenseOf(const Reply& reply) {
  const auto sense =
      std::span(reply.sense).first(std::min<size_t>(reply.senseLength, reply.sense.size()));
  if (sense.empty()) return {};
  const uint8_t responseCode = sense[0] & 0x7F;
  if (responseCode == 0x72 || responseCode == 0x73) {
    const auto code = platform::scsi::ParseSense(sense);
    return MakeFixedSense(code.key, code.asc, code.ascq);
  }
  SenseData fixed{};
  std::copy_n(sense.begin(), std::min(sense.size(), fixed.size()), fixed.begin());
  return fixed;
}

}  // namespace

SGDevice::SGDevice(std::shared_ptr<SGDriver> driver, SGDeviceRecord record,
                   std::unique_ptr<platform::scsi::Device> open, ILogger& log)
    : PhysicalDevice(record.identity, log),
      driver_(std::move(driver)),
      record_(std::move(record)),
      device_(std::move(open)) {}

bool SGDevice::OpenDeviceHandle() {
  if (!device_) device_ = driver_->Open(record_.drive);
  return device_ != nullptr;
}

void SGDevice::CloseDeviceHandle() { device_.reset(); }

void SGDevice::SetCloseAfterCommand(bool close) {
  closeAfterCommand_ = close;
  CloseDeviceHandle();
}

void SGDevice::Failed(uint8_t scsiStatus, const SenseData& sense) {
  sense_ = sense;
  status_ = {CommandStatus::kFailed, 0, scsiStatus};
}

std::optional<size_t> SGDevice::ExecuteCommand(const CommandDescriptor& command,
                                               Milliseconds timeout, const DataTransfer& data) {
  if (!OpenDeviceHandle()) {
    Failed(0, TransportSense(Reply::Transport::Refused));
    return std::nullopt;
  }
  platform::scsi::Command request;
  request.cdb = command.bytes;
  request.cdbLength = command.length;
  switch (data.direction) {
    case DataTransfer::Direction::kNone:
      request.direction = platform::scsi::Direction::None;
      break;
    case DataTransfer::Direction::kIn:
      request.direction = platform::scsi::Direction::In;
      request.data = data.in;
      break;
    case DataTransfer::Direction::kOut:
      request.direction = platform::scsi::Direction::Out;
      // The transport only reads the data of an outgoing command.
      request.data = {const_cast<uint8_t*>(data.out.data()), data.out.size()};
      break;
  }
  // Closing, blanking and flushing ask for more than the usual two minutes.
  request.timeout = std::max(kMinimumTransportTimeout, timeout);

  const Reply reply = device_->Execute(request);
  if (closeAfterCommand_) CloseDeviceHandle();

  if (reply.transport != Reply::Transport::Ok) {
    Failed(reply.status, TransportSense(reply.transport));
    return std::nullopt;
  }
  if (!reply.Good()) {
    Failed(reply.status, FixedSenseOf(reply));
    return std::nullopt;
  }
  sense_ = {};
  status_ = {CommandStatus::kDone, 0, 0};
  return std::min(reply.transferred, data.size());
}

// Linux sends no media-change notice that an engine could switch off: nothing to do.
bool SGDevice::SetMediaChangeNotification(bool) { return true; }

int32_t SGDevice::LockExclusiveAccess() {
  const int32_t result = PhysicalDevice::LockExclusiveAccess();
  if (result != VX_OK) return result;
  return OpenDeviceHandle() && device_->LockExclusive() ? VX_OK : VX_DEVICE_LOCKED;
}

int32_t SGDevice::UnlockExclusiveAccess(bool ejectAfterJob) {
  const int32_t result = PhysicalDevice::UnlockExclusiveAccess(ejectAfterJob);
  if (device_) device_->UnlockExclusive();
  return result;
}

bool SGDevice::GetDeviceInformationEx(DeviceInformation& info) {
  if (!PhysicalDevice::GetDeviceInformationEx(info)) return true;
  const std::string& bus = record_.drive.bus;
  info.connectionInterface = KWideString::FromUTF8(bus);
  // The system does not say whether an ATA adapter moves data by PIO or DMA.
  constexpr int32_t kOtherBus = 0, kCannotTell = 1;
  info.transferMode =
      (bus.empty() || bus == "ATAPI" || bus == "ATA" || bus == "SATA") ? kCannotTell : kOtherBus;
  return true;
}

}  // namespace DrvLib
