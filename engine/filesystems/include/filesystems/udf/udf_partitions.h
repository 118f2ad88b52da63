#pragma once
// The partitions of a UDF session and the allocator behind them. A partition decides where it
// starts, translates between the image's absolute sectors and its logical blocks, writes its
// map into the logical volume descriptor and the structures of its kind at the end of a build:
// sparing tables, the virtual allocation table, the metadata file and its mirror.
//
// Every failure is KException VX_GENERAL_ERROR.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/wide_string.h"
#include "filesystems/extent_list.h"
#include "filesystems/sector_map.h"
#include "filesystems/udf/ecma167.h"

namespace FileSys::UDFLib {

struct AllocAttributes;

enum class AllocationKind {
  Entry = 0,
  Data = 1,
  MetadataEntry = 2,
  MirrorEntry = 3,
  BitmapEntry = 4,
  MirrorData = 5,
  BitmapData = 6,
};

// Hands out the image's sectors, in absolute numbers.
class IImageAllocator {
 public:
  virtual ~IImageAllocator() = default;
  virtual ExtentList AllocateArea(uint64_t bytes) = 0;
  virtual ExtentList AllocateAligned(AllocationKind kind, uint64_t bytes, uint32_t alignment) = 0;
  virtual ExtentList Allocate(uint64_t bytes) = 0;
  virtual uint32_t GetLastAllocated() const = 0;
};

// Contiguous from a counter that starts at the image's first sector; the kind is ignored.
class StdImageAllocator final : public IImageAllocator {
 public:
  explicit StdImageAllocator(uint32_t start) : next_(start) {}
  ExtentList AllocateArea(uint64_t bytes) override { return Allocate(bytes); }
  ExtentList AllocateAligned(AllocationKind kind, uint64_t bytes, uint32_t alignment) override;
  // An empty request still takes one sector, so that every file has a sector of its own.
  ExtentList Allocate(uint64_t bytes) override;
  uint32_t GetLastAllocated() const override { return next_ - 1; }
  uint32_t GetNext() const { return next_; }

 private:
  uint32_t next_;
};

struct PartitionInfo {
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t freeBlocks = 0;
  ShortAd bitmap{};
};

// Partition reference numbers: the first map is the physical or sparable partition, the
// second the virtual or metadata partition.
inline constexpr uint16_t kPhysicalReference = 0;
inline constexpr uint16_t kSecondReference = 1;

class IPartition {
 public:
  virtual ~IPartition() = default;
  // Bytes written into `out`.
  virtual size_t WritePartitionMap(std::span<uint8_t> out) const = 0;
  virtual PartitionInfo GetPartitionInfo() const = 0;
  virtual void WriteSpecialFiles(IImage& image) = 0;
  virtual LbAddr PhysicalToLogical(uint32_t sector) const = 0;
  virtual uint32_t LogicalToPhysical(const LbAddr& address) const = 0;
  // Sectors the session uses from its start.
  virtual uint32_t GetUsedLength() const = 0;
  virtual ExtentList AllocateExtents(AllocationKind kind, uint64_t bytes, uint32_t alignment) = 0;
  // The reference of the addresses AllocateExtents gives.
  virtual uint16_t GetReference() const = 0;
};

// ECMA-167 3/10.5.7: partition access types.
enum AccessType : uint32_t {
  kAccessPseudoOverwritable = 0,
  kAccessReadOnly = 1,
  kAccessWriteOnce = 2,
  kAccessRewritable = 3,
  kAccessOverwritable = 4,
};

class PhysicalPartition : public IPartition {
 public:
  // `continues`: the session refers to files of earlier sessions, whose blocks its partition
  // must hold: it starts where the first session's does. A session that holds none starts its
  // own partition after its own volume structures, which a partition must never cover.
  PhysicalPartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                    uint32_t sessionStart, uint32_t reservedBlocks, uint32_t accessType,
                    bool continues = true);

  size_t WritePartitionMap(std::span<uint8_t> out) const override;
  PartitionInfo GetPartitionInfo() const override;
  void WriteSpecialFiles(IImage&) override {}
  LbAddr PhysicalToLogical(uint32_t sector) const override;
  uint32_t LogicalToPhysical(const LbAddr& address) const override;
  uint32_t GetUsedLength() const override;
  ExtentList AllocateExtents(AllocationKind kind, uint64_t bytes, uint32_t alignment) override;
  uint16_t GetReference() const override { return kPhysicalReference; }

  // A file's data, contiguous from the allocator's counter, in logical blocks.
  ExtentList AllocateData(uint64_t bytes);
  uint32_t GetStart() const { return start_; }
  uint32_t GetAccessType() const { return accessType_; }
  uint16_t GetRevision() const { return revision_; }
  uint32_t GetSessionStart() const { return sessionStart_; }
  IImage& Image() { return image_; }
  IImageAllocator& Allocator() { return allocator_; }
  // Absolute sectors to logical blocks of this partition.
  ExtentList ToLogical(const ExtentList& sectors) const;

 protected:
  // A sparable partition starts on a packet boundary.
  PhysicalPartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                    uint32_t sessionStart, uint32_t reservedBlocks, uint32_t accessType,
                    bool continues, bool packetAligned);
  uint32_t Length() const;

 private:
  IImage& image_;
  IImageAllocator& allocator_;
  uint16_t revision_;
  uint32_t sessionStart_;
  uint32_t start_ = 0;
  uint32_t accessType_;
};

class SparablePartition final : public PhysicalPartition {
 public:
  SparablePartition(IImage& image, IImageAllocator& allocator, uint16_t revision,
                    uint32_t sessionStart, uint32_t reservedBlocks, uint32_t accessType,
                    bool continues = true);
  size_t WritePartitionMap(std::span<uint8_t> out) const override;
  PartitionInfo GetPartitionInfo() const override;
  // The two sparing tables around a spare area of 1024 blocks, after the session's data.
  void WriteSpecialFiles(IImage& image) override;

  static constexpr uint16_t kPacketLength = 32;
  static constexpr uint32_t kSpareBlocks = 1024;
  static constexpr uint32_t kTableEntries = 32;

 private:
  void WriteTable(IImage& image, uint32_t sector, uint32_t spareStart) const;

  uint32_t table1_ = 0;
  uint32_t table2_ = 0;
};

class VirtualPartition final : public IPartition {
 public:
  VirtualPartition(uint16_t revision, uint32_t sessionStart, PhysicalPartition* physical,
                   KWideString volumeLabel, bool sixteenBitNames, std::string implementation);
  size_t WritePartitionMap(std::span<uint8_t> out) const override;
  PartitionInfo GetPartitionInfo() const override;
  // The table, 256 free blocks, then the table's entry at the end of a 16-block group: the
  // session's last sector.
  void WriteSpecialFiles(IImage& image) override;
  LbAddr PhysicalToLogical(uint32_t sector) const override;
  uint32_t LogicalToPhysical(const LbAddr& address) const override;
  uint32_t GetUsedLength() const override { return physical_.GetUsedLength(); }
  // One block at a time: a virtual block is a table entry.
  ExtentList AllocateExtents(AllocationKind kind, uint64_t bytes, uint32_t alignment) override;
  uint16_t GetReference() const override { return kSecondReference; }

  void SetVATInfo(uint64_t uniqueId, uint32_t files, uint32_t directories);
  const std::vector<uint32_t>& Entries() const { return vat_; }

 private:
  uint16_t revision_;
  PhysicalPartition& physical_;
  std::vector<uint32_t> vat_;
  uint64_t uniqueId_ = 0;
  uint32_t files_ = 0;
  uint32_t directories_ = 0;
  KWideString label_;
  bool sixteenBit_;
  std::string implementation_;
};

class MetaPartition final : public IPartition {
 public:
  // A new metadata partition: its file's entry, the optional bitmap, the file's first 32
  // blocks. The mirror is always kept: a reader falls back on it when the file is damaged.
  MetaPartition(uint16_t revision, PhysicalPartition* physical, uint32_t sessionStart,
                bool keepBitmap, std::string implementation);
  // Continues the metadata partition of an earlier session in place: the file's entry and
  // extents (physical sectors, as the session reader recorded them) stay, and so do the
  // mirror's; the file grows by one allocation unit at once. No bitmap. KException
  // VX_GENERAL_ERROR without the earlier metadata file.
  MetaPartition(PhysicalPartition* physical, uint32_t sessionStart,
                const AllocAttributes* metadataFile, const AllocAttributes* mirrorFile,
                std::string implementation);
  size_t WritePartitionMap(std::span<uint8_t> out) const override;
  PartitionInfo GetPartitionInfo() const override;
  // The metadata file's entry, the bitmap, the mirror (its entry and a copy of every block),
  // then the physical partition's own structures.
  void WriteSpecialFiles(IImage& image) override;
  LbAddr PhysicalToLogical(uint32_t sector) const override;
  uint32_t LogicalToPhysical(const LbAddr& address) const override;
  uint32_t GetUsedLength() const override { return physical_.GetUsedLength(); }
  ExtentList AllocateExtents(AllocationKind kind, uint64_t bytes, uint32_t alignment) override;
  uint16_t GetReference() const override { return kSecondReference; }

  static constexpr uint32_t kUnitBlocks = 32;

  const ExtentList& FileExtents() const { return file_; }
  const ExtentList& MirrorExtents() const { return mirror_; }
  uint32_t FileEntryBlock() const { return fileEntry_; }
  uint32_t MirrorEntryBlock() const { return mirrorEntry_; }

 private:
  static uint64_t Blocks(const ExtentList& list);
  void Grow(ExtentList& list, AllocationKind kind, uint64_t blocks);
  void CopyToMirror(IImage& image) const;
  void WriteBitmap(IImage& image);

  uint16_t revision_;
  PhysicalPartition& physical_;
  // Logical blocks of the physical partition.
  uint32_t fileEntry_ = 0;
  uint32_t mirrorEntry_ = 0;
  uint32_t bitmapEntry_ = 0;
  bool mirrorEntryPlaced_ = false;
  ExtentList file_;
  ExtentList mirror_;
  ExtentList bitmap_;
  uint64_t cursor_ = 0;  // blocks of the file handed out
  bool keepBitmap_;
  std::string implementation_;
};

}  // namespace FileSys::UDFLib
