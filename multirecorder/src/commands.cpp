/*
 * Builds the command blocks and parameter data for an optical drive, sends them and decodes the
 * replies. The functions in cdb only fill in bytes. The DeviceCommands methods pair such a block
 * with a data buffer and a direction, and Run passes the result to ScsiDevice::ExecSCSICommand.
 * Replies land either in records held by the DeviceCommands object or in the device's one transfer
 * buffer, which the next command may overwrite, so a reply there has to be used first. Some calls
 * lean on earlier ones: SetWriteParameters reads the capabilities page that ReadCapabilities left
 * in the same object.
 */
#include "multirecorder/commands.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace multirecorder {

namespace cdb {

namespace {

// The builders below set just the fields that differ from zero, so they count on a new Cdb having
// all its other bytes zero. The length is that of the command group: 6, 10 or 12 bytes.
Cdb Make(uint8_t length, uint8_t opcode) {
  Cdb cdb;
  cdb.length = length;
  cdb.bytes[0] = opcode;
  return cdb;
}

// SCSI fields are big-endian: 32 blocks at offset 7 become 00h in byte 7 and 20h in byte 8.
void Put16(Cdb& cdb, size_t at, uint16_t value) {
  StoreBigEndian(std::span(cdb.bytes).subspan(at, 2), value);
}

void Put32(Cdb& cdb, size_t at, uint32_t value) {
  StoreBigEndian(std::span(cdb.bytes).subspan(at, 4), value);
}

}  // namespace

Cdb TestUnitReady() { return Make(6, kTestUnitReady); }

Cdb RezeroUnit() { return Make(6, kRezeroUnit); }

Cdb FormatUnit(uint8_t byte1) {
  auto cdb = Make(6, kFormatUnit);
  cdb.bytes[1] = byte1;
  return cdb;
}

Cdb Inquiry() {
  auto cdb = Make(6, kInquiry);
  cdb.bytes[4] = kInquiryLength;
  return cdb;
}

// With the immediate bit set, the drive answers before the tray has finished moving, so a good
// status then means that the command was accepted.
Cdb StartStopUnit(bool immediate, bool load) {
  auto cdb = Make(6, kStartStopUnit);
  cdb.bytes[1] = immediate ? 1 : 0;
  cdb.bytes[4] = load ? 0x03 : 0x02;  // LoEj with Start: load; LoEj alone: eject
  return cdb;
}

// The prevent bits stay zero, and that is what makes this command an "allow".
Cdb AllowMediumRemoval() { return Make(6, kPreventAllowMediumRemoval); }

// The block count has to agree with the data sent along: a full 64 KiB packet is 32 blocks of 2048
// bytes.
Cdb Write10(uint32_t lba, uint16_t blocks) {
  auto cdb = Make(10, kWrite10);
  Put32(cdb, 2, lba);
  Put16(cdb, 7, blocks);
  return cdb;
}

// Address and block count stay zero, which asks for the whole cache and not for a range.
Cdb SynchronizeCache(bool immediate) {
  auto cdb = Make(10, kSynchronizeCache);
  cdb.bytes[1] = immediate ? 0x02 : 0;
  return cdb;
}

Cdb ReadAtip() {
  auto cdb = Make(10, kReadTocPmaAtip);
  cdb.bytes[1] = 0x02;  // MSF
  cdb.bytes[2] = 0x04;  // format: ATIP
  Put16(cdb, 7, kAtipLength);
  return cdb;
}

Cdb GetConfiguration(uint16_t startingFeature, uint16_t length) {
  auto cdb = Make(10, kGetConfiguration);
  cdb.bytes[1] = 0x02;  // RT 10b: the starting feature only
  Put16(cdb, 2, startingFeature);
  Put16(cdb, 7, length);
  return cdb;
}

Cdb ReadDiscInformation(uint16_t length) {
  auto cdb = Make(10, kReadDiscInformation);
  Put16(cdb, 7, length);
  return cdb;
}

Cdb ReadTrackInformation(uint8_t track) {
  auto cdb = Make(10, kReadTrackInformation);
  cdb.bytes[1] = 0x01;  // address is a track number
  cdb.bytes[5] = track;
  Put16(cdb, 7, kTrackInformationLength);
  return cdb;
}

// The size sits in bytes 5 to 8, not at offset 2 where the 32-bit address of WRITE (10) goes.
Cdb ReserveTrack(uint32_t blocks) {
  auto cdb = Make(10, kReserveTrack);
  Put32(cdb, 5, blocks);
  return cdb;
}

Cdb ModeSelect10(uint16_t length) {
  auto cdb = Make(10, kModeSelect10);
  cdb.bytes[1] = 0x10;  // PF
  Put16(cdb, 7, length);
  return cdb;
}

Cdb ModeSense10(uint8_t page, bool defaults, uint16_t length) {
  auto cdb = Make(10, kModeSense10);
  // The two top bits choose the kind of values and the low six the page: page 2Ah gives 2Ah for
  // the current values and AAh for the defaults.
  cdb.bytes[2] = static_cast<uint8_t>(page | (defaults ? 0x80 : 0));  // PC 10b: defaults
  Put16(cdb, 7, length);
  return cdb;
}

Cdb CloseTrackSession(bool immediate, uint8_t function, uint16_t track) {
  auto cdb = Make(10, kCloseTrackSession);
  cdb.bytes[1] = immediate ? 1 : 0;
  cdb.bytes[2] = function;
  Put16(cdb, 4, track);
  return cdb;
}

Cdb ReadBufferCapacity() {
  auto cdb = Make(10, kReadBufferCapacity);
  cdb.bytes[8] = kBufferCapacityLength;
  return cdb;
}

// The immediate bit is set for both kinds, so a good status only says that blanking has begun; the
// caller has to poll the drive for its end. Byte 1 is 11h for a quick blank and 10h for a full
// one.
Cdb Blank(bool quick) {
  auto cdb = Make(12, kBlank);
  cdb.bytes[1] = static_cast<uint8_t>(0x10 | (quick ? 1 : 0));  // Immed; type 1 minimal
  return cdb;
}

Cdb SetStreaming(uint16_t length) {
  auto cdb = Make(12, kSetStreaming);
  Put16(cdb, 9, length);
  return cdb;
}

Cdb SetCdSpeed(uint16_t readSpeed, uint16_t writeSpeed) {
  auto cdb = Make(12, kSetCdSpeed);
  cdb.bytes[1] = 0x01;  // rotational control: CAV
  // Zero means "no limit given" and is replaced in each direction by itself, so one speed can be
  // set while the other stays at the maximum.
  Put16(cdb, 2, readSpeed ? readSpeed : kMaximumSpeed);
  Put16(cdb, 4, writeSpeed ? writeSpeed : kMaximumSpeed);
  return cdb;
}

Cdb SendDvdStructure(uint8_t format, uint16_t length) {
  auto cdb = Make(12, kSendDvdStructure);
  cdb.bytes[7] = format;
  Put16(cdb, 8, length);
  return cdb;
}

}  // namespace cdb

TimestampStructure MakeTimestamp(const UtcTime& time) {
  TimestampStructure stamp{};
  // The length field does not count its own two bytes.
  stamp.dataLength = sizeof stamp - 2;
  auto out = stamp.digits.begin();
  const auto put = [&out](int value, int width) {
    value = value < 0 ? 0 : value;
    // Digits are filled from the right, with leading zeros: month 7 at width 2 gives "07". A value
    // too wide for its field loses its upper digits and cannot run into the next field. Negative
    // values are written as zeros.
    for (int i = width - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    out += width;
  };
  put(time.year, 4);
  for (const int part : {time.month, time.day, time.hour, time.minute, time.second}) put(part, 2);
  return stamp;
}

PerformanceDescriptor MakePerformanceDescriptor(uint32_t endLba, uint32_t readSize,
                                                uint32_t writeSize) {
  PerformanceDescriptor descriptor{};
  descriptor.endLba = endLba;
  descriptor.readSize = readSize;
  descriptor.readTime = 1000;  // ms: the sizes are per second
  descriptor.writeSize = writeSize;
  descriptor.writeTime = 1000;
  return descriptor;
}

// Finds a page in a MODE SENSE (10) reply and gives its offset and the bytes of it that are really
// there. Empty when the reply is too short for the header or the page's first two bytes, or when
// another page comes first. Callers can therefore rely on a length of at least 2.
std::optional<ModePageSpan> LocateModePage(std::span<const uint8_t> reply, uint8_t page) {
  // SPC 7.5.5: the mode parameter header (10), then the block descriptors.
  constexpr size_t kHeader = 8;
  if (reply.size() < kHeader) return std::nullopt;
  // Bytes 6 and 7 hold the length of the block descriptors, which some drives send and others
  // leave out: length 0 puts the page at offset 8, length 8 puts it at 16.
  const size_t offset = kHeader + ((size_t{reply[6]} << 8) | reply[7]);
  // The mask drops the two flag bits above the page code; without it, a page that the drive marks
  // as savable would not be recognised.
  if (offset + 2 > reply.size() || (reply[offset] & 0x3F) != page) return std::nullopt;
  // The page's length byte leaves out the two bytes before the data, hence the 2. A page that
  // declares 50 bytes takes 52, but only 40 are reported if the reply ends there.
  const size_t length = std::min<size_t>(reply[offset + 1] + 2u, reply.size() - offset);
  return ModePageSpan{offset, length};
}

namespace {

// Mode page 05h, byte 2 and byte 3.
constexpr uint8_t kTestWriteBit = 0x10;
constexpr uint8_t kLinkSizeValid = 0x20;
constexpr uint8_t kBufferUnderrunFree = 0x40;
// Has the same value as kLinkSizeValid but belongs to trackMode, while that one belongs to
// writeType.
constexpr uint8_t kFixedPacket = 0x20;
constexpr uint8_t kMultisessionNext = 0xC0;  // 11b: the next session is allowed
constexpr uint8_t kWriteTypeIncremental = 0, kWriteTypeTrackAtOnce = 1, kWriteTypeSao = 2;
constexpr uint8_t kTrackModeData = 4, kTrackModeDataIncremental = 5;
constexpr uint8_t kDataBlockMode1 = 8;
constexpr uint16_t kAudioPause = 150;

// This setter and the two after it replace their own bits and keep the rest of the byte, so a
// later medium rule can override an earlier choice without losing flags already set.
void SetWriteType(ModePage05& page, uint8_t type) {
  page.writeType = static_cast<uint8_t>((page.writeType & 0xF0) | type);
}
void SetTrackMode(ModePage05& page, uint8_t mode) {
  page.trackMode = static_cast<uint8_t>((page.trackMode & 0xF0) | mode);
}
void SetMultisession(ModePage05& page, bool next) {
  page.trackMode = static_cast<uint8_t>((page.trackMode & 0x3F) | (next ? kMultisessionNext : 0));
}
void SetFixedPacket(ModePage05& page, bool on) {
  page.trackMode =
      static_cast<uint8_t>(on ? page.trackMode | kFixedPacket : page.trackMode & ~kFixedPacket);
}
void SetLink(ModePage05& page, uint8_t size) {
  page.writeType |= kLinkSizeValid;
  page.linkSize = size;
}
bool IsOneOf(Medium medium, std::initializer_list<Medium> media) {
  return std::find(media.begin(), media.end(), medium) != media.end();
}

}  // namespace

// Starts from track-at-once data and lets the medium rules below override it in turn, so their
// order matters. For a DVD-R without test write, writeType ends as 60h (incremental, link size
// valid, underrun free) and trackMode as E5h (next session allowed, fixed packets, incremental
// data).
ModePage05 BuildWriteParameters(bool testWrite, bool burnProof, bool driveHasBurnProof,
                                bool multisession, Medium medium, uint8_t drivePageLength) {
  ModePage05 page{};
  page.pageCode = kModePageWriteParameters;
  page.writeType = kBufferUnderrunFree | kWriteTypeSao;
  page.trackMode = kMultisessionNext | kTrackModeData;
  // The page may be longer neither than the drive's own nor than this record, because
  // SetWriteParameters copies pageLength + 2 bytes out of it.
  page.pageLength = std::min<uint8_t>(drivePageLength, sizeof(ModePage05) - 2);

  SetWriteType(page, kWriteTypeTrackAtOnce);
  SetTrackMode(page, kTrackModeData);
  page.sessionFormat = 0;
  if (IsOneOf(medium, {Medium::DdCdR, Medium::DdCdRw})) {
    SetWriteType(page, kWriteTypeSao);
    SetTrackMode(page, kTrackModeDataIncremental);
  }
  if (IsOneOf(medium, {Medium::DvdR, Medium::DvdRw, Medium::DvdRwRestrictedOverwrite,
                       Medium::DvdRwSequential})) {
    SetWriteType(page, kWriteTypeIncremental);
    SetTrackMode(page, kTrackModeDataIncremental);
  }
  // In a test write the bits keep the "next session allowed" value from the start, whatever the
  // caller asked; the dual layer branch below is the one that still applies the caller's choice.
  if (!testWrite) SetMultisession(page, multisession);
  if (IsOneOf(medium, {Medium::DvdR, Medium::DvdRwSequential, Medium::DvdRwRestrictedOverwrite})) {
    SetMultisession(page, true);
    // The DVD-RW kinds share the packet and link sizes of DVD-R, but not its fixed packet bit.
    SetFixedPacket(page, medium == Medium::DvdR);
    page.packetSize = 16;
    SetLink(page, 16);
  }
  page.dataBlockType = kDataBlockMode1;
  if (IsOneOf(medium, {Medium::DvdPlusR, Medium::DvdPlusRw})) {
    SetWriteType(page, kWriteTypeSao);
    SetTrackMode(page, kTrackModeData);
    page.res6 = 0;
    SetLink(page, 16);
    // Only a DVD+R that stays open for more sessions is written in fixed packets of 16 blocks. One
    // written in a single session gets packet size and link size 0, though its link size is still
    // marked valid.
    const bool packets = medium == Medium::DvdPlusR && multisession;
    SetFixedPacket(page, packets);
    page.packetSize = packets ? 16 : 0;
    if (medium == Medium::DvdPlusR && !multisession) page.linkSize = 0;
  } else if (medium == Medium::DvdPlusRDualLayer) {
    SetWriteType(page, kWriteTypeSao);
    SetTrackMode(page, kTrackModeData);
    page.res6 = 0;
    SetLink(page, 0);
    SetFixedPacket(page, false);
    page.packetSize = 0;
    SetMultisession(page, multisession);
  } else if (burnProof && driveHasBurnProof) {
    page.writeType |= kBufferUnderrunFree;
  }
  page.audioPauseLength = kAudioPause;
  if (testWrite) page.writeType |= kTestWriteBit;
  return page;
}

// Bit 7 tells whether the disc is recordable at all and bit 6 whether it is rewritable: C0h is a
// CD-RW, 80h a CD-R, and 00h or 40h a CD-ROM.
Medium MediumFromAtip(uint8_t byte6) {
  if (!(byte6 & 0x80)) return Medium::CdRom;
  return byte6 & 0x40 ? Medium::CdRw : Medium::CdR;
}

namespace {

// The bytes of a reply record, as the command's data.
template <typename Record>
std::span<uint8_t> BytesOf(Record& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

// Transfer lengths are 16 bits wide. Without the limit, a buffer of 65536 bytes would wrap to 0
// and ask for nothing; it becomes 65535. Callers cut their span to the same number, so command and
// data agree.
uint16_t Length(std::span<const uint8_t> data) {
  return static_cast<uint16_t>(std::min<size_t>(data.size(), 0xFFFF));
}

// The part of a MODE SENSE (10) reply that the drive filled: its mode data length (bytes 0-1)
// and the two bytes before it, within what was asked.
std::span<const uint8_t> ModeReplyOf(std::span<const uint8_t> buffer) {
  if (buffer.size() < 2) return {};
  // The length field does not count itself: 003Ah, or 58, means 60 valid bytes. Cutting the reply
  // here keeps bytes that an earlier command left in the shared buffer from being read as a page.
  return buffer.first(std::min<size_t>(buffer.size(), ((size_t{buffer[0]} << 8) | buffer[1]) + 2));
}

// Copies the page `page` of a MODE SENSE (10) reply into `record`, as far as both hold it.
// False, with the record untouched, when the reply does not hold the page.
template <typename Record>
bool CopyModePage(std::span<const uint8_t> buffer, uint8_t page, Record& record) {
  const auto reply = ModeReplyOf(buffer);
  const auto found = LocateModePage(reply, page);
  if (!found) return false;
  // Cleared first, so that fields beyond a short page read as zero and not as the values of an
  // earlier reply.
  record = {};
  std::memcpy(&record, reply.data() + found->offset, std::min(found->length, sizeof record));
  return true;
}

}  // namespace

CommandResult DeviceCommands::Run(const Cdb& cdb, platform::scsi::Direction direction,
                                  std::span<uint8_t> data) {
  platform::scsi::Command command;
  command.cdb = cdb.bytes;
  command.cdbLength = cdb.length;
  // An empty span overrides the direction, so a command never announces a transfer that has no
  // buffer.
  command.direction = data.empty() ? platform::scsi::Direction::None : direction;
  command.data = data;
  command.timeout = kCommandTimeout;
  return device_.ExecSCSICommand(command);
}

namespace {
// Data that goes to the drive is only read from.
std::span<uint8_t> Outgoing(std::span<const uint8_t> data) {
  // The cast serves Run, which takes one writable span for both directions; callers pair this span
  // with kOut.
  return {const_cast<uint8_t*>(data.data()), data.size()};
}
constexpr auto kIn = platform::scsi::Direction::In;
constexpr auto kOut = platform::scsi::Direction::Out;
constexpr auto kNone = platform::scsi::Direction::None;
}  // namespace

CommandResult DeviceCommands::TestUnitReady() { return Run(cdb::TestUnitReady(), kNone, {}); }

CommandResult DeviceCommands::RezeroUnit() { return Run(cdb::RezeroUnit(), kNone, {}); }

CommandResult DeviceCommands::FormatUnit(uint8_t byte1, std::span<const uint8_t> list) {
  return Run(cdb::FormatUnit(byte1), kOut, Outgoing(list));
}

CommandResult DeviceCommands::Inquiry(std::span<uint8_t> buffer) {
  return Run(cdb::Inquiry(), kIn, buffer.first(std::min<size_t>(buffer.size(), kInquiryLength)));
}

CommandResult DeviceCommands::StartStopUnit(bool immediate, bool load) {
  return Run(cdb::StartStopUnit(immediate, load), kNone, {});
}

CommandResult DeviceCommands::AllowMediumRemoval() {
  return Run(cdb::AllowMediumRemoval(), kNone, {});
}

CommandResult DeviceCommands::Write10(uint32_t lba, uint16_t blocks,
                                      std::span<const uint8_t> data) {
  return Run(cdb::Write10(lba, blocks), kOut, Outgoing(data));
}

CommandResult DeviceCommands::SynchronizeCache(bool immediate) {
  return Run(cdb::SynchronizeCache(immediate), kNone, {});
}

CommandResult DeviceCommands::ReadAtip() {
  // The reply stays in the transfer buffer, where GetMedium picks out byte 6 before it sends
  // anything else.
  return Run(cdb::ReadAtip(), kIn, device_.TransferBuffer().first(kAtipLength));
}

CommandResult DeviceCommands::GetConfiguration(std::span<uint8_t> buffer,
                                               uint16_t startingFeature) {
  const uint16_t length = Length(buffer);
  return Run(cdb::GetConfiguration(startingFeature, length), kIn, buffer.first(length));
}

CommandResult DeviceCommands::ReadDiscStatus(uint16_t length) {
  // Only this exact length fills discInformation. Any other length goes to the transfer buffer,
  // cut to its size, and leaves the record as it was.
  if (length == kDiscInformationLength) {
    return Run(cdb::ReadDiscInformation(length), kIn, BytesOf(discInformation));
  }
  const auto buffer = device_.TransferBuffer();
  length = static_cast<uint16_t>(std::min<size_t>(length, buffer.size()));
  return Run(cdb::ReadDiscInformation(length), kIn, buffer.first(length));
}

CommandResult DeviceCommands::ReadTrackInfo(uint8_t track) {
  return Run(cdb::ReadTrackInformation(track), kIn, BytesOf(trackInformation));
}

CommandResult DeviceCommands::ReserveTrack(uint32_t blocks) {
  return Run(cdb::ReserveTrack(blocks), kNone, {});
}

CommandResult DeviceCommands::ModeSelect10(std::span<const uint8_t> parameters) {
  const uint16_t length = Length(parameters);
  return Run(cdb::ModeSelect10(length), kOut, Outgoing(parameters.first(length)));
}

CommandResult DeviceCommands::ModeSense10(std::span<uint8_t> buffer, uint8_t page, bool defaults) {
  const uint16_t length = Length(buffer);
  return Run(cdb::ModeSense10(page, defaults, length), kIn, buffer.first(length));
}

CommandResult DeviceCommands::CloseTrackSession(bool immediate, uint8_t function, uint16_t track) {
  return Run(cdb::CloseTrackSession(immediate, function, track), kNone, {});
}

CommandResult DeviceCommands::CloseTrackOrSession(bool track, bool immediate) {
  // Track number 0 goes along in both cases; a caller that has to name a track uses
  // CloseTrackSession itself.
  return CloseTrackSession(immediate, track ? kCloseTrack : kCloseSession, 0);
}

CommandResult DeviceCommands::ReadBufferCapacity() {
  const auto reply = device_.TransferBuffer().first(kBufferCapacityLength);
  const auto result = Run(cdb::ReadBufferCapacity(), kIn, reply);
  // After a failure both numbers keep the values of the last good reply.
  if (result.Done()) {
    const auto field = [&reply](size_t at) {
      Be32 value;
      std::copy_n(reply.begin() + at, 4, value.bytes.begin());
      return value.value();
    };
    device_.deviceBufferSize = field(4);
    device_.deviceBufferPosition = field(8);
  }
  return result;
}

CommandResult DeviceCommands::Blank(bool quick) { return Run(cdb::Blank(quick), kNone, {}); }

CommandResult DeviceCommands::SetStreaming(uint32_t endLba, uint32_t readSize, uint32_t writeSize) {
  const auto descriptor = MakePerformanceDescriptor(endLba, readSize, writeSize);
  const auto buffer = device_.TransferBuffer().first(sizeof descriptor);
  std::memcpy(buffer.data(), &descriptor, sizeof descriptor);
  return Run(cdb::SetStreaming(sizeof descriptor), kOut, buffer);
}

CommandResult DeviceCommands::SetCDSpeed(uint8_t readSpeed, uint8_t writeSpeed) {
  return Run(cdb::SetCdSpeed(readSpeed, writeSpeed), kNone, {});
}

CommandResult DeviceCommands::SendDVDStructure(uint8_t format, std::span<const uint8_t> data) {
  const uint16_t length = Length(data);
  return Run(cdb::SendDvdStructure(format, length), kOut, Outgoing(data.first(length)));
}

// Asks in order of precision and goes on only when a command fails. A drive that reports a profile
// is believed, so one that MediumFromProfile does not know gives Unknown without trying the ATIP.
// The later steps serve drives without GET CONFIGURATION and can tell CD kinds only.
Medium DeviceCommands::GetMedium() {
  if (GetConfiguration(BytesOf(configHeader), 0).Done()) {
    return MediumFromProfile(static_cast<uint16_t>(configHeader.currentProfile.value()));
  }
  if (ReadAtip().Done()) return MediumFromAtip(device_.TransferBuffer()[6]);
  if (ReadDiscStatus(kDiscInformationLength).Done()) {
    return discInformation.Erasable() ? Medium::CdRw : Medium::CdR;
  }
  // A disc that is ready but has neither ATIP nor disc information is taken for a pressed CD.
  return TestUnitReady().Done() ? Medium::CdRom : Medium::Unknown;
}

// Reads the page twice: the default values give this object's maximum speeds, the current ones the
// speeds kept in the device record. If the first read fails, the page stays zero and the device
// record keeps its earlier speeds, which CurrentReadSpeed and CurrentWriteSpeed then return.
void DeviceCommands::ReadCapabilities() {
  constexpr size_t kCapabilitiesReply = 128;
  modePage2A = {};
  const auto buffer = device_.TransferBuffer().first(kCapabilitiesReply);
  if (!ModeSense10(buffer, kModePageCapabilities, true).Done()) return;
  CopyModePage(buffer, kModePageCapabilities, modePage2A);
  deviceMaxReadSpeed = static_cast<uint16_t>(modePage2A.maxReadSpeed.value());
  deviceMaxWriteSpeed = static_cast<uint16_t>(modePage2A.maxWriteSpeed.value());
  // If this read fails, or its reply lacks the page, modePage2A still holds the defaults and the
  // device's speeds are taken from those.
  if (ModeSense10(buffer, kModePageCapabilities, false).Done()) {
    CopyModePage(buffer, kModePageCapabilities, modePage2A);
  }
  device_.maxReadSpeed = static_cast<uint16_t>(modePage2A.maxReadSpeed.value());
  device_.curReadSpeed = static_cast<uint16_t>(modePage2A.curReadSpeed.value());
  device_.maxWriteSpeed = static_cast<uint16_t>(modePage2A.maxWriteSpeed.value());
  device_.curWriteSpeed = static_cast<uint16_t>(modePage2A.curWriteSpeed.value());
}

uint16_t DeviceCommands::CurrentReadSpeed() {
  ReadCapabilities();
  return device_.curReadSpeed;
}

uint16_t DeviceCommands::CurrentWriteSpeed() {
  ReadCapabilities();
  return device_.curWriteSpeed;
}

// Reads the drive's current page, writes the new one over it in the same buffer and sends it back,
// so the header and any block descriptors return in the layout the drive itself uses. A failed
// read is returned as it is, and nothing is selected.
CommandResult DeviceCommands::SetWriteParameters(bool testWrite, bool burnProof, bool multisession,
                                                 Medium medium) {
  constexpr size_t kWriteParametersReply = 512;
  constexpr uint8_t kBufferUnderrunFreeSupported = 0x80;
  const auto buffer = device_.TransferBuffer().first(kWriteParametersReply);
  auto result = ModeSense10(buffer, kModePageWriteParameters, false);
  if (!result.Done()) return result;
  const auto found = LocateModePage(ModeReplyOf(buffer), kModePageWriteParameters);
  // The drive answered, but not with the page: nothing is selected.
  if (!found) return {CommandResult::Outcome::Failed, 0, {}};
  // The drive's page length, as far as the reply holds the page.
  const auto drivePageLength =
      static_cast<uint8_t>(std::min<size_t>(buffer[found->offset + 1], found->length - 2));
  // The underrun flag comes from the capabilities page, so ReadCapabilities must have run on this
  // object before.
  const auto page = BuildWriteParameters(testWrite, burnProof,
                                         modePage2A.otherInfo & kBufferUnderrunFreeSupported,
                                         multisession, medium, drivePageLength);
  const size_t pageBytes = size_t{page.pageLength} + 2;
  // If the drive declares 50 bytes but the reply holds 40 bytes of the page, the length is at most
  // 38 and at most 40 bytes are copied, so the copy stays within the reply.
  std::memcpy(buffer.data() + found->offset, &page, pageBytes);
  // The mode data length is reserved in MODE SELECT.
  buffer[0] = buffer[1] = 0;
  return ModeSelect10(buffer.first(found->offset + pageBytes));
}

uint8_t DeviceCommands::LastTrackNumber() {
  // 0 stands for "could not be read".
  if (!ReadDiscStatus(kDiscInformationLength).Done()) return 0;
  return discInformation.lastTrackOfLastSession;
}

uint8_t DeviceCommands::SessionCount() {
  if (!ReadDiscStatus(kDiscInformationLength).Done()) {
    // A DVD-RAM that gives no disc information still counts as one session; for other media the
    // failure reads as an empty disc.
    return GetMedium() == Medium::DvdRam ? 1 : 0;
  }
  // An empty last session is the one still to be written.
  if (discInformation.LastSessionState() == 0 && discInformation.sessions > 0) {
    // The record itself is changed, so later readers of discInformation see the lowered count
    // until the next read. A blank disc, with one empty session, goes from 1 to 0; a disc with one
    // closed session and an open empty one goes from 2 to 1.
    --discInformation.sessions;
  }
  return discInformation.sessions;
}

CommandResult DeviceCommands::SendTimestamp(const UtcTime& time) {
  auto stamp = MakeTimestamp(time);
  return SendDVDStructure(kDvdStructureTimestamp, BytesOf(stamp));
}

}  // namespace multirecorder
