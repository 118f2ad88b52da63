/*
 * Sends commands to one drive through the platform's SCSI transport and keeps how the last one
 * ended as sense and status. The handle is opened on demand: commands and exclusive locking go
 * through OpenDeviceHandle, which reuses an open handle or asks the driver for a new one.
 * ExecuteCommand returns a byte count on success and nullopt on failure, so a caller that needs
 * the reason reads the stored sense before the next command replaces it.
 */
#include "devices/sg_device.h"

#include <algorithm>

#include "vxdata.h"

namespace DrvLib {
namespace {

using platform::scsi::Reply;

SenseData TransportSense(Reply::Transport transport) {
  return TransportFailureSense(transport == Reply::Transport::Timeout);
}

SenseData FixedSenseOf(const Reply& reply) {
  // A reply may claim more sense bytes than its buffer holds, and first() must not be asked for
  // more than the span has, hence the min.
  return ToFixedSense(
      std::span(reply.sense).first(std::min<size_t>(reply.senseLength, reply.sense.size())));
}

}  // namespace

// The base class is initialised before the members, so it reads record.identity before the record
// is moved into record_.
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
  // The handle is dropped whichever way the switch goes; the next command opens a fresh one.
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
  // Done before the reply is judged, so that a failed command gives up the handle too.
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
  // The caller may use the result as a length in its own buffer: 2048 bytes reported for a
  // 512-byte buffer give 512.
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
  // Without an open handle there is nothing to unlock, so none is opened for it.
  if (device_) device_->UnlockExclusive();
  return result;
}

bool SGDevice::GetDeviceInformationEx(DeviceInformation& info) {
  if (!PhysicalDevice::GetDeviceInformationEx(info)) return true;
  DescribeConnection(info, record_.drive.bus);
  return true;
}

}  // namespace DrvLib
