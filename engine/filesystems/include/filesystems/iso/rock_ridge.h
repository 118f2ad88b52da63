#pragma once
// The System Use Sharing Protocol entries with Rock Ridge content (IEEE P1281 and P1282) that
// go into the System Use area of ISO 9660 directory records: which entries a node gets, and how
// a record's entries are split between the record and its directory's continuation area.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/sector_map.h"

namespace FileSys::ISOLib {

// SUSP 5.1: the continuation entry, which every record whose entries overflow ends with.
inline constexpr size_t kContinuationEntryLength = 28;

// Entries one after the other (each: two signature letters, its length, version 1, its
// content), and where each ends.
class RREntryList {
 public:
  void Clear();
  // Appends an entry of `length` bytes and answers its content, the bytes after the four of
  // the header, zeroed.
  std::span<uint8_t> Add(char first, char second, size_t length);

  std::span<const uint8_t> Bytes() const { return bytes_; }
  size_t GetCount() const { return ends_.size(); }
  // The bytes of the first `count` entries.
  size_t BytesOf(size_t count) const { return count == 0 ? 0 : ends_[count - 1]; }
  size_t GetTotalLength() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> ends_;
};

// What the entries tell of a node. Times: creation, modification, access.
struct RRNode {
  bool directory = false;
  // 1 for a file, 2 + the direct subdirectories for a directory.
  uint32_t links = 1;
  std::array<RecordingDate, 3> times{};
};

// The entries of the record that names a node in its parent: NM when the name is not empty,
// PX and TF. The name is ASCII (the Rock Ridge name rule); any other unit is written as "_".
void BuildItemList(const RRNode& node, std::u16string_view name, RREntryList& list);
// The entries of a directory's own "." record: PX and TF. The root's begin with SP, which
// tells readers that SUSP entries follow `skip` bytes into every System Use area, and end with
// ER, which names the Rock Ridge extension.
void BuildDirectoryList(const RRNode& node, bool root, uint8_t skip, RREntryList& list);

// How the entries of one record are placed.
struct RRSplit {
  size_t keptEntries = 0;
  size_t keptBytes = 0;   // in the record, the continuation entry not counted
  size_t movedBytes = 0;  // in the continuation area; 0: no continuation entry
};

// The split against a record whose fixed part (up to and with its fixed System Use block) is
// `fixedLength` bytes: all entries when they fit, else the first entries that leave room for
// the continuation entry within kMaxRecordLength, the rest moved. KException VX_GENERAL_ERROR
// when not even the continuation entry fits.
RRSplit SplitForRecord(const RREntryList& list, size_t fixedLength);
// The even length of the record with its entries (and its continuation entry).
size_t RecordLength(size_t fixedLength, const RRSplit& split);
// Where the next block of continuation data of `bytes` goes in an area filled so far to
// `used` bytes: a block never crosses a sector boundary. Answers the block's offset.
uint64_t PlaceContinuation(uint64_t used, size_t bytes);

// Writes the kept entries, and for a moved rest a continuation entry, into `out`, and the
// moved entries to `continuation` (the directory's continuation area, no-straddle), where the
// entry says they are. Answers the bytes written into `out`.
size_t WriteSystemUse(const RREntryList& list, const RRSplit& split, std::span<uint8_t> out,
                      SectorWriter& continuation);

// A node's Rock Ridge name, when it is not the node's own name.
struct RRAttribs final : IAttribute {
  static constexpr AttributeKey kKey{"RRAttribs"};
  explicit RRAttribs(KWideString rockRidgeName) : name(std::move(rockRidgeName)) {}
  std::unique_ptr<IAttribute> Clone() const override { return std::make_unique<RRAttribs>(*this); }
  KWideString name;
};

}  // namespace FileSys::ISOLib
