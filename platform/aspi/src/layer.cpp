/*
 * Gives the listed drives ASPI addresses and carries request blocks to them. Send picks the
 * handler by the block's first byte. An adapter inquiry and SupportInfo rebuild the address map,
 * while the other requests go through Find, which lists the drives only if that has not happened
 * yet. The map is guarded by the layer's mutex, but a command runs under its unit's own lock after
 * that mutex is released, so a slow drive does not hold up lookups or other drives. Units are
 * shared pointers, so one dropped by a new listing lives on until its running command ends.
 */
#include "aspi/layer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace aspi_layer {
namespace {

namespace scsi = platform::scsi;
using namespace platform::aspi;

// Host codes of sg_io_hdr that the kernel's user-space headers do not name (the kernel's
// scsi/scsi_status.h).
constexpr uint16_t kDidNoConnect = 0x01, kDidBadTarget = 0x04, kDidParity = 0x06, kDidReset = 0x08;

// The host code is consulted only for a HostError; every other outcome maps by its kind alone. A
// HostError with code 0x06 becomes a parity error, for instance, and one with an unlisted code an
// unexpected bus free.
uint8_t HostStatusOf(const scsi::Reply& reply) {
  using Transport = scsi::Reply::Transport;
  switch (reply.transport) {
    case Transport::Ok:
      return kHostOk;
    case Transport::Timeout:
      return kHostTimeout;
    case Transport::NoSense:
      return kHostRequestSenseFailed;
    case Transport::HostError:
      switch (reply.hostStatus) {
        case kDidNoConnect:
        case kDidBadTarget:
          return kHostSelectionTimeout;
        case kDidParity:
          return kHostParityError;
        case kDidReset:
          return kHostBusReset;
        default:
          return kHostUnexpectedBusFree;
      }
    case Transport::Refused:
    case Transport::SystemError:
    case Transport::DriverError:
      break;
  }
  return kHostUnexpectedBusFree;
}

// Whether an execute request is well formed: a command block, a buffer that is there, not
// too large and moved one way.
uint8_t CheckExecute(const ExecuteRequest& request) {
  const bool in = request.flags & kFlagDataIn, out = request.flags & kFlagDataOut;
  if (request.cdbLength == 0 || request.cdbLength > sizeof request.cdb) {
    return kStatusInvalidRequest;
  }
  // Checked before the pointer and the direction, so an oversized request gets this status even if
  // those are wrong too.
  if (request.bufferLength > kMaxTransfer) return kStatusBufferTooBig;
  // With data to move, exactly one direction flag must be set: both or neither makes in equal to
  // out. With a length of zero, neither the flags nor the pointer matter.
  if (request.bufferLength > 0 && (!request.buffer || in == out)) return kStatusInvalidRequest;
  return kStatusDone;
}

}  // namespace

// Works in one pass, so earlier drives have first claim on an address. If two drives of one host
// and channel both report target 0, unit 0, the first keeps 0:0:0 and the second gets 0:0:1,
// because the search runs through the units of a target before moving to the next target.
std::vector<Address> AssignAddresses(const std::vector<scsi::DriveInfo>& drives) {
  std::map<std::pair<int, int>, uint8_t> adapterOf;  // host and channel -> first adapter
  std::set<Address> taken;
  uint8_t adapters = 0;
  const auto freeSlot = [&](uint8_t adapter, Address& slot) {
    for (uint8_t target = 0; target < kTargetsPerAdapter; ++target) {
      for (uint8_t lun = 0; lun < kUnitsPerTarget; ++lun) {
        slot = {adapter, target, lun};
        if (!taken.count(slot)) return true;
      }
    }
    return false;
  };
  std::vector<Address> addresses;
  for (const auto& drive : drives) {
    // The current count is stored only for a pair not met before, which makes it that pair's
    // adapter number; a known pair yields its existing entry.
    const auto [found, added] = adapterOf.try_emplace({drive.host, drive.channel}, adapters);
    if (added) ++adapters;
    uint8_t adapter = found->second;
    Address address;
    const bool own = drive.target >= 0 && drive.target < kTargetsPerAdapter && drive.lun >= 0 &&
                     drive.lun < kUnitsPerTarget;
    if (own) {
      address = {adapter, static_cast<uint8_t>(drive.target), static_cast<uint8_t>(drive.lun)};
    }
    if (!own || taken.count(address)) {
      while (!freeSlot(adapter, address)) {
        // The adapter is full: the next adapter of the same host and channel takes the drive.
        adapter = adapters++;
        // Later drives of this host and channel start from the new adapter instead of searching
        // the full one again.
        found->second = adapter;
      }
    }
    taken.insert(address);
    addresses.push_back(address);
  }
  return addresses;
}

Layer::Layer()
    : Layer([] { return scsi::ListDrives(); },
            [](const scsi::DriveInfo& drive) { return scsi::Open(drive); }) {}

Layer::Layer(ListFn list, OpenFn open) : list_(std::move(list)), open_(std::move(open)) {}

// Callers must hold mutex_. Drives are matched with earlier units by path, not by address, so a
// drive may move to another address and keep its unit.
void Layer::Enumerate() {
  const auto drives = list_();
  const auto addresses = AssignAddresses(drives);
  // A drive that is listed again keeps its unit, and so its open transport.
  std::map<std::string, std::shared_ptr<Unit>> known;
  for (auto& [address, unit] : units_) known.emplace(unit->drive.path, std::move(unit));
  // The loop above moved the pointers out and left null ones behind, so the old entries must go
  // before the map is refilled.
  units_.clear();
  adapters_ = 0;
  for (size_t i = 0; i < drives.size(); ++i) {
    auto reused = known.find(drives[i].path);
    auto unit = reused != known.end() ? reused->second : std::make_shared<Unit>(drives[i]);
    units_.emplace(addresses[i], std::move(unit));
    // Adapter numbers start at 0, so the count is the highest one plus one: drives on adapters 0
    // and 1 give 2, and an empty list leaves 0.
    adapters_ = std::max<uint8_t>(adapters_, addresses[i].adapter + 1);
  }
  enumerated_ = true;
}

// The status goes into the second lowest byte and the adapter count into the lowest, which stays
// zero when there are no adapters.
uint32_t Layer::SupportInfo() {
  std::lock_guard guard(mutex_);
  Enumerate();
  if (adapters_ == 0) return uint32_t{kStatusNoAdapters} << 8;
  return uint32_t{kStatusDone} << 8 | adapters_;
}

// The block must be as large as the type its command byte selects, since the casts rely on it. An
// unknown command has only its second byte written, and a null request nothing.
uint32_t Layer::Send(void* request) {
  if (!request) return kStatusInvalidRequest;
  const uint8_t command = *static_cast<const uint8_t*>(request);
  uint8_t status = kStatusInvalidCommand;
  switch (command) {
    case kCommandAdapterInquiry:
      status = Inquire(*static_cast<AdapterInquiry*>(request));
      break;
    case kCommandDiskInformation:
      status = DescribeDisk(*static_cast<DiskInformation*>(request));
      break;
    case kCommandExecute:
      status = Execute(*static_cast<ExecuteRequest*>(request));
      break;
    default:
      static_cast<uint8_t*>(request)[1] = status;
      break;
  }
  return status;
}

// Sets status on every path. With two adapters, adapter 2 is invalid, while an unused slot on
// adapter 1 is a missing device.
std::shared_ptr<Layer::Unit> Layer::Find(uint8_t adapter, uint8_t target, uint8_t lun,
                                         uint8_t& status) {
  std::lock_guard guard(mutex_);
  if (!enumerated_) Enumerate();
  if (adapter >= adapters_) {
    status = kStatusInvalidAdapter;
    return nullptr;
  }
  const auto found = units_.find({adapter, target, lun});
  status = found != units_.end() ? kStatusDone : kStatusNoDevice;
  return found != units_.end() ? found->second : nullptr;
}

// Succeeds even when no drive is found; the count is then simply 0.
uint8_t Layer::Inquire(AdapterInquiry& request) {
  std::lock_guard guard(mutex_);
  Enumerate();
  request.adapterCount = adapters_;
  return request.status = kStatusDone;
}

uint8_t Layer::DescribeDisk(DiskInformation& request) {
  // Set first, so it stands when the lookup fails or the drive has no letter. A drive with letter
  // D gets number 3.
  request.driveNumber = kNoDriveNumber;
  const auto unit = Find(request.hostAdapter, request.target, request.lun, request.status);
  if (unit && unit->drive.letter >= 'A' && unit->drive.letter <= 'Z') {
    request.driveNumber = static_cast<uint8_t>(unit->drive.letter - 'A');
  }
  return request.status;
}

uint8_t Layer::Execute(ExecuteRequest& request) {
  // The result fields are reset before any check, so a refused request carries no sense or status
  // from an earlier use of the block.
  request.hostStatus = kHostOk;
  request.targetStatus = 0;
  std::memset(request.sense, 0, sizeof request.sense);
  uint8_t status = CheckExecute(request);
  std::shared_ptr<Unit> unit;
  if (status == kStatusDone) unit = Find(request.hostAdapter, request.target, request.lun, status);
  if (unit) {
    Run(*unit, request);
  } else {
    request.bufferLength = 0;
    request.status = status;
  }
  // The return value is taken before the event is signalled, because a waiting caller may reuse
  // the block from then on.
  status = request.status;
  // Everything is written before the event says so.
  if (request.flags & kFlagNotify) CompletionEvent::Signal(request.completion);
  return status;
}

void Layer::Run(Unit& unit, ExecuteRequest& request) {
  std::lock_guard guard(unit.lock);
  // True for the first command, after a failed open and after a transport system error, so each of
  // these leads to a fresh attempt.
  if (!unit.device) unit.device = open_(unit.drive);
  if (!unit.device) {
    request.bufferLength = 0;
    request.hostStatus = kHostSelectionTimeout;
    request.status = kStatusError;
    return;
  }
  scsi::Command command;
  // Relies on CheckExecute having bounded the length by the size of the request's array.
  std::copy_n(request.cdb, request.cdbLength, command.cdb.begin());
  command.cdbLength = request.cdbLength;
  command.direction = request.bufferLength == 0            ? scsi::Direction::None
                      : (request.flags & kFlagDataIn) != 0 ? scsi::Direction::In
                                                           : scsi::Direction::Out;
  command.data = {request.buffer, request.bufferLength};
  command.timeout =
      request.timeoutMs != 0 ? std::chrono::milliseconds(request.timeoutMs) : kDefaultTimeout;

  const scsi::Reply reply = unit.device->Execute(command);
  request.hostStatus = HostStatusOf(reply);
  request.targetStatus = reply.status;
  // Bounded by what the drive returned, what the caller asked for and what the block holds; the
  // rest stays zero from the reset in Execute.
  const size_t senseBytes =
      std::min<size_t>({reply.senseLength, request.senseLength, sizeof request.sense});
  std::copy_n(reply.sense.begin(), senseBytes, request.sense);
  const bool completed = reply.transport == scsi::Reply::Transport::Ok;
  // The field now holds the bytes moved instead of the buffer's size, so a caller that reuses the
  // block must set it again.
  request.bufferLength = completed ? static_cast<uint32_t>(reply.transferred) : 0;
  request.status = reply.Good() ? kStatusDone : kStatusError;
  // A drive that went away is opened again by the next command.
  if (reply.transport == scsi::Reply::Transport::SystemError) unit.device.reset();
}

Layer& TheLayer() {
  // Never destroyed: the drives it opened may belong to the simulator module, whose code and
  // state go at exit before this module's would.
  static Layer* const layer = std::make_unique<Layer>().release();
  return *layer;
}

}  // namespace aspi_layer
