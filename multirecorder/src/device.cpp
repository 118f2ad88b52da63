#include "multirecorder/device.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "multirecorder/commands.h"
#include "platform/clock.h"

namespace multirecorder {

namespace {

// SPC 6.4.2: vendor (bytes 8-15), product (16-31) and revision (32-35) of standard INQUIRY
// data, each with control bytes shown as spaces.
struct Identification {
  std::string vendor, product, revision;
};

std::string Field(std::span<const uint8_t> inquiry, size_t from, size_t length) {
  std::string text;
  for (size_t i = from; i < from + length; ++i)
    text += inquiry[i] < 0x20 ? ' ' : static_cast<char>(inquiry[i]);
  return text;
}

Identification Identify(std::span<const uint8_t> inquiry) {
  if (inquiry.size() < 36) return {};
  return {Field(inquiry, 8, 8), Field(inquiry, 16, 16), Field(inquiry, 32, 4)};
}

}  // namespace

std::string FormatDriveName(char letter, std::span<const uint8_t> inquiry) {
  const auto id = Identify(inquiry);
  return std::string{letter} + ": " + id.vendor + " " + id.product + " " + id.revision + " ";
}

std::string FormatAspiDriveName(uint8_t adapter, uint8_t target, uint8_t unit, char letter,
                                std::span<const uint8_t> inquiry) {
  return std::to_string(adapter) + ":" + std::to_string(target) + ":" + std::to_string(unit) + "," +
         FormatDriveName(letter, inquiry);
}

char DriveLetterFromNumber(uint8_t number) {
  return number < 26 ? static_cast<char>('A' + number) : kUnknownLetter;
}

Sense FixedSense(std::span<const uint8_t> sense) {
  Sense fixed{};
  if (!platform::scsi::IsSenseData(sense)) return fixed;
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x70 || code == 0x71) {
    std::memcpy(&fixed, sense.data(), std::min(sense.size(), sizeof fixed));
    return fixed;
  }
  const auto parsed = platform::scsi::ParseSense(sense);
  fixed.errorCode = code == 0x73 ? 0x71 : 0x70;
  fixed.senseKey = parsed.key;
  fixed.additionalLength = sizeof fixed - 8;
  fixed.additionalSenseCode = parsed.asc;
  fixed.additionalSenseQualifier = parsed.ascq;
  return fixed;
}

namespace {

namespace scsi = platform::scsi;

// A drive that answers BUSY to its identification is asked again after a short pause, a few
// times: a busy target has not answered the question yet.
constexpr int kInquiryTries = 10;
constexpr std::chrono::milliseconds kBusyPause{100};

// How a reply of the pass-through ends as a command's result. A command that came back with
// CHECK CONDITION but no sense was still answered by the drive.
CommandResult ResultOf(const scsi::Reply& reply) {
  using Transport = scsi::Reply::Transport;
  if (reply.transport != Transport::Ok && reply.transport != Transport::NoSense) return {};
  if (reply.Good()) return {CommandResult::Outcome::Done, 0, {}};
  return {CommandResult::Outcome::Failed, reply.status, FixedSense(reply.Sense())};
}

// The address of a listed drive, when it fits the record's bytes (255 means "none").
bool Addressable(const scsi::DriveInfo& drive) {
  const auto fits = [](int part) { return part >= 0 && part < kNoAddress; };
  return fits(drive.host) && fits(drive.target) && fits(drive.lun);
}

// Runs `send` until the target answers other than BUSY, a few times at most.
CommandResult RetryingBusy(const std::function<CommandResult()>& send) {
  CommandResult result;
  for (int attempt = 0; attempt < kInquiryTries; ++attempt) {
    if (attempt > 0) platform::GetClock().SleepFor(kBusyPause);
    result = send();
    if (!result.Busy()) break;
  }
  return result;
}

// INQUIRY into `reply`, before any drive is selected.
scsi::Command InquiryCommand(std::span<uint8_t> reply) {
  const auto block = cdb::Inquiry();
  scsi::Command command;
  std::copy_n(block.bytes.begin(), block.length, command.cdb.begin());
  command.cdbLength = block.length;
  command.direction = scsi::Direction::In;
  command.data = reply.first(std::min<size_t>(reply.size(), kInquiryLength));
  return command;
}

// The entry of a drive that answered its identification (or did not: then its name holds the
// letter alone).
DeviceEntry EntryOf(const scsi::DriveInfo& drive, std::span<const uint8_t> inquiry,
                    bool identified) {
  DeviceEntry entry;
  entry.letter = drive.letter ? drive.letter : kUnknownLetter;
  entry.type = identified ? inquiry[0] : kPeripheralCdDvd;
  entry.drive = drive;
  const bool named = identified && inquiry[0] == kPeripheralCdDvd;
  entry.name = FormatDriveName(entry.letter, named ? inquiry : std::span<const uint8_t>());
  return entry;
}

// The drives that the pass-through can open, each asked for its identification and closed
// again. Drives whose address cannot be had follow the others, each on an adapter number of
// its own above the highest one in use.
std::vector<DeviceEntry> ScanPassThrough() {
  std::vector<DeviceEntry> addressed, unaddressed;
  for (const auto& drive : scsi::ListDrives()) {
    if (addressed.size() + unaddressed.size() >= kMaxDevices) break;
    auto handle = scsi::Open(drive);
    if (!handle) continue;
    std::array<uint8_t, kInquiryLength> inquiry{};
    const bool identified =
        RetryingBusy([&] { return ResultOf(handle->Execute(InquiryCommand(inquiry))); }).Done();
    auto entry = EntryOf(drive, inquiry, identified);
    if (Addressable(drive)) {
      entry.adapter = static_cast<uint8_t>(drive.host);
      entry.target = static_cast<uint8_t>(drive.target);
      entry.unit = static_cast<uint8_t>(drive.lun);
      addressed.push_back(std::move(entry));
    } else {
      unaddressed.push_back(std::move(entry));
    }
  }
  int adapter = -1;
  for (const auto& entry : addressed) adapter = std::max<int>(adapter, entry.adapter);
  for (auto& entry : unaddressed) {
    entry.adapter = static_cast<uint8_t>(std::min<int>(++adapter, kNoAddress - 1));
    addressed.push_back(std::move(entry));
  }
  return addressed;
}

namespace aspi = platform::aspi;

// The ASPI modules loaded so far, by name; never unloaded.
std::shared_ptr<const platform::Library> LoadAspiModule(const std::string& name) {
  static std::mutex mutex;
  // Never freed: a module holds the drives it opened, and those live to the end of the process.
  static auto* const modules =
      std::make_unique<std::map<std::string, std::shared_ptr<const platform::Library>>>().release();
  std::lock_guard guard(mutex);
  auto& module = (*modules)[name];
  if (!module) module = platform::Library::Load(name);
  return module;
}

struct AspiAddress {
  uint8_t adapter = 0, target = 0, unit = 0;
};

// How an execute request ended. The drive answered when the host adapter saw no fault, or saw
// CHECK CONDITION without sense; anything else never reached the drive or never came back.
CommandResult ResultOf(uint32_t status, const aspi::ExecuteRequest& request) {
  if (status == aspi::kStatusDone) return {CommandResult::Outcome::Done, 0, {}};
  if (status != aspi::kStatusError) return {};
  if (request.hostStatus != aspi::kHostOk && request.hostStatus != aspi::kHostRequestSenseFailed) {
    return {};
  }
  const size_t senseBytes = std::min<size_t>(request.senseLength, sizeof request.sense);
  return {CommandResult::Outcome::Failed, request.targetStatus,
          FixedSense({request.sense, senseBytes})};
}

// One execute request and all that the layer may touch while it carries it out: the block,
// the data (the layer moves it into and out of this copy, never the caller's buffer) and the
// completion event.
struct AspiRequest {
  aspi::ExecuteRequest block{};
  std::vector<uint8_t> data;
  aspi::CompletionEvent done;
};

// A request that the layer still holds when its time is up stays whole for the life of the
// process: a late completion writes only into memory of its own.
void Abandon(std::unique_ptr<AspiRequest> request) {
  static std::mutex mutex;
  static auto* const abandoned =
      std::make_unique<std::vector<std::unique_ptr<AspiRequest>>>().release();
  std::lock_guard guard(mutex);
  abandoned->push_back(std::move(request));
}

// One command to the unit at `to` through the layer's execute request. The layer completes a
// request before it returns; one that it leaves pending is waited for as long as the command
// may take, and counts as never delivered when it does not complete by then: its data is
// never handed back.
CommandResult SendAspi(aspi::ExecuteFn send, AspiAddress to, const scsi::Command& command) {
  auto request = std::make_unique<AspiRequest>();
  auto& block = request->block;
  block.command = aspi::kCommandExecute;
  block.hostAdapter = to.adapter;
  block.target = to.target;
  block.lun = to.unit;
  if (!command.data.empty()) {
    block.flags = command.direction == scsi::Direction::In    ? aspi::kFlagDataIn
                  : command.direction == scsi::Direction::Out ? aspi::kFlagDataOut
                                                              : 0;
  }
  const auto timeout = std::clamp<int64_t>(command.timeout.count(), 1, UINT32_MAX);
  block.timeoutMs = static_cast<uint32_t>(timeout);
  if (command.direction == scsi::Direction::Out) {
    request->data.assign(command.data.begin(), command.data.end());
  } else {
    request->data.resize(command.data.size());
  }
  block.bufferLength = static_cast<uint32_t>(std::min<size_t>(request->data.size(), UINT32_MAX));
  block.buffer = request->data.data();
  block.senseLength = aspi::kSenseAreaSize;
  block.cdbLength = std::min<uint8_t>(command.cdbLength, sizeof block.cdb);
  std::copy_n(command.cdb.begin(), block.cdbLength, block.cdb);
  if (request->done.Valid()) {
    block.flags |= aspi::kFlagNotify;
    block.completion = request->done.Handle();
  }
  uint32_t status = send(&block);
  if (status == aspi::kStatusPending) {
    if (!request->done.Valid() || !request->done.Wait(std::chrono::milliseconds(timeout))) {
      Abandon(std::move(request));
      return {};
    }
    status = block.status;
  }
  if (command.direction == scsi::Direction::In) {
    std::copy(request->data.begin(), request->data.end(), command.data.begin());
  }
  return ResultOf(status, block);
}

// The letter of the system's drive at an address, '?' when none is there.
char LetterAt(AspiAddress at, const std::vector<scsi::DriveInfo>& drives, scsi::DriveInfo* found) {
  for (const auto& drive : drives) {
    if (drive.host == at.adapter && drive.target == at.target && drive.lun == at.unit) {
      *found = drive;
      return drive.letter ? drive.letter : kUnknownLetter;
    }
  }
  return kUnknownLetter;
}

// Every unit of every adapter that the layer has, asked for its identification; the MMC
// devices among them. At most kMaxDevices.
std::vector<DeviceEntry> ScanAspi(aspi::ExecuteFn send) {
  constexpr uint8_t kAdaptersWhenUntold = 7;
  aspi::AdapterInquiry adapters{};
  adapters.command = aspi::kCommandAdapterInquiry;
  send(&adapters);
  const uint8_t adapterCount = adapters.adapterCount ? adapters.adapterCount : kAdaptersWhenUntold;
  const auto drives = scsi::ListDrives();
  std::vector<DeviceEntry> entries;
  for (uint8_t adapter = 0; adapter < adapterCount; ++adapter) {
    for (uint8_t target = 0; target < aspi::kTargetsPerAdapter; ++target) {
      for (uint8_t unit = 0; unit < aspi::kUnitsPerTarget; ++unit) {
        if (entries.size() >= kMaxDevices) return entries;
        const AspiAddress at{adapter, target, unit};
        std::array<uint8_t, kInquiryLength> inquiry{};
        const bool identified =
            RetryingBusy([&] { return SendAspi(send, at, InquiryCommand(inquiry)); }).Done();
        if (!identified || inquiry[0] != kPeripheralCdDvd) continue;
        DeviceEntry entry;
        entry.type = inquiry[0];
        entry.adapter = adapter;
        entry.target = target;
        entry.unit = unit;
        entry.letter = LetterAt(at, drives, &entry.drive);
        aspi::DiskInformation disk{};
        disk.command = aspi::kCommandDiskInformation;
        disk.hostAdapter = adapter;
        disk.target = target;
        disk.lun = unit;
        // Only a number that names a letter counts.
        if (send(&disk) == aspi::kStatusDone &&
            DriveLetterFromNumber(disk.driveNumber) != kUnknownLetter) {
          entry.letter = DriveLetterFromNumber(disk.driveNumber);
        }
        entry.name = FormatAspiDriveName(adapter, target, unit, entry.letter, inquiry);
        entries.push_back(std::move(entry));
      }
    }
  }
  return entries;
}

}  // namespace

ScsiDevice::ScsiDevice() : tmpBuffer_(kTransferBufferSize) {}

ScsiDevice::~ScsiDevice() = default;

void ScsiDevice::Forget() {
  CloseDevice();
  devices_.clear();
  selected_.reset();
  vendor_.clear();
  productId_.clear();
  lastSense_ = {};
  targetBusy_ = false;
  deviceError_ = 0;
  transportReady_ = false;
  usingSpti_ = false;
  sendAspiCommand_ = nullptr;
  aspi_.reset();
  // What was read from the last drive goes, and so do the settings of the last job; only
  // buffer-underrun protection and the finalizing of the disc stay.
  medium = Medium::Unknown;
  testWrite = false;
  quickErase = false;
  writeSpeed = readSpeed = 0;
  maxReadSpeed = curReadSpeed = maxWriteSpeed = curWriteSpeed = 0;
  deviceBufferSize = deviceBufferPosition = 0;
  // From here the handle stays open between commands.
  closeFh_ = false;
  open_ = nullptr;
}

void ScsiDevice::UseDrives(std::vector<DeviceEntry> drives, Opener open) {
  Forget();
  if (drives.size() > kMaxDevices) drives.resize(kMaxDevices);
  devices_ = std::move(drives);
  open_ = std::move(open);
  transportReady_ = usingSpti_ = true;
}

bool ScsiDevice::EnumerateDevices(bool noInternalAspi, const std::string& aspiLibrary) {
  Forget();
  if (!noInternalAspi) devices_ = ScanPassThrough();
  if (!devices_.empty()) {
    transportReady_ = usingSpti_ = true;
    return true;
  }
  aspi_ = LoadAspiModule(aspiLibrary.empty() ? aspi::kModule : aspiLibrary);
  if (!aspi_) return false;
  const auto support =
      reinterpret_cast<aspi::SupportInfoFn>(aspi_->Symbol(aspi::kSupportInfoEntry));
  sendAspiCommand_ = reinterpret_cast<aspi::ExecuteFn>(aspi_->Symbol(aspi::kExecuteEntry));
  if (!support || !sendAspiCommand_ || support() == 0) {
    sendAspiCommand_ = nullptr;
    aspi_.reset();
    return false;
  }
  transportReady_ = true;
  devices_ = ScanAspi(sendAspiCommand_);
  return true;
}

bool ScsiDevice::SelectDeviceByIndex(uint8_t index) {
  selected_.reset();
  CloseDevice();
  vendor_.clear();
  productId_.clear();
  if (index >= devices_.size()) return false;
  selected_ = index;
  std::array<uint8_t, 256> inquiry{};
  DeviceCommands commands(*this);
  const bool identified = RetryingBusy([&] { return commands.Inquiry(inquiry); }).Done();
  if (identified) {
    const auto id = Identify(inquiry);
    vendor_ = id.vendor;
    productId_ = id.product;
  }
  // A drive that does not identify stays the one commands go to, and its speeds are asked all
  // the same.
  commands.ReadCapabilities();
  return identified;
}

CommandResult ScsiDevice::ExecSCSICommand(const platform::scsi::Command& command) {
  CommandResult result;
  if (transportReady_ && selected_) {
    result = usingSpti_ ? ExecPassThrough(command) : ExecAspi(command);
  }
  targetBusy_ = result.Busy();
  lastSense_ = result.sense;
  if (lastSense_.additionalSenseCode != 0) {
    deviceError_ = static_cast<uint16_t>(lastSense_.additionalSenseCode << 8 |
                                         lastSense_.additionalSenseQualifier);
  }
  return result;
}

CommandResult ScsiDevice::ExecPassThrough(const platform::scsi::Command& command) {
  if (lockRefused_) return {};
  if (!handle_) {
    const DeviceEntry& entry = devices_[*selected_];
    handle_ = open_ ? open_(entry) : scsi::Open(entry.drive);
    locked_ = false;
  }
  if (!handle_) return {};
  if (job_ && !locked_) {
    if (!handle_->LockExclusive()) {
      handle_.reset();
      lockRefused_ = true;
      return {};
    }
    locked_ = true;
  }
  const auto reply = handle_->Execute(command);
  // What the drive did not move is no part of its reply: the buffer may still hold an earlier
  // command's, which must not be read as this one's.
  if (command.direction == scsi::Direction::In && reply.transferred < command.data.size()) {
    std::fill(command.data.begin() + static_cast<std::ptrdiff_t>(reply.transferred),
              command.data.end(), uint8_t{0});
  }
  // A drive that went away is opened afresh by the next command.
  if (closeFh_ || reply.transport == scsi::Reply::Transport::SystemError) handle_.reset();
  return ResultOf(reply);
}

CommandResult ScsiDevice::ExecAspi(const platform::scsi::Command& command) {
  const auto& entry = devices_[*selected_];
  return SendAspi(sendAspiCommand_, {entry.adapter, entry.target, entry.unit}, command);
}

void ScsiDevice::CloseDevice() {
  handle_.reset();
  job_ = locked_ = lockRefused_ = false;
}

void ScsiDevice::SetCloseAfterEachCommand(bool close) {
  closeFh_ = close;
  if (!close) {
    job_ = true;
    return;
  }
  // The job is over: the drive is free for others.
  if (handle_ && locked_) handle_->UnlockExclusive();
  job_ = locked_ = lockRefused_ = false;
}

const DeviceEntry* ScsiDevice::Entry(uint8_t index) const {
  return index < devices_.size() ? &devices_[index] : nullptr;
}

}  // namespace multirecorder
