/*
 * Places UDF data in an image, translates between partition blocks and image sectors, and
 * describes the layout in partition maps. PhysicalPartition draws sectors from an image allocator
 * and subtracts its own start; SparablePartition adds sparing tables, while VirtualPartition and
 * MetaPartition hand out addresses of their own and resolve them through a block table or the
 * extents of a file. Callers allocate first, then run WriteSpecialFiles, and write the sparable
 * and metadata maps after that, because it sets fields those maps need. With StdImageAllocator,
 * the order of allocations is also the order on the disc.
 */
#include "filesystems/udf/udf_partitions.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_entries.h"
#include "filesystems/udf/udf_primitives.h"
#include "vxdata.h"

namespace FileSys::UDFLib {
namespace {

// Logical blocks and image sectors have the same size here, so translating an address is just
// adding or subtracting the partition start.
constexpr uint32_t kBlock = 2048;
// The first session's partition starts after the volume structures and the anchor at 256.
constexpr uint32_t kPartitionStart = 257;
// From UDF 2.50 partitions start on a 32-block boundary (2.2.10: the metadata allocation unit).
constexpr uint32_t kAlignment = 32;
// Announced in the partition map and also passed to FinishTag for each table, so it has to stay
// equal to the table header plus all its entries.
constexpr uint32_t kSparingTableSize = 312;
constexpr uint32_t kFreeSpareEntry = 0xFFFFFFFF;
// VirtualPartition also reports this value as its length, not just as its free block count.
constexpr uint32_t kUnknownFree = 0xFFFFFFFF;
constexpr uint32_t kNoBitmap = 0xFFFFFFFF;
// UDF 2.2.11 and 2.2.10: the VAT's own bytes beside its entries.
constexpr uint32_t kVATTrailerBytes = sizeof(VATTrailer);
constexpr uint32_t kVATHeaderBytes = sizeof(VATHeader);
// 6.13 of UDF 2.60: the VAT's entry is the last sector written; a reader finds the anchor 256
// sectors before it, in blocks left free for that purpose.
constexpr uint32_t kVATGap = 256;
// The VAT entry is pushed to the last sector of a group of this many sectors.
constexpr uint32_t kVATGroup = 16;
constexpr uint8_t kMetadataDuplicated = 1;
constexpr uint8_t kPartitionMapType2 = 2;

// Being noreturn, it lets value-returning lookups such as MetaPartition::PhysicalToLogical end in
// a call to it without a return statement.
[[noreturn]] void Fail(const char16_t* text = u"") { throw KException(VX_GENERAL_ERROR, text); }

// Rounds up to a multiple of unit, so 257 with unit 32 gives 288 and 288 stays 288. The sum is
// done in 32 bits, so value + unit - 1 must not pass 0xFFFFFFFF.
uint32_t RoundUp(uint32_t value, uint32_t unit) { return (value + unit - 1) / unit * unit; }

// Zero bytes still take one block, so an allocation through here has a first block even when it is
// empty. 2048 bytes give 1 block, 2049 give 2.
uint64_t BlocksOf(uint64_t bytes) { return bytes == 0 ? 1 : (bytes + kBlock - 1) / kBlock; }

// Clears room for a type 2 map in the caller's buffer and fills the fields such maps share. The
// result refers into that buffer, so what the caller sets afterwards lands directly in the output;
// the caller still has to set the identifier and its own fields.
template <typename Map>
Map& MapIn(std::span<uint8_t> out) {
  if (out.size() < sizeof(Map)) Fail();
  std::fill_n(out.begin(), sizeof(Map), uint8_t{0});
  auto& map = *reinterpret_cast<Map*>(out.data());
  map.type = kPartitionMapType2;
  map.length = sizeof(Map);
  map.volumeSequenceNumber = 1;
  map.partitionNumber = 0;
  return map;
}

// Writes `bytes` block by block at the extents, which are logical blocks of `partition`.
void WriteBlocks(IImage& image, const IPartition& partition, const ExtentList& extents,
                 std::span<const uint8_t> bytes) {
  // Counts bytes across all extents, so the data runs on from one extent into the next. Writing
  // stops when the bytes run out, even if the extents have more room.
  size_t at = 0;
  for (const Extent& extent : extents.Extents()) {
    const uint32_t blocks = (extent.length + kBlock - 1) / kBlock;
    for (uint32_t i = 0; i < blocks && at < bytes.size(); ++i, at += kBlock) {
      SectorPtr sector = NewSector();
      // The last block may be partly filled: with 5000 bytes the third block receives 5000 - 4096
      // = 904.
      const size_t count = std::min<size_t>(kBlock, bytes.size() - at);
      std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), count, sector->begin());
      image.Write(partition.LogicalToPhysical({extent.start + i, extents.GetPartition()}),
                  std::move(sector));
    }
  }
}

// The entry of one of a partition's own files: fresh builder defaults (short descriptors,
// extended attributes), link count 0, every time now.
void WriteSpecialEntry(IImage& image, const PhysicalPartition& physical, uint16_t revision,
                       const std::string& implementation, uint8_t fileType, uint64_t uniqueId,
                       uint32_t entryBlock, const ExtentList& extents) {
  auto builder = CreateFileEntryBuilder(revision, 0, implementation);
  builder->SetFileType(fileType);
  builder->SetLinkCount(0);
  builder->SetUniqueID(uniqueId);
  // The builder gets a pointer, so the extent list must stay alive and final until BuildEntry has
  // run.
  builder->SetExtents(&extents);
  SectorPtr sector = NewSector();
  builder->BuildEntry(entryBlock, *sector);
  image.Write(physical.LogicalToPhysical({entryBlock, kPhysicalReference}), std::move(sector));
}

}  // namespace

// ---- StdImageAllocator

ExtentList StdImageAllocator::AllocateAligned(AllocationKind, uint64_t bytes, uint32_t alignment) {
  // Blocks skipped to reach the boundary are not handed out later. With next_ at 257 and an
  // alignment of 32, the extent starts at 288 and 257 to 287 stay unused. The allocation kind has
  // no influence here.
  if (alignment > 1) next_ = RoundUp(next_, alignment);
  return Allocate(bytes);
}

// next_ is the first free sector and only moves forward. With next_ at 300, 5000 bytes take
// sectors 300 to 302 and leave next_ at 303; the list keeps the exact byte length, not the rounded
// one.
ExtentList StdImageAllocator::Allocate(uint64_t bytes) {
  // Added in 64 bits, so a request too large for the medium is caught by the test below instead of
  // wrapping round to a low sector.
  const uint64_t end = uint64_t{next_} + BlocksOf(bytes);
  // Sector numbers are 32 bits on every medium.
  if (end > 0xFFFFFFFFu) throw KException(VX_TOO_MUCH_DATA);
  ExtentList list(next_, bytes);
  next_ = static_cast<uint32_t>(end);
  return list;
}

// ---- PhysicalPartition

PhysicalPartition::PhysicalPartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                                     uint32_t sessionStart, uint32_t reservedBlocks,
                                     uint32_t accessType, bool continues)
    : PhysicalPartition(image, allocator, revision, sessionStart, reservedBlocks, accessType,
                        continues, false) {}

// Fixes start_, on which every later address translation depends, and reserves the area before it
// so that the first data allocation cannot land on volume structures.
PhysicalPartition::PhysicalPartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                                     uint32_t sessionStart, uint32_t reservedBlocks,
                                     uint32_t accessType, bool continues, bool packetAligned)
    : image_(image),
      allocator_(allocator),
      revision_(revision),
      sessionStart_(sessionStart),
      accessType_(accessType) {
  // A session that continues the earlier ones has its partition start where the first
  // session's does: its new blocks follow the earlier ones inside the same partition, and its
  // own volume structures lie in it (as a reader of that session expects). Any other session
  // has a partition of its own after its structures. A session with a partition of its own
  // may keep blocks for another file system (the ISO 9660 part of a bridge disc) before it.
  const uint32_t base = continues ? 0 : sessionStart;
  uint32_t start = base + kPartitionStart;
  // Here the reserved blocks become part of the distance to the partition start. They are set to
  // zero so that the reservation at the end does not count them a second time.
  if (!continues || sessionStart == 0) {
    start += reservedBlocks;
    reservedBlocks = 0;
  }
  // The rounding comes after the reserved blocks are added, as they could move the start off the
  // boundary again. With none reserved in a first session, 257 becomes 288.
  if (revision >= kRevision250) start = RoundUp(start, kAlignment);
  // A sparable partition asks for this boundary at any revision, not just from 2.50 on.
  if (packetAligned && start % kAlignment != 0) start = RoundUp(start, kAlignment);
  start_ = start;
  // The session's volume structures are never handed out.
  allocator_.AllocateArea(uint64_t{start - base} * kBlock);
  // Reached with blocks left only when a later session continues the partition. They then lie
  // inside it, after the session's volume structures, and do not move its start.
  if (reservedBlocks != 0) allocator_.AllocateArea(uint64_t{reservedBlocks} * kBlock);
}

// Turns sectors into blocks counted from the partition start; byte lengths stay as they are. With
// a start of 257, sector 300 becomes block 43. A sector before the start has no block number, and
// the unsigned subtraction would wrap, hence the failure.
ExtentList PhysicalPartition::ToLogical(const ExtentList& sectors) const {
  ExtentList logical;
  logical.SetPartition(kPhysicalReference);
  for (const Extent& extent : sectors.Extents()) {
    if (extent.start < start_) Fail(u"Data before the partition start");
    logical.Add({extent.length, extent.start - start_});
  }
  return logical;
}

ExtentList PhysicalPartition::AllocateData(uint64_t bytes) {
  return ToLogical(allocator_.Allocate(bytes));
}

ExtentList PhysicalPartition::AllocateExtents(AllocationKind kind, uint64_t bytes,
                                              uint32_t alignment) {
  return ToLogical(allocator_.AllocateAligned(kind, bytes, alignment));
}

LbAddr PhysicalPartition::PhysicalToLogical(uint32_t sector) const {
  if (sector < start_) Fail(u"Data before the partition start");
  return {sector - start_, kPhysicalReference};
}

// Accepts physical references only. Virtual and metadata addresses must first be resolved by their
// own partition, which then calls this with the resulting physical block.
uint32_t PhysicalPartition::LogicalToPhysical(const LbAddr& address) const {
  if (address.partition != kPhysicalReference) Fail(u"Invalid pref number");
  return start_ + address.block;
}

// Counted from the session start, not the partition start, so the volume structures before the
// partition are included.
uint32_t PhysicalPartition::GetUsedLength() const {
  return allocator_.GetLastAllocated() - sessionStart_ + 1;
}

// The image size counts from the session start, so the sum is the end of the image on the disc.
// For a first session of 1000 sectors and a start of 257 this is 743. A continued session at 5000
// with 1000 sectors gives 5743, which takes in the earlier sessions. It fails until the image size
// is known.
uint32_t PhysicalPartition::Length() const {
  const uint32_t size = image_.GetSize();
  if (size == IImage::kUnknownSize) Fail(u"The image has no end yet");
  return sessionStart_ + size - start_;
}

PartitionInfo PhysicalPartition::GetPartitionInfo() const {
  if (start_ == 0) Fail(u"Partition location is not set.");
  PartitionInfo info;
  info.start = start_;
  info.length = Length();
  // Pseudo-overwritable media give up the last 32 blocks of the length, so 743 becomes 711, and
  // their free space is reported as unknown.
  if (accessType_ == kAccessPseudoOverwritable) {
    info.length -= kAlignment;
    info.freeBlocks = kUnknownFree;
  }
  // No space bitmap is kept: an overwritable partition reports no free blocks.
  return info;
}

// Builds the map in a local variable and copies it out, so the output buffer needs no particular
// alignment. The size is checked before anything is written.
size_t PhysicalPartition::WritePartitionMap(std::span<uint8_t> out) const {
  if (out.size() < sizeof(Type1PartitionMap)) Fail();
  Type1PartitionMap map{};
  map.type = 1;
  map.length = sizeof map;
  map.volumeSequenceNumber = 1;
  map.partitionNumber = 0;
  std::memcpy(out.data(), &map, sizeof map);
  return sizeof map;
}

// ---- SparablePartition

SparablePartition::SparablePartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                                     uint32_t sessionStart, uint32_t reservedBlocks,
                                     uint32_t accessType, bool continues)
    : PhysicalPartition(image, allocator, revision, sessionStart, reservedBlocks, accessType,
                        continues, true) {}

// Needs WriteSpecialFiles to have placed the first table, because that table marks the end of the
// partition. The base call still supplies the start and free block count, and still fails when the
// image size is unknown.
PartitionInfo SparablePartition::GetPartitionInfo() const {
  if (table1_ == 0) Fail();
  PartitionInfo info = PhysicalPartition::GetPartitionInfo();
  // The tables and the spare area lie after the partition.
  info.length = table1_ - GetStart();
  return info;
}

// Both table locations must be known, so this can only follow WriteSpecialFiles. They are stored
// as image sectors, not as blocks of the partition.
size_t SparablePartition::WritePartitionMap(std::span<uint8_t> out) const {
  if (table1_ == 0 || table2_ == 0) Fail(u"Sparing tables locations ar not set");
  auto& map = MapIn<SparablePartitionMap>(out);
  map.identifier = UDFIdentifier("*UDF Sparable Partition", GetRevision());
  map.packetLength = kPacketLength;
  map.tableCount = 2;
  map.tableSize = kSparingTableSize;
  map.tableLocations[0] = table1_;
  map.tableLocations[1] = table2_;
  return sizeof map;
}

// Writes one copy of the sparing table. The two copies list the same spare packets, but each tag
// holds the sector of its own copy, so the tables cannot be one buffer written twice.
void SparablePartition::WriteTable(IImage& image, uint32_t sector, uint32_t spareStart) const {
  SectorPtr data = NewSector();
  auto& table = *reinterpret_cast<SparingTable*>(data->data());
  table.tag = MakeTag(kTagSparingTable, GetRevision(), sector);
  table.identifier = UDFIdentifier("*UDF Sparing Table", GetRevision());
  table.reallocationTableLength = kTableEntries;
  table.sequenceNumber = 0;
  auto* entries = reinterpret_cast<SparingEntry*>(data->data() + sizeof(SparingTable));
  // Entry i stands for the spare packet that starts i packets into the spare area. None replaces
  // anything yet, so each original address is the free marker.
  for (uint32_t i = 0; i < kTableEntries; ++i) {
    entries[i].original = kFreeSpareEntry;
    entries[i].mapped = spareStart + kPacketLength * i;
  }
  // The tag is finished last, after the entries are in place, because it covers them as well as
  // the header.
  FinishTag(*data, kSparingTableSize);
  image.Write(sector, std::move(data));
}

// Places the first table, the spare area and the second table, in that order. All file data must
// be allocated before this: the partition's reported length ends at the first table, and data
// placed later would lie beyond it.
void SparablePartition::WriteSpecialFiles(IImage& image) {
  // The allocation returns partition blocks, while the tables and the map need sectors, so the
  // first block is translated back.
  const auto place = [&](uint64_t bytes) {
    return LogicalToPhysical(
        {AllocateExtents(AllocationKind::Data, bytes, kAlignment).GetFirst(), kPhysicalReference});
  };
  table1_ = place(kBlock);
  // The spare area is only reserved, nothing is written to it. Its start must be known before
  // either table is written, as their entries point into it.
  const uint32_t spare = place(uint64_t{kSpareBlocks} * kBlock);
  table2_ = place(kBlock);
  WriteTable(image, table1_, spare);
  WriteTable(image, table2_, spare);
}

// ---- VirtualPartition

VirtualPartition::VirtualPartition(uint16_t revision, uint32_t, PhysicalPartition* physical,
                                   KWideString volumeLabel, bool sixteenBitNames,
                                   std::string implementation)
    : revision_(revision),
      physical_(physical ? *physical : throw KException(VX_GENERAL_ERROR)),
      label_(std::move(volumeLabel)),
      sixteenBit_(sixteenBitNames),
      implementation_(std::move(implementation)) {}

// These values are merely kept until WriteSpecialFiles, so they must be set before it. The counts
// go only into the header used by revisions other than 1.50; the unique ID goes into the VAT's
// file entry at any revision.
void VirtualPartition::SetVATInfo(uint64_t uniqueId, uint32_t files, uint32_t directories) {
  uniqueId_ = uniqueId;
  files_ = files;
  directories_ = directories;
}

// Takes exactly one block per call, since each virtual block has its own table entry. The new
// virtual address is the index of that entry: with 3 entries present and physical block 40
// allocated, the caller gets virtual block 3 and vat_[3] becomes 40.
ExtentList VirtualPartition::AllocateExtents(AllocationKind kind, uint64_t bytes,
                                             uint32_t alignment) {
  if (bytes != kBlock) Fail();
  const ExtentList block = physical_.AllocateExtents(kind, kBlock, alignment);
  ExtentList virtualBlock;
  virtualBlock.SetPartition(kSecondReference);
  virtualBlock.Add({kBlock, static_cast<uint32_t>(vat_.size())});
  vat_.push_back(block.GetFirst());
  return virtualBlock;
}

// The reverse lookup searches the table from the front, so its cost grows with the number of
// virtual blocks. A sector that was allocated directly from the physical partition has no entry
// and fails.
LbAddr VirtualPartition::PhysicalToLogical(uint32_t sector) const {
  const uint32_t block = physical_.PhysicalToLogical(sector).block;
  const auto it = std::find(vat_.begin(), vat_.end(), block);
  if (it == vat_.end()) Fail(u"Missing VAT entry");
  return {static_cast<uint32_t>(it - vat_.begin()), kSecondReference};
}

uint32_t VirtualPartition::LogicalToPhysical(const LbAddr& address) const {
  // Physical references pass straight through; any other partition number is taken as a virtual
  // address.
  if (address.partition == kPhysicalReference) return physical_.LogicalToPhysical(address);
  if (address.block >= vat_.size()) Fail(u"Virtual address out of range");
  return physical_.LogicalToPhysical({vat_[address.block], kPhysicalReference});
}

PartitionInfo VirtualPartition::GetPartitionInfo() const {
  PartitionInfo info;
  info.start = physical_.GetStart();
  info.length = kUnknownFree;
  info.freeBlocks = kUnknownFree;
  return info;
}

size_t VirtualPartition::WritePartitionMap(std::span<uint8_t> out) const {
  auto& map = MapIn<VirtualPartitionMap>(out);
  map.identifier = UDFIdentifier("*UDF Virtual Partition", revision_);
  return sizeof map;
}

// Writes the table, leaves the gap, then writes the VAT's entry as the last sector. Nothing may be
// allocated or written after this, or the entry would no longer be last. The table comes from the
// physical partition, so it adds no entries to itself.
void VirtualPartition::WriteSpecialFiles(IImage& image) {
  // Revision 1.50 puts its own bytes after the entries, the others before them. With 10 entries
  // the trailer starts at byte 40, whereas the header pushes the first entry to kVATHeaderBytes.
  const bool trailer = revision_ == kRevision150;
  const size_t entryBytes = sizeof(uint32_t) * vat_.size();
  std::vector<uint8_t> table(entryBytes + (trailer ? kVATTrailerBytes : kVATHeaderBytes));
  uint8_t* entries = table.data();
  if (trailer) {
    VATTrailer tail{};
    tail.identifier = UDFIdentifier("*UDF Virtual Alloc Tbl", revision_);
    tail.previousVAT = 0xFFFFFFFF;
    std::memcpy(table.data() + entryBytes, &tail, sizeof tail);
  } else {
    VATHeader header{};
    header.headerLength = kVATHeaderBytes;
    WriteDString(header.logicalVolumeIdentifier, label_.str(), sixteenBit_);
    header.previousVAT = 0xFFFFFFFF;
    header.fileCount = files_;
    header.directoryCount = directories_;
    header.minReadRevision = MinReadRevision(revision_);
    header.minWriteRevision = revision_;
    header.maxWriteRevision = revision_;
    std::memcpy(table.data(), &header, sizeof header);
    entries += kVATHeaderBytes;
  }
  for (size_t i = 0; i < vat_.size(); ++i) {
    // The conversion to Le32 gives the entry the byte order of the disc whatever the host uses.
    const Le32 entry = vat_[i];
    std::memcpy(entries + 4 * i, &entry, sizeof entry);
  }
  const ExtentList extents = physical_.AllocateExtents(AllocationKind::Data, table.size(), 1);
  WriteBlocks(image, physical_, extents, table);
  IImageAllocator& allocator = physical_.Allocator();
  // Nothing is written to these blocks; allocating them merely moves the next allocation past the
  // gap.
  allocator.Allocate(uint64_t{kVATGap} * kBlock);
  uint32_t sector = allocator.Allocate(kBlock).GetFirst();
  // The entry goes to the end of its 16-sector group, the blocks between stay free.
  const uint32_t last = RoundUp(sector + 1, kVATGroup) - 1;
  // If sector is 1000, last is RoundUp(1001, 16) - 1 = 1007 and 7 more blocks are taken. If it is
  // already 1007, last is 1007 too and nothing is added. Taking them keeps the allocator's end at
  // the entry.
  if (last > sector) allocator.Allocate(uint64_t{last - sector} * kBlock);
  sector = last;
  const uint32_t block = physical_.PhysicalToLogical(sector).block;
  WriteSpecialEntry(image, physical_, revision_, implementation_,
                    revision_ == kRevision150 ? kFileTypeUnspecified : kFileTypeVAT, uniqueId_,
                    block, extents);
}

// ---- MetaPartition

MetaPartition::MetaPartition(uint16_t revision, PhysicalPartition* physical, uint32_t,
                             bool keepBitmap, std::string implementation)
    : revision_(revision),
      physical_(physical ? *physical : throw KException(VX_GENERAL_ERROR)),
      keepBitmap_(keepBitmap),
      implementation_(std::move(implementation)) {
  // The order of these allocations decides where the entries lie on the disc. The mirror gets no
  // space yet, because its size is known only once the metadata file has stopped growing.
  fileEntry_ = physical_.AllocateExtents(AllocationKind::MetadataEntry, kBlock, 1).GetFirst();
  if (keepBitmap_) {
    bitmapEntry_ = physical_.AllocateExtents(AllocationKind::BitmapEntry, kBlock, 1).GetFirst();
    bitmap_ = physical_.AllocateExtents(AllocationKind::BitmapData, kBlock, 1);
  }
  Grow(file_, AllocationKind::Data, kUnitBlocks);
}

// Continues the metadata file of an earlier session. Its extents are taken over and new ones
// appended, so metadata addresses already recorded keep their meaning.
MetaPartition::MetaPartition(PhysicalPartition* physical, uint32_t,
                             const AllocAttributes* metadataFile, const AllocAttributes* mirrorFile,
                             std::string implementation)
    : revision_(physical ? physical->GetRevision() : throw KException(VX_GENERAL_ERROR)),
      physical_(*physical),
      keepBitmap_(false),
      implementation_(std::move(implementation)) {
  if (!metadataFile) Fail();
  // The session reader records physical sectors, each length with its extent type on top.
  const auto logical = [&](const AllocAttributes& file, uint32_t& entry, ExtentList& extents) {
    entry = physical_.PhysicalToLogical(file.entrySector).block;
    ExtentList sectors;
    for (const Extent& extent : file.extents.Extents()) {
      // Bytes() gives the length without the extent type, which would otherwise be counted as part
      // of the size.
      sectors.Add({extent.Bytes(), extent.start});
    }
    extents = physical_.ToLogical(sectors);
  };
  logical(*metadataFile, fileEntry_, file_);
  if (mirrorFile) {
    logical(*mirrorFile, mirrorEntry_, mirror_);
    // Keeps WriteSpecialFiles from allocating a new entry block, so the mirror's entry is written
    // again at the same address.
    mirrorEntryPlaced_ = true;
  }
  // New metadata starts after all blocks of the earlier file, so none of them is handed out again.
  // This must come before Grow, or the cursor would also skip the unit just added.
  cursor_ = Blocks(file_);
  Grow(file_, AllocationKind::Data, kUnitBlocks);
}

// Each extent is rounded up on its own, because each starts on a block boundary: two extents of
// 3000 bytes are 4 blocks, not the 3 that 6000 bytes would need.
uint64_t MetaPartition::Blocks(const ExtentList& list) {
  uint64_t blocks = 0;
  for (const Extent& extent : list.Extents()) blocks += (extent.length + kBlock - 1) / kBlock;
  return blocks;
}

// Appends an aligned extent. It need not follow the previous one on the disc, which is why the
// address lookups walk the list.
void MetaPartition::Grow(ExtentList& list, AllocationKind kind, uint64_t blocks) {
  list.SetPartition(kPhysicalReference);
  list.Append(physical_.AllocateExtents(kind, blocks * kBlock, kAlignment));
}

// Hands out consecutive blocks of the metadata file, which was allocated in advance, and extends
// it when they run out. The result is addressed within the file, so it is one extent even if the
// blocks behind it lie in two places.
ExtentList MetaPartition::AllocateExtents(AllocationKind, uint64_t bytes, uint32_t alignment) {
  if (alignment != 1) Fail(u"Alignment expected to be one.");
  if (bytes == 0) Fail(u"Could not allocate empty metadata extent");
  const uint64_t blocks = BlocksOf(bytes);
  const uint64_t have = Blocks(file_);
  if (cursor_ + blocks > have) {
    // Only the shortfall is added, rounded up to whole units. With the cursor at 30, 32 blocks
    // present and 3 wanted, 1 block is missing and one unit is added.
    Grow(file_, AllocationKind::Data,
         RoundUp(static_cast<uint32_t>(cursor_ + blocks - have), kUnitBlocks));
  }
  ExtentList result(static_cast<uint32_t>(cursor_), bytes, kSecondReference);
  cursor_ += blocks;
  return result;
}

// Adds the sizes of the extents before the match to the offset inside it. With extents of 32
// blocks at 100 and 500, physical block 505 is metadata block 32 + 5 = 37.
LbAddr MetaPartition::PhysicalToLogical(uint32_t sector) const {
  const uint32_t block = physical_.PhysicalToLogical(sector).block;
  uint64_t before = 0;
  for (const Extent& extent : file_.Extents()) {
    const uint32_t blocks = (extent.length + kBlock - 1) / kBlock;
    if (block >= extent.start && block - extent.start < blocks) {
      return {static_cast<uint32_t>(before + block - extent.start), kSecondReference};
    }
    before += blocks;
  }
  Fail(u"lba out of metadata partition");
}

uint32_t MetaPartition::LogicalToPhysical(const LbAddr& address) const {
  if (address.partition == kPhysicalReference) return physical_.LogicalToPhysical(address);
  uint64_t block = address.block;
  for (const Extent& extent : file_.Extents()) {
    const uint32_t blocks = (extent.length + kBlock - 1) / kBlock;
    if (block < blocks) {
      return physical_.LogicalToPhysical(
          {extent.start + static_cast<uint32_t>(block), kPhysicalReference});
    }
    // The remainder is the offset into the following extents. With 32 blocks each at 100 and 500,
    // block 37 leaves 5 after the first and resolves to physical block 505.
    block -= blocks;
  }
  Fail(u"Block number out of metadata partition");
}

PartitionInfo MetaPartition::GetPartitionInfo() const {
  PartitionInfo info;
  info.start = 0xFFFFFFFF;
  // Counts the whole file, including blocks allocated in advance that no caller has asked for yet.
  info.length = static_cast<uint32_t>(Blocks(file_));
  info.freeBlocks = physical_.GetAccessType() == kAccessPseudoOverwritable ? kUnknownFree : 0;
  return info;
}

// A new partition gets its mirror entry in WriteSpecialFiles, so the map has to be written after
// that call. The duplicated flag goes with the copy made by CopyToMirror.
size_t MetaPartition::WritePartitionMap(std::span<uint8_t> out) const {
  auto& map = MapIn<MetadataPartitionMap>(out);
  map.identifier = UDFIdentifier("*UDF Metadata Partition", revision_);
  map.metadataFile = fileEntry_;
  map.mirrorFile = mirrorEntry_;
  map.bitmapFile = keepBitmap_ ? bitmapEntry_ : kNoBitmap;
  map.allocationUnitSize = kUnitBlocks;
  map.alignmentUnitSize = kUnitBlocks;
  map.flags = kMetadataDuplicated;
  return sizeof map;
}

void MetaPartition::WriteBitmap(IImage& image) {
  // Every block of the metadata file is in use: none is marked free.
  const uint32_t bits = static_cast<uint32_t>(Blocks(file_));
  const uint32_t bytes = (bits + 7) / 8;
  // Only one block was allocated for the bitmap, so the descriptor and its bits must fit into it.
  if (sizeof(SpaceBitmapDescriptor) + bytes > kBlock) Fail();
  // The extent was allocated as a full block. It is cut to the real size before the entry is
  // written, because the entry records this length. 65 blocks need 9 bytes after the descriptor.
  bitmap_.Extents().front().length = static_cast<uint32_t>(sizeof(SpaceBitmapDescriptor) + bytes);
  WriteSpecialEntry(image, physical_, revision_, implementation_, kFileTypeMetadataBitmap, 0,
                    bitmapEntry_, bitmap_);
  SectorPtr data = NewSector();
  auto& descriptor = *reinterpret_cast<SpaceBitmapDescriptor*>(data->data());
  const uint32_t block = bitmap_.GetFirst();
  descriptor.tag = MakeTag(kTagSpaceBitmap, revision_, block);
  descriptor.bitCount = bits;
  descriptor.byteCount = bytes;
  // Only the descriptor is covered by the tag; the bits after it are left out.
  FinishTag(*data, sizeof descriptor);
  image.Write(physical_.LogicalToPhysical({block, kPhysicalReference}), std::move(data));
}

void MetaPartition::CopyToMirror(IImage& image) const {
  // The targets are looked up by metadata block number, so a shorter mirror would be read past its
  // end.
  if (Blocks(file_) != Blocks(mirror_)) Fail(u"Metadata files are not identical");
  const uint64_t blocks = Blocks(file_);
  // Flattens the mirror to one sector per block. The two files may be split into extents
  // differently, so block n of one must be paired with block n of the other, not extent with
  // extent.
  std::vector<uint32_t> targets;
  for (const Extent& extent : mirror_.Extents()) {
    for (uint32_t i = 0; i < (extent.length + kBlock - 1) / kBlock; ++i) {
      targets.push_back(physical_.LogicalToPhysical({extent.start + i, kPhysicalReference}));
    }
  }
  for (uint64_t block = 0; block < blocks; ++block) {
    const uint32_t from = LogicalToPhysical({static_cast<uint32_t>(block), kSecondReference});
    // A sparse map holds only what this session writes; the rest stays as recorded.
    if (!image.IsAllocated(from)) continue;
    const Sector* data = image.Read(from);
    if (!data) continue;
    // Write takes ownership of the sector it is given, so the mirror needs its own copy while the
    // image keeps the original.
    auto copy = std::make_unique<Sector>(*data);
    image.Write(targets[block], std::move(copy));
  }
  // Like the file, the mirror ends with its last block in the image: the session's last anchor
  // then follows the mirror instead of lying inside its extent, past which no block would be
  // recorded (ECMA-167 3/8.4.2.1).
  if (!targets.empty() && (!image.IsAllocated(targets.back()) || !image.Read(targets.back()))) {
    image.Write(targets.back(), nullptr, true);
  }
}

// Must run after the last metadata allocation: the entry written first records the file's extents,
// and later growth would be missing from it and from the mirror.
void MetaPartition::WriteSpecialFiles(IImage& image) {
  WriteSpecialEntry(image, physical_, revision_, implementation_, kFileTypeMetadata, 0, fileEntry_,
                    file_);
  if (keepBitmap_) WriteBitmap(image);
  if (!mirrorEntryPlaced_) {
    mirrorEntry_ = physical_.AllocateExtents(AllocationKind::MirrorEntry, kBlock, 1).GetFirst();
    mirrorEntryPlaced_ = true;
  }
  // The file's last block is part of the image even when nothing was written there.
  const uint32_t last =
      LogicalToPhysical({static_cast<uint32_t>(Blocks(file_) - 1), kSecondReference});
  if (!image.IsAllocated(last) || !image.Read(last)) image.Write(last, nullptr, true);
  const uint64_t have = Blocks(mirror_);
  // A mirror taken over from an earlier session already has blocks, so only the difference is
  // added: 96 against 64 adds 32. This comes before the mirror's entry is written, which has to
  // list the new extent.
  if (Blocks(file_) > have) Grow(mirror_, AllocationKind::MirrorData, Blocks(file_) - have);
  WriteSpecialEntry(image, physical_, revision_, implementation_, kFileTypeMetadataMirror, 0,
                    mirrorEntry_, mirror_);
  CopyToMirror(image);
  // Runs last, so that whatever the physical partition allocates for itself comes after the mirror
  // has been placed.
  physical_.WriteSpecialFiles(image);
}

}  // namespace FileSys::UDFLib
