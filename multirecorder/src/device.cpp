#include "multirecorder/device.h"

#include <algorithm>
#include <cstring>
#include <functional>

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

namespace {

namespace scsi = platform::scsi;

// A drive that answers BUSY to its identification is asked again after a short pause, a few
// times: a busy target has not answered the question yet.
constexpr int kInquiryTries = 10;
constexpr std::chrono::milliseconds kBusyPause{100};

// The drive's sense as fixed-format data: fixed sense is kept as it came (as far as the record
// holds it), descriptor sense is rewritten with its key, ASC and ASCQ in their fixed places.
Sense FixedSense(std::span<const uint8_t> sense) {
  Sense fixed{};
  if (!scsi::IsSenseData(sense)) return fixed;
  const uint8_t code = sense[0] & 0x7F;
  if (code == 0x70 || code == 0x71) {
    std::memcpy(&fixed, sense.data(), std::min(sense.size(), sizeof fixed));
    return fixed;
  }
  const auto parsed = scsi::ParseSense(sense);
  fixed.errorCode = code == 0x73 ? 0x71 : 0x70;
  fixed.senseKey = parsed.key;
  fixed.additionalLength = sizeof fixed - 8;
  fixed.additionalSenseCode = parsed.asc;
  fixed.additionalSenseQualifier = parsed.ascq;
  return fixed;
}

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

CommandResult Inquire(scsi::Device& device, std::span<uint8_t> reply) {
  const auto block = cdb::Inquiry();
  scsi::Command command;
  std::copy_n(block.bytes.begin(), block.length, command.cdb.begin());
  command.cdbLength = block.length;
  command.direction = scsi::Direction::In;
  command.data = reply.first(std::min<size_t>(reply.size(), kInquiryLength));
  return ResultOf(device.Execute(command));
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
    const bool identified = RetryingBusy([&] { return Inquire(*handle, inquiry); }).Done();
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

}  // namespace

ScsiDevice::ScsiDevice() : tmpBuffer_(kTransferBufferSize) {}

ScsiDevice::~ScsiDevice() = default;

bool ScsiDevice::EnumerateDevices(bool noInternalAspi, const std::string& aspiLibrary) {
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
  medium = Medium::Unknown;
  // From here the handle stays open between commands.
  closeFh_ = false;
  if (!noInternalAspi) devices_ = ScanPassThrough();
  if (!devices_.empty()) {
    transportReady_ = usingSpti_ = true;
    return true;
  }
  (void)aspiLibrary;
  return false;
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
  if (!RetryingBusy([&] { return commands.Inquiry(inquiry); }).Done()) {
    selected_.reset();
    CloseDevice();
    return false;
  }
  const auto id = Identify(inquiry);
  vendor_ = id.vendor;
  productId_ = id.product;
  commands.ReadCapabilities();
  return true;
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
  if (!handle_) handle_ = scsi::Open(devices_[*selected_].drive);
  if (!handle_) return {};
  const auto reply = handle_->Execute(command);
  // A drive that went away is opened afresh by the next command.
  if (closeFh_ || reply.transport == scsi::Reply::Transport::SystemError) handle_.reset();
  return ResultOf(reply);
}

CommandResult ScsiDevice::ExecAspi(const platform::scsi::Command&) { return {}; }

void ScsiDevice::CloseDevice() { handle_.reset(); }

const DeviceEntry* ScsiDevice::Entry(uint8_t index) const {
  return index < devices_.size() ? &devices_[index] : nullptr;
}

}  // namespace multirecorder
