#pragma once
// The sector map of a compilation: for every sector number, whether a composed 2048-byte
// sector held in memory (volume descriptors, path tables, directories, anchors) or a burn item
// supplies it. The file-system builders write composed sectors; the projects append burn
// items; the write tasks read both back. A map is built on one thread and read afterwards on
// another, never both at once.
//
// Every failure is KException VX_GENERAL_ERROR with one of the texts given below.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "filesystems/burn_item.h"

namespace FileSys {

constexpr uint32_t kSectorSize = 2048;
using Sector = std::array<uint8_t, kSectorSize>;
using SectorPtr = std::unique_ptr<Sector>;

// A new zero-filled sector.
SectorPtr NewSector();

class IImage {
 public:
  // GetSize's answer while the size is not known yet.
  static constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

  virtual ~IImage() = default;
  // The first sector number the map covers.
  virtual uint32_t GetStart() const = 0;
  // The number of sectors from the start, or kUnknownSize.
  virtual uint32_t GetSize() const = 0;
  // Stores a composed sector; null stands for an empty one. Without `replace`, a sector that
  // holds one already is "Sector allocation conflict".
  virtual void Write(uint32_t sector, SectorPtr data, bool replace = false) = 0;
  virtual bool IsAllocated(uint32_t sector) const = 0;
  // The held sector, or null when none was written there.
  virtual const Sector* Read(uint32_t sector) const = 0;
};

// A plain array of composed sectors from sector 0, growing in steps of `growth` sectors.
class DiscImage final : public IImage {
 public:
  DiscImage(uint32_t entries, uint32_t growth);
  uint32_t GetStart() const override { return 0; }
  uint32_t GetSize() const override;
  void Write(uint32_t sector, SectorPtr data, bool replace = false) override;
  bool IsAllocated(uint32_t sector) const override;
  const Sector* Read(uint32_t sector) const override;
  void Clear() { sectors_.clear(); }

 private:
  std::vector<SectorPtr> sectors_;
  uint32_t growth_;
};

// The map of a data compilation: a head area of composed sectors from the start on (16 empty
// system-area sectors at first), the burn items, and a tail area from the tail start on.
// Sectors below the start are "Logical block address is out of range".
class FileSysImage final : public IImage {
 public:
  static constexpr int64_t kNoTail = -1;

  FileSysImage();
  uint32_t GetStart() const override { return start_; }
  // kUnknownSize while there is no tail; else tail start + tail size - start.
  uint32_t GetSize() const override;
  void Write(uint32_t sector, SectorPtr data, bool replace = false) override;
  bool IsAllocated(uint32_t sector) const override;
  const Sector* Read(uint32_t sector) const override;

  void SetStart(uint32_t start) { start_ = start; }
  int64_t GetTailStart() const { return tailStart_; }
  void SetTailStart(int64_t start) { tailStart_ = start; }
  // Grows the head (the tail) to at least `sectors` sectors; answers its size.
  uint32_t ExtendImage(uint32_t sectors);
  uint32_t ExtendImage2(uint32_t sectors);
  uint32_t GetHeadSize() const { return head_.GetSize(); }
  uint32_t GetTailSize() const { return tail_.GetSize(); }
  // Back to the state of construction, items included: each layout begins with it.
  void Clear();

  BurnItemList& Items() { return items_; }
  const BurnItemList& Items() const { return items_; }

 private:
  bool InTail(uint32_t sector) const;

  uint32_t start_ = 0;
  int64_t tailStart_ = kNoTail;
  BurnItemList items_;
  DiscImage head_;
  DiscImage tail_;
};

// The sparse map of pseudo-overwrite Blu-ray recording: parts in address order, each composed
// sectors in runs of `granularity` or one file burn item. Errors: "FileSysImage2::Write :
// allocation conflict", "FileSysImage2::Write : invalid part type", "FileSysImage2::Read : lba
// out of range", "FileSysImage2::Read : lba points to invalid item".
class FileSysImage2 final : public IImage {
 public:
  class ImagePart {
   public:
    virtual ~ImagePart() = default;
    virtual uint32_t GetStart() const = 0;
    // A burn item of `count` sectors from `first`; a range that does not fit the part throws.
    virtual std::unique_ptr<IBurnItem> GetBurnItem(uint32_t first, uint32_t count) const = 0;
    virtual uint32_t GetSize() const = 0;
    // Whether the part gives this sector of its range itself: a part of composed sectors
    // leaves out those nobody wrote.
    virtual bool Holds(uint32_t sector) const {
      (void)sector;
      return true;
    }
  };

  using PartList = std::vector<std::unique_ptr<ImagePart>>;

  FileSysImage2(uint32_t size, uint32_t granularity);
  ~FileSysImage2() override;
  uint32_t GetStart() const override { return 0; }
  uint32_t GetSize() const override { return size_; }
  void Write(uint32_t sector, SectorPtr data, bool replace = false) override;
  // Places a file burn item (not owned) at `sector`.
  void Write(uint32_t sector, const IBurnItem& item);
  bool IsAllocated(uint32_t sector) const override;
  const Sector* Read(uint32_t sector) const override;
  void Clear();
  const PartList& Parts() const { return parts_; }
  // The part that covers the sector, or null. O(log n).
  const ImagePart* PartAt(uint32_t sector) const;

 private:
  PartList::const_iterator FirstEndingAbove(uint32_t sector) const;

  PartList parts_;  // sorted by start; no two overlap
  uint32_t size_;
  uint32_t granularity_;
};

// Composes records into zero-filled sectors written to consecutive sectors of a map. Without
// `noStraddle` a record that does not fit fills the rest of the sector and goes on in the
// next; with it the whole record moves to the next sector. One call covers at most two
// sectors: a record is never longer than a sector.
class SectorWriter {
 public:
  SectorWriter(IImage& image, uint32_t first, bool noStraddle);
  void Write(const void* bytes, size_t count);
  // Stores the current sector and advances; with `startNew` a fresh sector follows, otherwise
  // the writer is done.
  void Flush(bool startNew);
  uint32_t GetSector() const { return sector_; }
  size_t GetPosition() const { return position_; }
  Sector& Current() { return *current_; }

 private:
  IImage& image_;
  uint32_t sector_;
  bool noStraddle_;
  size_t position_ = 0;
  SectorPtr current_;
};

}  // namespace FileSys
