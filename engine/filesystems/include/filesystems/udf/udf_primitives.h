#pragma once
// The small pieces every UDF structure is made of: tags with their CRC and checksum,
// timestamps, entity identifiers with the suffixes the engine writes, the OSTA character set
// and d-strings.
#include <cstdint>
#include <span>
#include <string_view>

#include "core/wide_string.h"
#include "filesystems/udf/ecma167.h"

namespace FileSys::UDFLib {

// UDF revisions as their hexadecimal digits.
enum Revision : uint16_t {
  kRevision102 = 0x0102,
  kRevision150 = 0x0150,
  kRevision200 = 0x0200,
  kRevision201 = 0x0201,
  kRevision250 = 0x0250,
  kRevision260 = 0x0260,
};

// The tag's descriptor version: 2 (NSR02) below UDF 2.00, 3 (NSR03) from it.
inline uint16_t DescriptorVersion(uint16_t revision) { return revision < kRevision200 ? 2 : 3; }
// The lowest revision a reader must know: 2.60 only adds to 2.50 what a reader may ignore.
inline uint16_t MinReadRevision(uint16_t revision) {
  return revision == kRevision260 ? uint16_t{kRevision250} : revision;
}

// A fresh tag: identifier, version, serial number 1, location.
Tag MakeTag(uint16_t identifier, uint16_t revision, uint32_t location);
// 3/7.2.6: the CRC over bytes 16 .. length-1 and its length.
void SetCRC(std::span<uint8_t> descriptor, size_t length);
// 3/7.2.3: the sum of the tag's bytes but the checksum itself.
void SetChecksum(std::span<uint8_t> descriptor);
// Both, in that order: the checksum covers the CRC.
void FinishTag(std::span<uint8_t> descriptor, size_t length);
// UDF 3.3.4.5: the header checksum of an implementation use attribute, the 16-bit sum of its
// first 48 bytes, at byte 48.
void SetEAHeaderChecksum(std::span<uint8_t> attribute);

// The local time of the moment, with the zone's offset at that moment (type 1).
Timestamp MakeUDFTimestamp(int64_t unixSeconds);
// Seconds since 1970 UTC: type 0 as UTC, type 1 less its offset, else as local time.
int64_t UDFTimestampToTime(const Timestamp& stamp);

// "*OSTA UDF Compliant" with the revision and the write-protect domain flags.
EntityId DomainIdentifier(uint16_t revision);
// A UDF identifier ("*UDF ...") with the revision as its suffix.
EntityId UDFIdentifier(std::string_view text, uint16_t revision);
// The implementation identifier: the text cut to 23 bytes, an all-zero suffix.
EntityId ImplementationIdentifier(std::string_view text);
// "*Quillmere  " for an empty caller text, else a star and the text (bytes: what is not
// ASCII becomes "_"), cut to an identifier's 23 bytes.
std::string ImplementationText(std::string_view callerText);
// CS0 "OSTA Compressed Unicode".
CharSpec OSTACharSpec();

// 1/7.2.12 with UDF 2.1.3: `text` in a field of `field.size()` bytes, compression id 16
// (UTF-16 big endian) or 8 (one byte per character, non-ASCII as "_"), the bytes used in the
// last byte.
void WriteDString(std::span<uint8_t> field, std::u16string_view text, bool sixteenBit);
// A file identifier in OSTA Compressed Unicode: its bytes (compression id first), none for an
// empty name.
size_t EncodeIdentifier(std::u16string_view name, bool sixteenBit, std::span<uint8_t> out);
// The bytes EncodeIdentifier gives, without the compression id.
inline size_t IdentifierBytes(std::u16string_view name, bool sixteenBit) {
  return sixteenBit ? 2 * name.size() : name.size();
}

}  // namespace FileSys::UDFLib
