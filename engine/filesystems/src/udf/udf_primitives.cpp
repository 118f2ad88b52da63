/*
 * Builds and reads the small pieces that UDF descriptors share: tags, checksums, timestamps,
 * entity identifiers and OSTA text. MakeTag leaves the CRC and checksum at zero; FinishTag fills
 * them in once the body is written, since both are taken over the final bytes. The functions keep
 * no state between calls and write into spans the caller owns, so the caller answers for the size
 * of these.
 */
#include "filesystems/udf/udf_primitives.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/crc16.h"
#include "core/disc_names.h"
#include "core/time_convert.h"

namespace FileSys::UDFLib {
namespace {

constexpr int kMaxZoneMinutes = 1440;
constexpr int16_t kZoneUnspecified = -2047;
// UDF 2.1.5.3: domain flags, hard and soft write-protect.
constexpr uint8_t kDomainWriteProtect = 3;

void CopyText(std::span<uint8_t> to, std::string_view text) {
  std::fill(to.begin(), to.end(), uint8_t{0});
  std::copy_n(text.begin(), std::min(text.size(), to.size()), to.begin());
}

void PutRevision(uint8_t (&suffix)[8], uint16_t revision) {
  suffix[0] = static_cast<uint8_t>(revision);
  suffix[1] = static_cast<uint8_t>(revision >> 8);
}

}  // namespace

Tag MakeTag(uint16_t identifier, uint16_t revision, uint32_t location) {
  Tag tag{};
  tag.identifier = identifier;
  tag.version = DescriptorVersion(revision);
  tag.serial = 1;
  tag.location = location;
  return tag;
}

// `length` counts the tag too and must be at least its size. A 512-byte descriptor with its
// 16-byte tag has 496 bytes covered.
void SetCRC(std::span<uint8_t> descriptor, size_t length) {
  auto* tag = reinterpret_cast<Tag*>(descriptor.data());
  const size_t covered = length - sizeof(Tag);
  tag->crc = UpdateCRC16(0, descriptor.subspan(sizeof(Tag), covered));
  tag->crcLength = static_cast<uint16_t>(covered);
}

void SetChecksum(std::span<uint8_t> descriptor) {
  descriptor[4] = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < sizeof(Tag); ++i) sum = static_cast<uint8_t>(sum + descriptor[i]);
  descriptor[4] = sum;
}

// The CRC goes first because its two fields lie inside the tag that the checksum sums.
void FinishTag(std::span<uint8_t> descriptor, size_t length) {
  SetCRC(descriptor, length);
  SetChecksum(descriptor);
}

void SetEAHeaderChecksum(std::span<uint8_t> attribute) {
  uint16_t sum = 0;
  for (size_t i = 0; i < 48; ++i) sum = static_cast<uint16_t>(sum + attribute[i]);
  attribute[48] = static_cast<uint8_t>(sum);
  attribute[49] = static_cast<uint8_t>(sum >> 8);
}

Timestamp MakeUDFTimestamp(int64_t unixSeconds) {
  Timestamp stamp{};
  const auto moment = static_cast<time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return stamp;
  // Local time read as if it were UTC, less the real UTC, is the zone: one hour ahead gives 3600 /
  // 60 = 60.
  const int64_t zone = std::clamp<int64_t>((MakeUTCTime(local) - unixSeconds) / 60,
                                           -kMaxZoneMinutes, kMaxZoneMinutes);
  // Type 1 (local time) takes the top four bits and the zone the lower twelve: -60 becomes 0xFC4
  // and the field 0x1FC4.
  stamp.typeAndZone = static_cast<uint16_t>((1u << 12) | (static_cast<uint16_t>(zone) & 0x0FFF));
  stamp.year = static_cast<uint16_t>(local.tm_year + 1900);
  stamp.month = static_cast<uint8_t>(local.tm_mon + 1);
  stamp.day = static_cast<uint8_t>(local.tm_mday);
  stamp.hour = static_cast<uint8_t>(local.tm_hour);
  stamp.minute = static_cast<uint8_t>(local.tm_min);
  stamp.second = static_cast<uint8_t>(local.tm_sec);
  return stamp;
}

int64_t UDFTimestampToTime(const Timestamp& stamp) {
  std::tm fields{};
  fields.tm_year = stamp.year - 1900;
  fields.tm_mon = stamp.month - 1;
  fields.tm_mday = stamp.day;
  fields.tm_hour = stamp.hour;
  fields.tm_min = stamp.minute;
  fields.tm_sec = stamp.second;
  const unsigned type = stamp.typeAndZone >> 12;
  // The zone is a 12-bit two's complement number.
  auto zone = static_cast<int16_t>(stamp.typeAndZone & 0x0FFF);
  if (zone & 0x0800) zone = static_cast<int16_t>(zone - 0x1000);
  if (type == 0) return MakeUTCTime(fields);
  // The zone is how far local time is ahead of UTC, so it is taken off again: 12:00 at zone 60 is
  // 11:00 UTC.
  if (type == 1 && zone != kZoneUnspecified) return MakeUTCTime(fields) - int64_t{zone} * 60;
  // Times with no usable zone are taken in this machine's zone, and -1 lets mktime work out
  // daylight saving itself.
  fields.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&fields));
}

EntityId DomainIdentifier(uint16_t revision) {
  EntityId id = UDFIdentifier("*OSTA UDF Compliant", revision);
  id.suffix[2] = kDomainWriteProtect;
  return id;
}

EntityId UDFIdentifier(std::string_view text, uint16_t revision) {
  EntityId id{};
  CopyText(id.identifier, text);
  PutRevision(id.suffix, revision);
  return id;
}

EntityId ImplementationIdentifier(std::string_view text) {
  EntityId id{};
  CopyText(id.identifier, text);
  return id;
}

std::string ImplementationText(std::string_view callerText) {
  if (callerText.empty()) return "*Quillmere  ";
  std::string text = "*";
  for (const char c : callerText) text += static_cast<unsigned char>(c) < 0x80 ? c : '_';
  return text.substr(0, sizeof(EntityId::identifier));
}

CharSpec OSTACharSpec() {
  CharSpec spec{};
  CopyText(spec.information, "OSTA Compressed Unicode");
  return spec;
}

// The caller sizes `out`: one byte for the compression ID plus one or two per character. An empty
// name takes no bytes at all, not even the ID.
size_t EncodeIdentifier(std::u16string_view name, bool sixteenBit, std::span<uint8_t> out) {
  if (name.empty()) return 0;
  size_t at = 0;
  out[at++] = sixteenBit ? 16 : 8;
  for (const char16_t c : name) {
    if (sixteenBit) {
      out[at++] = static_cast<uint8_t>(c >> 8);
      out[at++] = static_cast<uint8_t>(c);
    } else {
      out[at++] = c < 0x80 ? static_cast<uint8_t>(c) : uint8_t{'_'};
    }
  }
  return at;
}

void WriteDString(std::span<uint8_t> field, std::u16string_view text, bool sixteenBit) {
  std::fill(field.begin(), field.end(), uint8_t{0});
  // The first byte holds the compression ID and the last the used length, so a 32-byte field has
  // room for 30 bytes: 15 characters at sixteen bits.
  const size_t room = field.size() - 2;
  size_t bytes = 0;
  field[0] = sixteenBit ? 16 : 8;
  if (sixteenBit) {
    for (size_t i = 0; i < text.size() && bytes + 2 <= room; ++i, bytes += 2) {
      field[1 + bytes] = static_cast<uint8_t>(text[i] >> 8);
      field[2 + bytes] = static_cast<uint8_t>(text[i]);
    }
  } else {
    for (size_t i = 0; i < text.size() && bytes < room; ++i, ++bytes) {
      field[1 + bytes] = text[i] < 0x80 ? static_cast<uint8_t>(text[i]) : uint8_t{'_'};
    }
  }
  // The used length counts the compression ID: three 8-bit characters give 4.
  field[field.size() - 1] = static_cast<uint8_t>(bytes + 1);
}

}  // namespace FileSys::UDFLib
