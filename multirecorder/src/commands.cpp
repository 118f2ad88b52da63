#include "multirecorder/commands.h"

#include <algorithm>
#include <initializer_list>

namespace multirecorder {

namespace cdb {

namespace {

Cdb Make(uint8_t length, uint8_t opcode) {
  Cdb cdb;
  cdb.length = length;
  cdb.bytes[0] = opcode;
  return cdb;
}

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

Cdb StartStopUnit(bool immediate, bool load) {
  auto cdb = Make(6, kStartStopUnit);
  cdb.bytes[1] = immediate ? 1 : 0;
  cdb.bytes[4] = load ? 0x03 : 0x02;  // LoEj with Start: load; LoEj alone: eject
  return cdb;
}

Cdb AllowMediumRemoval() { return Make(6, kPreventAllowMediumRemoval); }

Cdb Write10(uint32_t lba, uint16_t blocks) {
  auto cdb = Make(10, kWrite10);
  Put32(cdb, 2, lba);
  Put16(cdb, 7, blocks);
  return cdb;
}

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
  stamp.dataLength = sizeof stamp - 2;
  auto out = stamp.digits.begin();
  const auto put = [&out](int value, int width) {
    value = value < 0 ? 0 : value;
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

std::optional<ModePageSpan> LocateModePage(std::span<const uint8_t> reply, uint8_t page) {
  // SPC 7.5.5: the mode parameter header (10), then the block descriptors.
  constexpr size_t kHeader = 8;
  if (reply.size() < kHeader) return std::nullopt;
  const size_t offset = kHeader + ((size_t{reply[6]} << 8) | reply[7]);
  if (offset + 2 > reply.size() || (reply[offset] & 0x3F) != page) return std::nullopt;
  const size_t length = std::min<size_t>(reply[offset + 1] + 2u, reply.size() - offset);
  return ModePageSpan{offset, length};
}

namespace {

// Mode page 05h, byte 2 and byte 3.
constexpr uint8_t kTestWriteBit = 0x10;
constexpr uint8_t kLinkSizeValid = 0x20;
constexpr uint8_t kBufferUnderrunFree = 0x40;
constexpr uint8_t kFixedPacket = 0x20;
constexpr uint8_t kMultisessionNext = 0xC0;  // 11b: the next session is allowed
constexpr uint8_t kWriteTypeIncremental = 0, kWriteTypeTrackAtOnce = 1, kWriteTypeSao = 2;
constexpr uint8_t kTrackModeData = 4, kTrackModeDataIncremental = 5;
constexpr uint8_t kDataBlockMode1 = 8;
constexpr uint16_t kAudioPause = 150;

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

ModePage05 BuildWriteParameters(bool testWrite, bool burnProof, bool driveHasBurnProof,
                                bool multisession, Medium medium, uint8_t drivePageLength) {
  ModePage05 page{};
  page.pageCode = kModePageWriteParameters;
  page.writeType = kBufferUnderrunFree | kWriteTypeSao;
  page.trackMode = kMultisessionNext | kTrackModeData;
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
  if (!testWrite) SetMultisession(page, multisession);
  if (IsOneOf(medium, {Medium::DvdR, Medium::DvdRwSequential, Medium::DvdRwRestrictedOverwrite})) {
    SetMultisession(page, true);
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

Medium MediumFromAtip(uint8_t byte6) {
  if (!(byte6 & 0x80)) return Medium::CdRom;
  return byte6 & 0x40 ? Medium::CdRw : Medium::CdR;
}

}  // namespace multirecorder
