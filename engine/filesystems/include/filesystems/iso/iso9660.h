#pragma once
// The structures of ISO 9660 (ECMA-119), Joliet and El Torito as they lie on a disc. Numbers
// that ECMA-119 records in both byte orders (7.2.3, 7.3.3) are Both16 and Both32.
#include <array>
#include <cstdint>

#include "core/byte_order.h"

namespace FileSys::ISOLib {

// ECMA-119 7.2.3: little-endian, then big-endian.
struct Both16 {
  Le16 le;
  Be16 be;
  Both16() = default;
  constexpr Both16(uint16_t value) : le(value), be(value) {}  // NOLINT: implicit by design
};
static_assert(sizeof(Both16) == 4);

// ECMA-119 7.3.3.
struct Both32 {
  Le32 le;
  Be32 be;
  Both32() = default;
  constexpr Both32(uint32_t value) : le(value), be(value) {}  // NOLINT: implicit by design
};
static_assert(sizeof(Both32) == 8);

inline constexpr uint32_t kLogicalBlockSize = 2048;
// ECMA-119 6.2.1: the volume descriptors start at the 17th sector of the session.
inline constexpr uint32_t kSystemAreaSectors = 16;
inline constexpr char kStandardIdentifier[5] = {'C', 'D', '0', '0', '1'};

// ECMA-119 9.1.5: years since 1900, month, day, hour, minute, second, and the offset from
// Greenwich Mean Time in 15-minute steps (-48 to +52). All zero: not specified.
using RecordingDate = std::array<uint8_t, 7>;

// ECMA-119 8.4.26.1: sixteen digits "YYYYMMDDHHMMSScc", then the offset as above. Sixteen "0"
// digits and offset 0: not specified.
using VolumeDate = std::array<uint8_t, 17>;

// ECMA-119 9.1. The file identifier follows, then a pad byte when its length is even, then the
// System Use area; the whole record has an even length (at most 254 bytes here).
struct DirectoryRecord {
  uint8_t length;
  uint8_t extendedAttributeLength;
  Both32 extent;
  Both32 dataLength;
  RecordingDate recordingDate;
  uint8_t flags;
  uint8_t fileUnitSize;
  uint8_t interleaveGap;
  Both16 volumeSequenceNumber;
  uint8_t identifierLength;
};
static_assert(sizeof(DirectoryRecord) == 33);

// ECMA-119 9.1.6.
enum RecordFlags : uint8_t {
  kRecordHidden = 0x01,
  kRecordDirectory = 0x02,
  kRecordAssociated = 0x04,
  kRecordMultiExtent = 0x80,
};

// The longest record this builder writes: ECMA-119 gives the length one byte, and it must be
// even (9.1.1 with 6.8.1.1's padding).
inline constexpr size_t kMaxRecordLength = 254;
// A file of more than 2^31 - 1 bytes is recorded as several extents of this many bytes
// (ECMA-119 6.5.1, a whole number of sectors), the last holding the rest.
inline constexpr uint64_t kMaxExtentBytes = 0x7FFFF800;
inline constexpr uint64_t kMaxSingleExtentBytes = 0x7FFFFFFF;

// ECMA-119 9.4. The identifier follows, padded to an even length.
template <typename U16, typename U32>
struct PathTableRecord {
  uint8_t identifierLength;
  uint8_t extendedAttributeLength;
  U32 extent;
  U16 parentNumber;
};
using PathTableRecordL = PathTableRecord<Le16, Le32>;
using PathTableRecordM = PathTableRecord<Be16, Be32>;
static_assert(sizeof(PathTableRecordL) == 8 && sizeof(PathTableRecordM) == 8);

// ECMA-119 8.4 (primary) and 8.5 (supplementary): one layout, type 1 or 2. Only a
// supplementary descriptor has escape sequences; they name its character set.
struct VolumeDescriptor {
  uint8_t type;
  std::array<char, 5> standardIdentifier;
  uint8_t version;
  uint8_t volumeFlags;
  std::array<uint8_t, 32> systemIdentifier;
  std::array<uint8_t, 32> volumeIdentifier;
  std::array<uint8_t, 8> unused1;
  Both32 volumeSpaceSize;
  std::array<uint8_t, 32> escapeSequences;
  Both16 volumeSetSize;
  Both16 volumeSequenceNumber;
  Both16 logicalBlockSize;
  Both32 pathTableSize;
  Le32 typeLPathTable;
  Le32 optionalTypeLPathTable;
  Be32 typeMPathTable;
  Be32 optionalTypeMPathTable;
  std::array<uint8_t, 34> rootDirectoryRecord;
  std::array<uint8_t, 128> volumeSetIdentifier;
  std::array<uint8_t, 128> publisherIdentifier;
  std::array<uint8_t, 128> dataPreparerIdentifier;
  std::array<uint8_t, 128> applicationIdentifier;
  std::array<uint8_t, 37> copyrightFileIdentifier;
  std::array<uint8_t, 37> abstractFileIdentifier;
  std::array<uint8_t, 37> bibliographicFileIdentifier;
  VolumeDate creationDate;
  VolumeDate modificationDate;
  VolumeDate expirationDate;
  VolumeDate effectiveDate;
  uint8_t fileStructureVersion;
  uint8_t reserved1;
  std::array<uint8_t, 512> applicationUse;
  std::array<uint8_t, 653> reserved2;
};
static_assert(sizeof(VolumeDescriptor) == 2048);

enum VolumeDescriptorType : uint8_t {
  kBootRecordDescriptor = 0,
  kPrimaryDescriptor = 1,
  kSupplementaryDescriptor = 2,
  kTerminatorDescriptor = 255,
};

// Joliet: "%/@", UCS-2 level 1.
inline constexpr std::array<uint8_t, 3> kJolietEscapeSequence = {0x25, 0x2F, 0x40};

// El Torito 2.0: the boot record volume descriptor, at sector 17 of the session.
struct BootRecordDescriptor {
  uint8_t type;
  std::array<char, 5> standardIdentifier;
  uint8_t version;
  std::array<char, 32> bootSystemIdentifier;
  std::array<uint8_t, 32> bootIdentifier;
  Le32 catalogSector;
  std::array<uint8_t, 1973> unused;
};
static_assert(sizeof(BootRecordDescriptor) == 2048);

inline constexpr char kElToritoIdentifier[] = "EL TORITO SPECIFICATION";

// El Torito 2.1: the validation entry, first in the boot catalog. The sixteen 16-bit words
// of the entry add up to 0.
struct BootValidationEntry {
  uint8_t headerId;  // 1
  uint8_t platformId;
  Le16 reserved;
  std::array<uint8_t, 24> idString;
  Le16 checksum;
  uint8_t key55;
  uint8_t keyAA;
};
static_assert(sizeof(BootValidationEntry) == 32);

// El Torito 2.2: the initial (default) entry.
struct BootInitialEntry {
  uint8_t bootIndicator;  // 0x88 bootable, 0 not
  uint8_t mediaType;      // the emulation
  Le16 loadSegment;
  uint8_t systemType;
  uint8_t unused1;
  Le16 sectorCount;  // 512-byte sectors
  Le32 loadRba;
  std::array<uint8_t, 20> unused2;
};
static_assert(sizeof(BootInitialEntry) == 32);

inline constexpr uint8_t kBootable = 0x88;

}  // namespace FileSys::ISOLib
