#pragma once
// File entries (ECMA-167 4/14.9 below UDF 2.00, extended file entries 4/14.17 from it) with
// their extended attributes and allocation descriptors, and the file identifier descriptors of
// a directory's identifier stream.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/fs_object.h"
#include "filesystems/extent_list.h"
#include "filesystems/udf/ecma167.h"

namespace FileSys::UDFLib {

struct UDFEntryConfig {
  bool sixteenBitNames = true;
  uint16_t revision = 0x0102;
  uint16_t descriptorVersion = 2;
};

// The ICB flags (4/14.6.8) the builders use.
enum IcbFlag : uint16_t {
  kIcbLongDescriptors = 0x0001,
  kIcbEmbedded = 0x0003,
  kIcbAllocationMask = 0x0007,
  kIcbStream = 0x2000,
};

// The Windows attribute bit that makes a node hidden.
inline constexpr int32_t kHiddenAttribute = 0x02;

class IFileEntryBuilder {
 public:
  virtual ~IFileEntryBuilder() = default;
  // A fresh entry: no extents, every time now, short descriptors, extended attributes on.
  virtual void Reset() = 0;
  virtual void SetFileType(uint8_t type) = 0;
  virtual void AddICBFlags(uint16_t bits) = 0;
  virtual void SetLinkCount(uint16_t count) = 0;
  virtual void SetUniqueID(uint64_t id) = 0;
  virtual void SetTimes(int64_t creation, int64_t modification, int64_t access) = 0;
  // Extended file entries only: the stream directory's entry and its streams' bytes.
  virtual void SetStreamDirectory(const LbAddr& entry, uint64_t streamBytes) = 0;
  // The entry at logical block `block`, into `out` (a whole sector).
  virtual void BuildEntry(uint32_t block, std::span<uint8_t> out) = 0;

  // The entry's data; borrowed until BuildEntry.
  void SetExtents(const ExtentList* extents) { extents_ = extents; }
  // Data kept inside the entry in place of extents.
  void SetEmbeddedData(std::span<const uint8_t> data) { embedded_ = data; }
  void SetShortDescriptors(bool shortDescriptors) { shortDescriptors_ = shortDescriptors; }
  void SetWriteExtendedAttributes(bool on) { writeAttributes_ = on; }

  // Preparations for each kind of node; `entryPartition` is the reference of the entry's own
  // address, which decides between short and long descriptors.
  void SetupDirectoryEntry(const Directory& directory, const ExtentList& extents,
                           uint16_t entryPartition, uint64_t uniqueId);
  void SetupFileEntry(const File& file, const ExtentList& extents, uint16_t entryPartition,
                      uint64_t uniqueId);
  void SetupStreamEntry(const File& stream, const ExtentList& extents, uint16_t entryPartition,
                        uint64_t uniqueId);
  void SetupStreamDirectoryEntry(const ExtentList& extents, uint16_t entryPartition,
                                 uint64_t uniqueId);

 protected:
  explicit IFileEntryBuilder(uint16_t revision) : revision_(revision) {}
  // Writes the extended attributes (if on) and the allocation descriptors after a header of
  // `headerSize` bytes; answers their two lengths and ORs the allocation type into `flags`.
  struct Tail {
    uint32_t attributes;
    uint32_t descriptors;
  };
  Tail WriteTail(std::span<uint8_t> out, size_t headerSize, uint32_t block, uint16_t revision,
                 uint16_t& flags) const;
  uint64_t InformationLength() const;

  uint16_t revision_;
  const ExtentList* extents_ = nullptr;
  std::span<const uint8_t> embedded_;
  bool shortDescriptors_ = true;
  bool writeAttributes_ = true;
};

// A File Entry below 2.00, an Extended File Entry from it; already reset.
std::unique_ptr<IFileEntryBuilder> CreateFileEntryBuilder(uint16_t revision, uint16_t icbFlags,
                                                          std::string implementation);

// Where a node's entry lies and its unique id, as an identifier descriptor names it.
struct IdentifierTarget {
  LbAddr entry{};
  uint64_t uniqueId = 0;
};

// One descriptor of an identifier stream; `tagBlock` is the block in which it starts.
struct IdentifierRecord {
  uint8_t characteristics;
  std::u16string_view name;  // empty for the parent entry
  IdentifierTarget target;
  bool withUniqueId;
};

// The padded length of a descriptor for a name of `nameBytes` encoded bytes (compression id
// excluded; 0 for the parent entry).
size_t FileIdentifierLength(size_t nameBytes, bool parent);
// Writes one descriptor into `out` (at least its padded length) and answers that length.
size_t WriteFileIdentifier(const UDFEntryConfig& config, std::span<uint8_t> out, uint32_t tagBlock,
                           const IdentifierRecord& record);

}  // namespace FileSys::UDFLib
