#pragma once
// Where a file's bytes lie, on a disc or in a layout: a list of extents (length in bytes, first
// sector or logical block) that all refer to one partition. A list read from a disc keeps the
// allocation descriptor's extent type in the top two bits of each length (ECMA-167 4/14.14.1.1);
// every size below counts only the bytes, never those bits.
#include <cstdint>
#include <vector>

namespace FileSys {

struct Extent {
  // ECMA-167 4/14.14.1.1: the low 30 bits of a length are bytes, the top two its type.
  static constexpr uint32_t kLengthMask = 0x3FFFFFFF;
  static constexpr uint32_t kTypeShift = 30;

  uint32_t length;  // bytes, and on a list read from a disc the type above them
  uint32_t start;   // a sector, or a logical block of the partition

  uint32_t Bytes() const { return length & kLengthMask; }
  uint32_t Type() const { return length >> kTypeShift; }
  friend bool operator==(const Extent&, const Extent&) = default;
};

class ExtentList {
 public:
  // The longest extent a descriptor can hold in whole sectors: 2^30 less one sector.
  static constexpr uint32_t kMaxExtentBytes = 0x3FFFF800;
  static constexpr uint32_t kMaxExtentSectors = kMaxExtentBytes / 2048;

  ExtentList() = default;
  // A contiguous run of `bytes` from `start`, cut into extents of kMaxExtentBytes; no
  // extent for 0 bytes.
  ExtentList(uint32_t start, uint64_t bytes, uint16_t partition = 0);

  const std::vector<Extent>& Extents() const { return extents_; }
  std::vector<Extent>& Extents() { return extents_; }
  bool IsEmpty() const { return extents_.empty(); }
  uint16_t GetPartition() const { return partition_; }
  void SetPartition(uint16_t partition) { partition_ = partition; }

  // Appends every extent of `other`; one that continues the last extent (of the same type,
  // ending on a sector boundary) is merged into it while the sum stays below kMaxExtentBytes.
  void Append(const ExtentList& other);
  void Add(const Extent& extent) { extents_.push_back(extent); }
  // The bytes of all extents, their type bits left out.
  uint64_t GetTotalSize() const;
  // Makes the lengths add up to `bytes`: grows the last extent within the sectors it covers,
  // or drops and shortens extents from the end. KException 4 when the list covers fewer
  // sectors than that.
  void SetSize(uint64_t bytes);
  // The first extent's start; 0 for an empty list.
  uint32_t GetFirst() const { return extents_.empty() ? 0 : extents_.front().start; }
  void Clear() { extents_.clear(); }

  friend bool operator==(const ExtentList&, const ExtentList&) = default;

 private:
  std::vector<Extent> extents_;
  uint16_t partition_ = 0;
};

}  // namespace FileSys
