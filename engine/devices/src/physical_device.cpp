// The command methods of the physical device: one multimedia command each (MMC-6 clause 6).
#include "devices/physical_device.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/byte_view.h"
#include "core/format.h"
#include "devices/medium_type.h"
#include "mmc_replies.h"
#include "platform/clock.h"

namespace DrvLib {
namespace {

// Operation codes (MMC-6 table 12, SPC-4).
enum Op : uint8_t {
  kTestUnitReady = 0x00,
  kRewind = 0x01,
  kRequestSense = 0x03,
  kFormatUnit = 0x04,
  kInquiry = 0x12,
  kStartStopUnit = 0x1B,
  kPreventAllow = 0x1E,
  kReadFormatCapacities = 0x23,
  kReadCapacity = 0x25,
  kRead10 = 0x28,
  kWrite10 = 0x2A,
  kSynchronizeCache = 0x35,
  kReadSubChannel = 0x42,
  kReadToc = 0x43,
  kGetConfiguration = 0x46,
  kGetEventStatus = 0x4A,
  kReadDiscInformation = 0x51,
  kReadTrackInformation = 0x52,
  kReserveTrack = 0x53,
  kSendOpc = 0x54,
  kModeSelect10 = 0x55,
  kCloseTrackSession = 0x5B,
  kReadBufferCapacity = 0x5C,
  kSendCueSheet = 0x5D,
  kModeSense10 = 0x5A,
  kBlank = 0xA1,
  kWrite12 = 0xAA,
  kReadDvdStructure = 0xAD,
  kReadCd = 0xBE,
  kSendDvdStructure = 0xBF,
  kGetPerformance = 0xAC,
  kSetCdSpeed = 0xBB,
};

// An allocation length field cannot say more than 16 bits.
uint16_t Length16(size_t size) { return static_cast<uint16_t>(std::min<size_t>(size, 0xFFFF)); }

// SET CD SPEED: 0 and -1 ask for the maximum, FFFFh; a faster request is the maximum too.
uint16_t CdSpeedField(uint32_t speed) {
  return IsMaximumSpeedRequest(speed) ? 0xFFFF : static_cast<uint16_t>(std::min(speed, 0xFFFFu));
}

// Cuts the big-endian length field at `field`, which counts the bytes after it, to the
// `received` bytes of `buffer`.
void ClampLengthField(DataBuffer buffer, size_t received, size_t field, size_t fieldSize) {
  if (field + fieldSize > buffer.size()) return;
  const size_t end = field + fieldSize;
  const size_t limit = received > end ? received - end : 0;
  if (Mmc::LoadBe(buffer, field, fieldSize) > limit)
    Mmc::StoreBe(buffer, field, fieldSize, static_cast<uint32_t>(limit));
}

}  // namespace

PhysicalDevice::Quirks PhysicalDevice::QuirksOf(const DeviceIdentity& identity) {
  Quirks quirks;
  const std::string_view product = identity.Product();
  if (product == "CDRW321040X") quirks.immediateClose = false;
  if (product == "DVD-RW  DVR-103 " || product == "DVD-RW  DVR-K12D" ||
      product == "DVD-RW  DVR-104 ") {
    quirks.pollBeforeWaitingA = true;
    quirks.immediateClose = true;
  }
  if (product.starts_with("UJDA") || identity.Vendor().starts_with("TDK")) {
    quirks.pollBeforeWaitingB = true;
  }
  return quirks;
}

PhysicalDevice::PhysicalDevice(DeviceIdentity identity, ILogger& log)
    : identity_(std::move(identity)), log_(log), quirks_(QuirksOf(identity_)) {}

void PhysicalDevice::LogFailure(std::u16string_view method, std::u16string_view detail) {
  KWideString line = u"PhysicalDevice(";
  line += identity_.NameVendorProduct();
  line += u")::";
  line += KWideString(method);
  line += u" failed : ";
  line += KWideString(detail);
  log_.Line(3, line);
}

std::optional<size_t> PhysicalDevice::Run(std::u16string_view method,
                                          const CommandDescriptor& command, Milliseconds timeout,
                                          const DataTransfer& data) {
  const auto moved = ExecuteCommand(command, timeout, data);
  if (!moved) {
    LogFailure(method, GetSenseCode().ToText());
    return std::nullopt;
  }
  const size_t received = std::min(*moved, data.size());
  if (data.direction == DataTransfer::Direction::kIn) {
    std::fill(data.in.begin() + static_cast<std::ptrdiff_t>(received), data.in.end(), 0);
  }
  return received;
}

bool PhysicalDevice::RunNoData(std::u16string_view method, const CommandDescriptor& command,
                               Milliseconds timeout) {
  return Run(method, command, timeout, DataTransfer::None()).has_value();
}

bool PhysicalDevice::RunIn(std::u16string_view method, const CommandDescriptor& command,
                           Milliseconds timeout, DataBuffer buffer, size_t field,
                           size_t fieldSize) {
  const auto received = Run(method, command, timeout, DataTransfer::In(buffer));
  if (!received) return false;
  ClampLengthField(buffer, *received, field, fieldSize);
  return true;
}

bool PhysicalDevice::TestUnitReady(Milliseconds timeout) {
  return RunNoData(u"TestUnitReady", CommandDescriptor(kTestUnitReady, 6), timeout);
}

bool PhysicalDevice::LoadMedium(bool eject) {
  return RunNoData(u"LoadMedium", CommandDescriptor(kStartStopUnit, 6).Byte(4, eject ? 2 : 3),
                   Timeout::kLoad);
}

bool PhysicalDevice::StartStopUnit(uint8_t byte4) {
  return RunNoData(u"StartStopUnit", CommandDescriptor(kStartStopUnit, 6).Byte(4, byte4),
                   Timeout::kLoad);
}

bool PhysicalDevice::Blank(uint8_t blankingType) {
  // IMMED: the drive answers at once and blanks on; WaitForReady follows it.
  return RunNoData(u"Blank", CommandDescriptor(kBlank, 12).Byte(1, blankingType | 0x10),
                   Timeout::kBlank);
}

bool PhysicalDevice::CloseTrackSession(uint8_t function) {
  // Close function 1 closes the incomplete track (number FFh), 2 the session.
  CommandDescriptor cdb(kCloseTrackSession, 10);
  cdb.Byte(1, quirks_.immediateClose ? 1 : 0).Byte(2, static_cast<uint8_t>(function + 1));
  if (function == 0) cdb.Byte(5, 0xFF);
  return RunNoData(u"CloseTrackSession", cdb, Timeout::kClose);
}

bool PhysicalDevice::CloseTrackDVD(uint8_t function, uint16_t number) {
  return RunNoData(
      u"CloseTrackDVD",
      CommandDescriptor(kCloseTrackSession, 10).Byte(1, 1).Byte(2, function).Be16(4, number),
      Timeout::kClose);
}

bool PhysicalDevice::RequestSense(SenseData& sense) {
  // SPC-4 4.5.3: the additional sense length at byte 7 counts the bytes after byte 7.
  return RunIn(u"RequestSense", CommandDescriptor(kRequestSense, 6).Byte(4, kSenseDataSize),
               Timeout::kDefault, sense, 7, 1);
}

bool PhysicalDevice::ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
                             uint8_t control) {
  CommandDescriptor cdb(kReadToc, 10);
  cdb.Byte(1, msf ? 2 : 0).Byte(2, format).Byte(6, number).Be16(7, Length16(buffer.size()));
  cdb.Byte(9, control);
  return RunIn(u"ReadTOC", cdb, Timeout::kDefault, buffer.first(Length16(buffer.size())), 0, 2);
}

bool PhysicalDevice::ReadDiscInformation(DiscStatusBlock& block) {
  block = {};
  return RunIn(u"ReadDiscInformation",
               CommandDescriptor(kReadDiscInformation, 10).Be16(7, sizeof(DiscStatusBlock)),
               Timeout::kDefault, Mmc::BytesOf(block), 0, 2);
}

bool PhysicalDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                          uint8_t addressType) {
  info = {};
  CommandDescriptor cdb(kReadTrackInformation, 10);
  cdb.Byte(1, addressType).Be32(2, address).Be16(7, sizeof(TrackInformation));
  return RunIn(u"ReadTrackInformation", cdb, Timeout::kTrackInformation, Mmc::BytesOf(info), 0, 2);
}

bool PhysicalDevice::GetFormatCapacity(FormatCapacity& capacity) {
  std::array<uint8_t, 268> reply{};
  if (!RunIn(u"GetFormatCapacity",
             CommandDescriptor(kReadFormatCapacities, 10).Be16(7, reply.size()), Timeout::kDefault,
             reply, 3, 1)) {
    return false;
  }
  const core::ByteView view(reply);
  const auto header = view.read<Mmc::CapacityListHeader>(0);
  const auto current = view.read<Mmc::CapacityDescriptor>(4);
  capacity.descriptorType = current.type & 0x03;
  capacity.blockLength = Mmc::LoadBe(current.parameter, 0, 3);
  capacity.blocks = current.blocks;
  // The descriptors after the current one, as far as the list length (already cut to what
  // came) reaches: the first of a full format.
  const auto list = view.slice(4).first(header.listLength);
  for (size_t at = sizeof(Mmc::CapacityDescriptor); list.Holds(at, sizeof(Mmc::CapacityDescriptor));
       at += sizeof(Mmc::CapacityDescriptor)) {
    const auto descriptor = list.read<Mmc::CapacityDescriptor>(at);
    const uint8_t formatType = descriptor.type >> 2;
    if (formatType == 0x00 || formatType == 0x26) {
      capacity.fullFormatBlocks = descriptor.blocks;
      // A formatted medium: the capacity of a full format.
      if (capacity.descriptorType == 2 && descriptor.blocks != 0) {
        capacity.blocks = descriptor.blocks;
      }
      break;
    }
  }
  return true;
}

bool PhysicalDevice::ReadBufferCapacity(BufferCapacity& capacity) {
  Mmc::BufferCapacityReply reply{};
  if (!RunIn(u"ReadBufferCapacity",
             CommandDescriptor(kReadBufferCapacity, 10).Be16(7, sizeof reply), Timeout::kDefault,
             Mmc::BytesOf(reply), 0, 2)) {
    return false;
  }
  capacity.bufferLength = reply.bufferLength;
  capacity.blankLength = reply.blankLength;
  return true;
}

bool PhysicalDevice::FlushCache(Milliseconds timeout, bool immediate) {
  return RunNoData(u"FlushCache",
                   CommandDescriptor(kSynchronizeCache, 10).Byte(1, immediate ? 2 : 0), timeout);
}

bool PhysicalDevice::ReadCapacity(Capacity& capacity) {
  Mmc::CapacityReply reply{};
  if (!Run(u"ReadCapacity", CommandDescriptor(kReadCapacity, 10), Timeout::kDefault,
           DataTransfer::In(Mmc::BytesOf(reply)))) {
    return false;
  }
  capacity.lastBlock = reply.lastBlock;
  capacity.blockLength = reply.blockLength;
  return true;
}

bool PhysicalDevice::ReserveTrack(uint32_t value, bool addressForm) {
  // RESERVE TRACK is a 10-byte command (group 2); ARSV (byte 1 bit 0) picks the address form.
  CommandDescriptor cdb(kReserveTrack, 10);
  if (addressForm) {
    cdb.Byte(1, 1).Be32(2, value);
  } else {
    cdb.Be32(5, value);
  }
  return RunNoData(u"ReserveTrack", cdb, Timeout::kDefault);
}

bool PhysicalDevice::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  CommandDescriptor cdb(kRead10, 10);
  cdb.Be32(2, static_cast<uint32_t>(lba)).Be16(7, count);
  return Run(u"Read10", cdb, Timeout::kDefault, DataTransfer::In(buffer)).has_value();
}

bool PhysicalDevice::ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
                            DataBuffer buffer) {
  CommandDescriptor cdb(kReadCd, 12);
  cdb.Be32(2, static_cast<uint32_t>(lba)).Be24(6, count).Byte(9, flags).Byte(10, subChannel);
  return Run(u"ReadCD", cdb, Timeout::kDefault, DataTransfer::In(buffer)).has_value();
}

bool PhysicalDevice::ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) {
  // SUBQ (byte 2 bit 6); the track number is binary (MMC-6 6.29.2.2). The sub-channel data
  // length at bytes 2-3 counts the bytes after it.
  CommandDescriptor cdb(kReadSubChannel, 10);
  cdb.Byte(2, 0x40).Byte(3, format).Byte(6, track).Be16(7, Length16(buffer.size()));
  return RunIn(u"ReadSubChannel", cdb, Timeout::kDefault, buffer.first(Length16(buffer.size())), 2,
               2);
}

bool PhysicalDevice::SendOPC() {
  return RunNoData(u"SendOPC", CommandDescriptor(kSendOpc, 10).Byte(1, 1), Timeout::kOpc);
}

bool PhysicalDevice::ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format,
                                      DataBuffer buffer) {
  CommandDescriptor cdb(kReadDvdStructure, 12);
  cdb.Byte(1, byte1).Byte(6, layer).Byte(7, format).Be16(8, Length16(buffer.size()));
  return RunIn(u"ReadDVDStructure", cdb, Timeout::kDefault, buffer.first(Length16(buffer.size())),
               0, 2);
}

bool PhysicalDevice::SendDVDStructure(uint8_t format, ConstDataBuffer data) {
  CommandDescriptor cdb(kSendDvdStructure, 12);
  cdb.Byte(7, format).Be16(8, Length16(data.size()));
  return Run(u"SendDVDStructure", cdb, Timeout::kDefault,
             DataTransfer::Out(data.first(Length16(data.size()))))
      .has_value();
}

bool PhysicalDevice::Inquiry(InquiryData& data) {
  // SPC-4 6.6.2: the additional length at byte 4 counts the bytes after it.
  return RunIn(u"Inquiry", CommandDescriptor(kInquiry, 6).Byte(4, sizeof(InquiryData)),
               Timeout::kDefault, data, 4, 1);
}

bool PhysicalDevice::LockMedium(bool lock) {
  return RunNoData(u"LockMedium", CommandDescriptor(kPreventAllow, 6).Byte(4, lock ? 1 : 0),
                   Timeout::kDefault);
}

bool PhysicalDevice::Write10(int32_t lba, uint16_t count, ConstDataBuffer data) {
  CommandDescriptor cdb(kWrite10, 10);
  cdb.Be32(2, static_cast<uint32_t>(lba)).Be16(7, count);
  return Run(u"Write10", cdb, Timeout::kWrite, DataTransfer::Out(data)).has_value();
}

bool PhysicalDevice::Write12(int32_t lba, uint16_t count, ConstDataBuffer data, bool streaming,
                             bool flag2) {
  CommandDescriptor cdb(kWrite12, 12);
  cdb.Be32(2, static_cast<uint32_t>(lba)).Be32(6, count);
  cdb.Byte(10, static_cast<uint8_t>((streaming ? 0x80 : 0) | (flag2 ? 0x40 : 0)));
  return Run(u"Write12", cdb, Timeout::kWrite, DataTransfer::Out(data)).has_value();
}

bool PhysicalDevice::SendCueSheet(std::span<const CueSheetEntry> entries) {
  // The cue sheet size is a 24-bit field (MMC-6 6.33.2); the transport refuses a sheet above
  // its largest transfer rather than sending a cut length.
  const auto bytes = std::as_bytes(entries);
  CommandDescriptor cdb(kSendCueSheet, 10);
  cdb.Be24(6, static_cast<uint32_t>(std::min<size_t>(bytes.size(), 0xFFFFFF)));
  return Run(u"SendCueSheet", cdb, Timeout::kCueSheet,
             DataTransfer::Out({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}))
      .has_value();
}

void PhysicalDevice::Rewind() {
  RunNoData(u"Rewind", CommandDescriptor(kRewind, 6), Timeout::kDefault);
}

bool PhysicalDevice::FormatUnit(const FormatList& list) {
  Mmc::FormatParameterList wire{};
  wire.reserved = list.reserved;
  wire.flags = list.flags;
  wire.descriptorLength = list.descriptorLength;
  wire.blocks = list.blocks;
  wire.formatType = list.formatType;
  Mmc::StoreBe(wire.typeParameter, 0, 3, list.typeParameter);
  // FmtData with format code 001b.
  return Run(u"FormatUnit", CommandDescriptor(kFormatUnit, 6).Byte(1, 0x11), Timeout::kDefault,
             DataTransfer::Out(Mmc::BytesOf(wire)))
      .has_value();
}

bool PhysicalDevice::GetEventStatusNotification(uint8_t classRequest, DataBuffer buffer) {
  CommandDescriptor cdb(kGetEventStatus, 10);
  cdb.Byte(1, 1).Byte(4, classRequest).Be16(7, Length16(buffer.size()));
  return RunIn(u"GetEventStatusNotification", cdb, Timeout::kEventStatus,
               buffer.first(Length16(buffer.size())), 0, 2);
}

bool PhysicalDevice::GetFeature(uint16_t code, DataBuffer buffer) {
  // RT 2: the one feature named by the starting feature number.
  CommandDescriptor cdb(kGetConfiguration, 10);
  cdb.Byte(1, 2).Be16(2, code).Be16(7, Length16(buffer.size()));
  buffer = buffer.first(Length16(buffer.size()));
  if (!RunIn(u"GetConfiguration", cdb, Timeout::kDefault, buffer, 0, 4)) {
    LogFailure(u"GetFeature", u"GetConfiguration failure");
    return false;
  }
  const core::ByteView view(buffer);
  if (!view.Holds(0, sizeof(Mmc::FeatureHeader) + sizeof(Mmc::FeatureDescriptorHeader)) ||
      view.read<Mmc::FeatureHeader>(0).dataLength <= 4) {
    LogFailure(u"GetFeature", core::Format(u"no feature %04X", code));
    return false;
  }
  const uint16_t found = view.read<Mmc::FeatureDescriptorHeader>(8).code;
  if (found != code) {
    LogFailure(u"GetFeature",
               core::Format(u"invalid feature code. %04X expected, but %04X found.", code, found));
    return false;
  }
  return true;
}

bool PhysicalDevice::ModeSense10(uint8_t page, DataBuffer buffer, bool defaults) {
  CommandDescriptor cdb(kModeSense10, 10);
  cdb.Byte(2, static_cast<uint8_t>(page | (defaults ? 0x80 : 0))).Be16(7, Length16(buffer.size()));
  return RunIn(u"ModeSense10", cdb, Timeout::kModeSense, buffer.first(Length16(buffer.size())), 0,
               2);
}

bool PhysicalDevice::ModeSelect10(ConstDataBuffer data) {
  CommandDescriptor cdb(kModeSelect10, 10);
  cdb.Byte(1, 0x10).Be16(7, Length16(data.size()));  // PF: pages as the standard has them
  return Run(u"ModeSelect10", cdb, Timeout::kDefault,
             DataTransfer::Out(data.first(Length16(data.size()))))
      .has_value();
}

bool PhysicalDevice::GetPerformance(uint8_t type, uint8_t dataType, DataBuffer buffer) {
  CommandDescriptor cdb(kGetPerformance, 12);
  const size_t descriptors = buffer.size() > 8 ? (buffer.size() - 8) / 16 : 0;
  cdb.Byte(1, dataType).Be16(8, Length16(descriptors)).Byte(10, type);
  return RunIn(u"GetPerformance", cdb, Timeout::kDefault, buffer, 0, 4);
}

bool PhysicalDevice::SetCDSpeed(uint32_t readSpeed, uint32_t writeSpeed) {
  CommandDescriptor cdb(kSetCdSpeed, 12);
  cdb.Be16(2, CdSpeedField(readSpeed)).Be16(4, CdSpeedField(writeSpeed));
  return RunNoData(u"SetCDSpeed", cdb, Timeout::kDefault);
}

// Write parameters page 05h and error recovery page 01h travel behind the 8-byte mode
// parameter header; the page length (page byte 1) counts the bytes after it. The buffer keeps
// the reply of the MODE SENSE between a Get and the Set that follows.
template <size_t N, size_t P>
bool PhysicalDevice::SensePage(uint8_t code, std::array<uint8_t, N>& buffer,
                               std::array<uint8_t, P>& page) {
  static_assert(N == P + 8);
  buffer.fill(0);
  if (!ModeSense10(code, buffer, false)) return false;
  std::copy(buffer.begin() + 8, buffer.end(), page.begin());
  return true;
}

template <size_t N, size_t P>
bool PhysicalDevice::SelectPage(std::array<uint8_t, N>& buffer, const std::array<uint8_t, P>& page,
                                std::u16string_view method, std::u16string_view detail) {
  static_assert(N == P + 8);
  std::copy(page.begin() + 2, page.end(), buffer.begin() + 10);
  // SPC-4 7.5.5: the mode data length is reserved in a MODE SELECT list.
  buffer[0] = buffer[1] = 0;
  const size_t length = std::min<size_t>(buffer[9] + 10u, N);
  if (ModeSelect10(std::span(buffer).first(length))) return true;
  LogFailure(method, detail);
  return false;
}

bool PhysicalDevice::GetWriteParams(WriteParametersPage& page) {
  return SensePage(0x05, writeParameters_, page);
}

bool PhysicalDevice::SetWriteParams(const WriteParametersPage& page) {
  return SelectPage(writeParameters_, page, u"SetWriteParams", u"error writing 05 page");
}

bool PhysicalDevice::GetErrorRecoveryParams(ErrorRecoveryPage& page) {
  return SensePage(0x01, errorRecovery_, page);
}

bool PhysicalDevice::SetErrorRecoveryParams(const ErrorRecoveryPage& page) {
  return SelectPage(errorRecovery_, page, u"SetErrorRecoveryParams", u"error writing 01 page");
}

bool PhysicalDevice::TimedOut(std::u16string_view method) {
  LogFailure(method, u"time is out");
  return false;
}

bool PhysicalDevice::WaitForReady(Milliseconds total, Milliseconds step) {
  using namespace std::chrono_literals;
  log_.Line(0, u"WaitForReady...");
  platform::Clock& clock = platform::GetClock();
  const platform::TimePoint deadline = clock.Now() + total;
  const auto expired = [&] { return clock.Now() > deadline; };
  // Every round that asks again first sleeps, so a wait always ends by the clock.
  step = std::max(step, Milliseconds(1));
  const auto notReady = [&] { return GetSenseCode().asc == Sense::kAscNotReady; };

  // Some models answer nothing else until TEST UNIT READY has seen them ready.
  if (quirks_.pollBeforeWaitingA || quirks_.pollBeforeWaitingB) {
    do {
      clock.SleepFor(1500ms);
      if (expired()) break;
      TestUnitReady(Timeout::kReadyCheck);
    } while (notReady());
  }

  // DVD-RAM answers READ DISC INFORMATION while still formatting.
  if (GetMediumType() != MediumType::kDVDRAM) {
    DiscStatusBlock block{};
    for (;;) {
      ReadDiscInformation(block);
      if (!notReady()) break;
      clock.SleepFor(step);
      if (expired()) return TimedOut(u"WaitForReady");
    }
  }

  if (TestUnitReady(Timeout::kReadyCheck)) return true;
  do {
    clock.SleepFor(step);
    if (expired()) return TimedOut(u"WaitForReady");
    TestUnitReady(Timeout::kReadyCheck);
  } while (notReady());

  for (;;) {
    SenseData reply{};
    // Without an answer there is nothing to say the drive is ready.
    if (!RequestSense(reply)) return false;
    // A reply of F0h (valid, current error) counts as not ready; so does one too short to
    // carry the additional sense code.
    const bool carriesCode = reply[7] + 8u >= 14u;
    const bool ready = reply[0] != 0xF0 && carriesCode && reply[12] == 0;
    if (ready) return true;
    clock.SleepFor(step);
    if (expired()) return TimedOut(u"WaitForReady");
  }
}

}  // namespace DrvLib
