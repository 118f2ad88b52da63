#pragma once
// The on-disc structures of UDF (ECMA-167 3rd edition, with the OSTA UDF rules on top), little
// endian throughout. Clause numbers are ECMA-167's unless "UDF" says OSTA UDF 2.60's.
#include <cstdint>

#include "core/byte_order.h"

namespace FileSys::UDFLib {

// Tag identifiers (3/7.2.1, 4/7.2.1).
enum TagId : uint16_t {
  kTagSparingTable = 0,  // UDF 2.2.12: tag 0
  kTagPrimaryVolume = 1,
  kTagAnchor = 2,
  kTagVolumePointer = 3,
  kTagImplementationUse = 4,
  kTagPartition = 5,
  kTagLogicalVolume = 6,
  kTagUnallocatedSpace = 7,
  kTagTerminating = 8,
  kTagIntegrity = 9,
  kTagFileSet = 256,
  kTagFileIdentifier = 257,
  kTagFileEntry = 261,
  kTagExtendedAttributeHeader = 262,
  kTagSpaceBitmap = 264,
  kTagExtendedFileEntry = 266,
};

// ICB file types (4/14.6.6, UDF 2.3.5.2).
enum FileType : uint8_t {
  kFileTypeUnspecified = 0,
  kFileTypeDirectory = 4,
  kFileTypeRegular = 5,
  kFileTypeStreamDirectory = 13,
  kFileTypeVAT = 248,
  kFileTypeRealTime = 249,
  kFileTypeMetadata = 250,
  kFileTypeMetadataMirror = 251,
  kFileTypeMetadataBitmap = 252,
};

// 3/7.2, 4/7.2: the descriptor tag.
struct Tag {
  Le16 identifier;
  Le16 version;
  uint8_t checksum;
  uint8_t reserved;
  Le16 serial;
  Le16 crc;
  Le16 crcLength;
  Le32 location;
};
static_assert(sizeof(Tag) == 16);

// 1/7.3: a timestamp.
struct Timestamp {
  Le16 typeAndZone;
  Le16 year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t centiseconds;
  uint8_t hundredsOfMicroseconds;
  uint8_t microseconds;
};
static_assert(sizeof(Timestamp) == 12);

// 1/7.4: an entity identifier.
struct EntityId {
  uint8_t flags;
  uint8_t identifier[23];
  uint8_t suffix[8];
};
static_assert(sizeof(EntityId) == 32);

// 1/7.2.1: a character set specification.
struct CharSpec {
  uint8_t type;
  uint8_t information[63];
};
static_assert(sizeof(CharSpec) == 64);

// 3/7.1: an extent of the volume space.
struct ExtentAd {
  Le32 length;
  Le32 location;
};
static_assert(sizeof(ExtentAd) == 8);

// 4/7.1: a logical block address.
struct LbAddr {
  Le32 block;
  Le16 partition;
};
static_assert(sizeof(LbAddr) == 6);

// 4/14.14.1: a short allocation descriptor.
struct ShortAd {
  Le32 length;
  Le32 position;
};
static_assert(sizeof(ShortAd) == 8);

// 4/14.14.2: a long allocation descriptor; UDF 2.3.10.1 gives its implementation use the
// flags and the low 32 bits of the unique id.
struct LongAd {
  Le32 length;
  LbAddr location;
  Le16 flags;
  Le32 uniqueId;
};
static_assert(sizeof(LongAd) == 16);

// 2/9.1: a volume structure descriptor of the recognition sequence.
struct VolumeStructureDescriptor {
  uint8_t type;
  uint8_t identifier[5];
  uint8_t version;
  uint8_t data[2041];
};
static_assert(sizeof(VolumeStructureDescriptor) == 2048);

// 3/10.2: the anchor volume descriptor pointer.
struct AnchorDescriptor {
  Tag tag;
  ExtentAd mainSequence;
  ExtentAd reserveSequence;
  uint8_t reserved[480];
};
static_assert(sizeof(AnchorDescriptor) == 512);

// 3/10.1: the primary volume descriptor.
struct PrimaryVolumeDescriptor {
  Tag tag;
  Le32 sequenceNumber;
  Le32 primaryNumber;
  uint8_t volumeIdentifier[32];
  Le16 volumeSequenceNumber;
  Le16 maxVolumeSequenceNumber;
  Le16 interchangeLevel;
  Le16 maxInterchangeLevel;
  Le32 characterSetList;
  Le32 maxCharacterSetList;
  uint8_t volumeSetIdentifier[128];
  CharSpec descriptorCharSet;
  CharSpec explanatoryCharSet;
  ExtentAd volumeAbstract;
  ExtentAd volumeCopyright;
  EntityId applicationIdentifier;
  Timestamp recordingTime;
  EntityId implementationIdentifier;
  uint8_t implementationUse[64];
  Le32 predecessorLocation;
  Le16 flags;
  uint8_t reserved[22];
};
static_assert(sizeof(PrimaryVolumeDescriptor) == 512);

// 3/10.4 with UDF 2.2.7.2: the implementation use volume descriptor carrying "*UDF LV Info".
struct ImplementationUseDescriptor {
  Tag tag;
  Le32 sequenceNumber;
  EntityId implementationIdentifier;
  CharSpec volumeCharSet;
  uint8_t logicalVolumeIdentifier[128];
  uint8_t information[3][36];
  EntityId lvImplementationIdentifier;
  uint8_t implementationUse[128];
};
static_assert(sizeof(ImplementationUseDescriptor) == 512);

// 4/14.3: the partition header descriptor in the partition contents use.
struct PartitionHeader {
  ShortAd unallocatedSpaceTable;
  ShortAd unallocatedSpaceBitmap;
  ShortAd partitionIntegrityTable;
  ShortAd freedSpaceTable;
  ShortAd freedSpaceBitmap;
  uint8_t reserved[88];
};
static_assert(sizeof(PartitionHeader) == 128);

// 3/10.5: the partition descriptor.
struct PartitionDescriptor {
  Tag tag;
  Le32 sequenceNumber;
  Le16 flags;
  Le16 partitionNumber;
  EntityId contents;
  PartitionHeader header;
  Le32 accessType;
  Le32 start;
  Le32 length;
  EntityId implementationIdentifier;
  uint8_t implementationUse[128];
  uint8_t reserved[156];
};
static_assert(sizeof(PartitionDescriptor) == 512);

// 3/10.6: the logical volume descriptor; the partition maps follow.
struct LogicalVolumeDescriptor {
  Tag tag;
  Le32 sequenceNumber;
  CharSpec descriptorCharSet;
  uint8_t logicalVolumeIdentifier[128];
  Le32 blockSize;
  EntityId domainIdentifier;
  LongAd fileSetLocation;  // the logical volume contents use (4/3.1)
  Le32 mapTableLength;
  Le32 mapCount;
  EntityId implementationIdentifier;
  uint8_t implementationUse[128];
  ExtentAd integritySequence;
};
static_assert(sizeof(LogicalVolumeDescriptor) == 440);

// 3/10.7.2: a type 1 partition map.
struct Type1PartitionMap {
  uint8_t type;
  uint8_t length;
  Le16 volumeSequenceNumber;
  Le16 partitionNumber;
};
static_assert(sizeof(Type1PartitionMap) == 6);

// UDF 2.2.9, 2.2.10, 2.2.11: the type 2 maps of virtual, sparable and metadata partitions.
struct VirtualPartitionMap {
  uint8_t type;
  uint8_t length;
  uint8_t reserved1[2];
  EntityId identifier;
  Le16 volumeSequenceNumber;
  Le16 partitionNumber;
  uint8_t reserved2[24];
};
static_assert(sizeof(VirtualPartitionMap) == 64);

struct SparablePartitionMap {
  uint8_t type;
  uint8_t length;
  uint8_t reserved1[2];
  EntityId identifier;
  Le16 volumeSequenceNumber;
  Le16 partitionNumber;
  Le16 packetLength;
  uint8_t tableCount;
  uint8_t reserved2;
  Le32 tableSize;
  Le32 tableLocations[4];
};
static_assert(sizeof(SparablePartitionMap) == 64);

struct MetadataPartitionMap {
  uint8_t type;
  uint8_t length;
  uint8_t reserved1[2];
  EntityId identifier;
  Le16 volumeSequenceNumber;
  Le16 partitionNumber;
  Le32 metadataFile;
  Le32 mirrorFile;
  Le32 bitmapFile;
  Le32 allocationUnitSize;
  Le16 alignmentUnitSize;
  uint8_t flags;
  uint8_t reserved2[5];
};
static_assert(sizeof(MetadataPartitionMap) == 64);

// 3/10.8: the unallocated space descriptor, here without allocation descriptors.
struct UnallocatedSpaceDescriptor {
  Tag tag;
  Le32 sequenceNumber;
  Le32 descriptorCount;
};
static_assert(sizeof(UnallocatedSpaceDescriptor) == 24);

// 3/10.10: the logical volume integrity descriptor; the free space and size tables and the
// implementation use follow.
struct IntegrityDescriptor {
  Tag tag;
  Timestamp recordingTime;
  Le32 integrityType;
  ExtentAd nextExtent;
  Le64 nextUniqueId;  // the logical volume header (4/14.15)
  uint8_t reserved[24];
  Le32 partitionCount;
  Le32 implementationUseLength;
};
static_assert(sizeof(IntegrityDescriptor) == 80);

// UDF 2.2.6.4: the implementation use of the integrity descriptor.
struct IntegrityImplementationUse {
  EntityId implementationIdentifier;
  Le32 fileCount;
  Le32 directoryCount;
  Le16 minReadRevision;
  Le16 minWriteRevision;
  Le16 maxWriteRevision;
};
static_assert(sizeof(IntegrityImplementationUse) == 46);

// 4/14.1: the file set descriptor.
struct FileSetDescriptor {
  Tag tag;
  Timestamp recordingTime;
  Le16 interchangeLevel;
  Le16 maxInterchangeLevel;
  Le32 characterSetList;
  Le32 maxCharacterSetList;
  Le32 fileSetNumber;
  Le32 fileSetDescriptorNumber;
  CharSpec volumeCharSet;
  uint8_t logicalVolumeIdentifier[128];
  CharSpec fileSetCharSet;
  uint8_t fileSetIdentifier[32];
  uint8_t copyrightFileIdentifier[32];
  uint8_t abstractFileIdentifier[32];
  LongAd rootDirectory;
  EntityId domainIdentifier;
  LongAd nextExtent;
  LongAd systemStreamDirectory;
  uint8_t reserved[32];
};
static_assert(sizeof(FileSetDescriptor) == 512);

// 4/14.6: the ICB tag.
struct IcbTag {
  Le32 priorEntries;
  Le16 strategyType;
  Le16 strategyParameter;
  Le16 maxEntries;
  uint8_t reserved;
  uint8_t fileType;
  LbAddr parent;
  Le16 flags;
};
static_assert(sizeof(IcbTag) == 20);

// 4/14.9: the file entry; extended attributes and allocation descriptors follow.
struct FileEntry {
  Tag tag;
  IcbTag icb;
  Le32 uid;
  Le32 gid;
  Le32 permissions;
  Le16 linkCount;
  uint8_t recordFormat;
  uint8_t recordAttributes;
  Le32 recordLength;
  Le64 informationLength;
  Le64 blocksRecorded;
  Timestamp accessTime;
  Timestamp modificationTime;
  Timestamp attributeTime;
  Le32 checkpoint;
  LongAd extendedAttributeIcb;
  EntityId implementationIdentifier;
  Le64 uniqueId;
  Le32 extendedAttributesLength;
  Le32 allocationDescriptorsLength;
};
static_assert(sizeof(FileEntry) == 176);

// 4/14.17: the extended file entry.
struct ExtendedFileEntry {
  Tag tag;
  IcbTag icb;
  Le32 uid;
  Le32 gid;
  Le32 permissions;
  Le16 linkCount;
  uint8_t recordFormat;
  uint8_t recordAttributes;
  Le32 recordLength;
  Le64 informationLength;
  Le64 objectSize;
  Le64 blocksRecorded;
  Timestamp accessTime;
  Timestamp modificationTime;
  Timestamp creationTime;
  Timestamp attributeTime;
  Le32 checkpoint;
  Le32 reserved;
  LongAd extendedAttributeIcb;
  LongAd streamDirectoryIcb;
  EntityId implementationIdentifier;
  Le64 uniqueId;
  Le32 extendedAttributesLength;
  Le32 allocationDescriptorsLength;
};
static_assert(sizeof(ExtendedFileEntry) == 216);

// 4/14.4: the file identifier descriptor; the implementation use, the identifier and the
// padding to four bytes follow.
struct FileIdentifierDescriptor {
  Tag tag;
  Le16 fileVersion;
  uint8_t characteristics;
  uint8_t identifierLength;
  LongAd icb;
  Le16 implementationUseLength;
};
static_assert(sizeof(FileIdentifierDescriptor) == 38);

// 4/14.10.1: the extended attribute header descriptor.
struct ExtendedAttributeHeader {
  Tag tag;
  Le32 implementationAttributesLocation;
  Le32 applicationAttributesLocation;
};
static_assert(sizeof(ExtendedAttributeHeader) == 24);

// 4/14.10.8: an implementation use extended attribute; its implementation use follows.
struct ImplementationUseAttribute {
  Le32 type;
  uint8_t subtype;
  uint8_t reserved[3];
  Le32 length;
  Le32 implementationUseLength;
  EntityId identifier;
};
static_assert(sizeof(ImplementationUseAttribute) == 48);

// UDF 2.2.12: the sparing table; its map entries follow.
struct SparingTable {
  Tag tag;
  EntityId identifier;
  Le16 reallocationTableLength;
  Le16 reserved;
  Le32 sequenceNumber;
};
static_assert(sizeof(SparingTable) == 56);

struct SparingEntry {
  Le32 original;
  Le32 mapped;
};
static_assert(sizeof(SparingEntry) == 8);

// UDF 2.2.11: the header of the virtual allocation table from 2.00; the entries follow.
struct VATHeader {
  Le16 headerLength;
  Le16 implementationUseLength;
  uint8_t logicalVolumeIdentifier[128];
  Le32 previousVAT;
  Le32 fileCount;
  Le32 directoryCount;
  Le16 minReadRevision;
  Le16 minWriteRevision;
  Le16 maxWriteRevision;
  Le16 reserved;
};
static_assert(sizeof(VATHeader) == 152);

// UDF 2.2.10 (1.50): the trailer of the virtual allocation table.
struct VATTrailer {
  EntityId identifier;
  Le32 previousVAT;
};
static_assert(sizeof(VATTrailer) == 36);

// 4/14.12: the space bitmap descriptor; the bits follow.
struct SpaceBitmapDescriptor {
  Tag tag;
  Le32 bitCount;
  Le32 byteCount;
};
static_assert(sizeof(SpaceBitmapDescriptor) == 24);

}  // namespace FileSys::UDFLib
