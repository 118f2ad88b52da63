/*
 * Turns the UDF file system of one disc track into a directory tree whose nodes carry where their
 * entries and data lie. Control runs in a fixed order: track bounds, anchor, volume descriptor
 * sequence, partition maps, file set, integrity, revision, then directories from a queue, since
 * later steps use state that earlier ones left in the parser. Blocks named by a partition go
 * through Map, which turns them into absolute sectors. Link chains are bounded by counts and
 * visited sets, because their addresses come from the disc. A volume that cannot be read gives
 * null, while a bad track number or a failed track query throws.
 */
#include "filesystems/udf/udf_session_reader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include "core/byte_view.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/time_convert.h"
#include "devices/disc_blocks.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "devices/tracks.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/disc_sectors.h"
#include "filesystems/udf/ecma167.h"
#include "filesystems/udf/udf_primitives.h"

namespace FileSys::UDFLib {

UDFSessionInfo::UDFSessionInfo() : recordingTime(MakePackedDate(std::time(nullptr))) {}

std::unique_ptr<IAttribute> UDFSessionInfo::Clone() const {
  auto copy = std::make_unique<UDFSessionInfo>(*this);
  // The plain copy shares these three allocations with the original through their shared pointers,
  // so each one held is replaced with a copy of its own. Without this a change made through the
  // clone would show in the original.
  for (auto* file : {&copy->metadataFile, &copy->mirrorFile, &copy->bitmapFile}) {
    if (*file) *file = std::make_shared<AllocAttributes>(**file);
  }
  return copy;
}

KWideString FormatUDFRevision(uint16_t revision) {
  switch (revision) {
    case VX_UDF_102:
    case VX_UDF_150:
    case VX_UDF_200:
    case VX_UDF_201:
    case VX_UDF_250:
    case VX_UDF_260: {
      char text[8];
      // The revision is binary-coded decimal, hence the hex format: 0x0102 prints as 1.02 and
      // 0x0250 as 2.50.
      std::snprintf(text, sizeof text, "%x.%02x", revision >> 8, revision & 0xFF);
      return KWideString::FromAnsi(text);
    }
    default:
      return u"'unknown revision'";
  }
}

namespace {

constexpr uint32_t kBlock = kDiscSectorSize;
// ECMA-167 3/8.4.2.1: anchors 256 sectors from either end of the session.
constexpr uint32_t kAnchorOffset = 256;
// A descriptor read whole may span this much at most.
constexpr uint32_t kMaxDescriptorBytes = 32 * 1024 * 1024;
// Directory contents and the virtual allocation table are read whole into memory.
constexpr uint64_t kMaxDirectoryBytes = 256 * 1024 * 1024;
constexpr uint64_t kMaxTableBytes = 64 * 1024 * 1024;
// Links of one chain (descriptor pointers, integrity extents, file set extents, allocation
// extent descriptors) followed at most, besides the visited sets that stop loops.
constexpr size_t kMaxChainLinks = 4096;
// Sectors of one volume descriptor sequence read at most.
constexpr uint32_t kMaxSequenceSectors = 4096;
// The root is at depth 0, so directories down to depth 999 have their contents read; those at
// depth 1000 are listed but stay empty.
constexpr uint32_t kMaxDepth = 1000;
// The metadata block bitmap covers the entries read in this many blocks at most (2 MiB).
constexpr uint32_t kMaxBitmapBlocks = 1u << 24;
// The VAT's entry may be followed by run-out or padding: it is sought this many sectors back
// from the end of the session.
constexpr uint32_t kVATSearch = 32;
constexpr uint16_t kNoPartition = 0xFFFF;
constexpr uint32_t kUnmapped = 0xFFFFFFFF;
constexpr uint16_t kStrategy4 = 4;
constexpr uint16_t kStrategy4096 = 4096;
// ECMA-167 4/14.6.8: the allocation descriptor kind in the ICB flags.
enum AllocationType : uint16_t { kShort = 0, kLong = 1, kExtended = 2, kEmbedded = 3 };
// ECMA-167 4/14.4.3: file characteristics.
enum Characteristics : uint8_t {
  kHidden = 0x01,
  kDirectory = 0x02,
  kDeleted = 0x04,
  kParent = 0x08
};

// ECMA-167 4/14.5: the allocation extent descriptor; the descriptors follow.
struct AllocationExtentDescriptor {
  Tag tag;
  Le32 previousLocation;
  Le32 descriptorsLength;
};
static_assert(sizeof(AllocationExtentDescriptor) == 24);
constexpr uint16_t kTagAllocationExtent = 258;

std::string_view Chars(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool AllZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// A tag checked as far as the reader relies on it: not blank, of the kind expected.
bool TagIs(core::ByteView bytes, uint16_t id) {
  // The blank test comes first because UDF gives the sparing table tag identifier 0, which a blank
  // sector would otherwise match.
  if (!bytes.Holds(0, sizeof(Tag)) || AllZero(bytes.slice(0, sizeof(Tag)).bytes())) return false;
  return bytes.read<Tag>(0).identifier == id;
}

// OSTA Compressed Unicode (UDF 2.1.1): compression 8 or 254 one byte per character, else two,
// most significant first.
KWideString DecodeOSTA(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  std::u16string text;
  const uint8_t id = bytes[0];
  if (id == 8 || id == 254) {
    for (size_t i = 1; i < bytes.size(); ++i) text += static_cast<char16_t>(bytes[i]);
  } else {
    for (size_t i = 1; i + 1 < bytes.size(); i += 2) {
      text += static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]);
    }
  }
  return KWideString(text);
}

// ECMA-167 1/7.2.12: a d-string, its used length in its last byte.
KWideString DecodeDString(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  // The used length is clamped so that the length byte itself does not end up in the text. A value
  // of 4 takes the compression ID and three 8-bit characters; 0 gives an empty string.
  const size_t used = std::min<size_t>(field.back(), field.size() - 1);
  return DecodeOSTA(field.first(used));
}

uint16_t Suffix(const EntityId& id) {
  return static_cast<uint16_t>(id.suffix[0] | id.suffix[1] << 8);
}

// Compares what stands before the first zero byte, or the full field when there is none, so an
// identifier that merely begins with `text` does not match.
bool Names(const EntityId& id, std::string_view text) {
  const std::string_view held = Chars(std::span(id.identifier));
  return held.substr(0, held.find('\0')) == text;
}

struct Geometry {
  uint32_t start = 0;
  uint32_t end = 0;  // exclusive
  uint8_t medium = 0;
};

// The prevailing descriptors of one volume descriptor sequence, kept as raw bytes because a
// logical volume descriptor can be longer than its fixed part. Main and reserve sequences fill one
// each, so a broken main sequence leaves nothing behind in the reserve's.
struct Held {
  std::optional<std::vector<uint8_t>> primary;
  std::vector<std::vector<uint8_t>> implementationUse;
  std::map<uint16_t, std::vector<uint8_t>> partitions;
  std::optional<std::vector<uint8_t>> logical;
  std::optional<std::vector<uint8_t>> unallocated;
};

// Where a block lies on the disc. `run` is at least 1 in each result of Map, which Allocation
// needs to get ahead in its loop.
struct Mapping {
  uint32_t sector = 0;
  uint32_t run = 0;  // blocks that follow on contiguously, this one included
};

// One entry of the logical volume's partition map table. Its index in `maps_` is the partition
// reference used in allocation descriptors, which need not equal `number`, the partition number
// recorded in the volume. Which of the later fields are filled depends on `kind`.
struct PartitionMap {
  uint16_t kind = 0;
  uint16_t number = 0;
  PartitionDescriptor descriptor{};
  // In blocks. It is the partition's own length at first; ReadVAT replaces it with the number of
  // table entries and ReadMetadata with the metadata file's size in blocks.
  uint32_t length = 0;
  // Index in `maps_` of the physical or sparable map beneath a virtual or metadata one; -1 for the
  // others.
  int base = -1;
  std::vector<uint32_t> vat;
  std::vector<SparingEntry> sparing;
  uint32_t packetLength = 32;
  // Metadata: the metadata file's extents as (bytes, block of the base partition).
  std::vector<Extent> metadataExtents;
  std::vector<Extent> mirrorExtents;
  MetadataPartitionMap metadata{};
};

// An entry read from the disc.
struct Entry {
  bool extended = false;
  uint8_t fileType = 0;
  uint64_t size = 0;
  uint64_t uniqueId = 0;
  std::array<int64_t, 3> times{};  // creation, modification, access
  uint16_t allocation = kShort;
  uint32_t sector = 0;
  uint16_t embeddedOffset = 0;
  std::vector<uint8_t> embedded;
  // As recorded: (length with type bits, block) in `partitions`.
  std::vector<Extent> extents;
  // Runs in step with `extents`: element i is the partition reference of extent i.
  std::vector<uint16_t> partitions;
};

// Holds the state of one read. Read may run once per object: it moves `info_` into the tree at its
// end, and the maps and the visited set are not reset.
class Parser {
 public:
  explicit Parser(DrvLib::MMDevice& device) : sectors_(device) {}

  std::unique_ptr<DirectoryImpl> Read(int32_t track);

 private:
  // Reads an absolute sector; a drive of several recorders that disagree ends the read.
  std::optional<DiscSector> ReadSector(uint32_t sector);
  std::optional<std::vector<uint8_t>> ReadSectors(uint32_t first, uint32_t count);
  bool ReadGeometry(int32_t track);
  bool FindAnchor();
  bool ReadSequence(const ExtentAd& extent, Held& held);
  bool ReadPartitionMaps();
  bool ReadVAT(PartitionMap& map);
  bool ReadMetadata(PartitionMap& map);
  void ReadIntegrity();
  bool ReadFileSet();
  void DeriveRevision();
  std::optional<Mapping> Map(uint16_t partition, uint32_t block, int depth = 0) const;
  // The block of the partition and the sector it maps to; a block of the metadata partition
  // that does not read is read from the mirror when there is one.
  std::optional<DiscSector> ReadBlock(uint16_t partition, uint32_t block, uint32_t& sector);
  std::optional<Entry> ReadEntry(uint16_t partition, uint32_t block);
  bool ReadAllocation(Entry& entry, core::ByteView area, uint16_t partition);
  std::optional<std::vector<uint8_t>> ReadData(const Entry& entry, uint64_t limit);
  std::unique_ptr<AllocAttributes> Allocation(const Entry& entry) const;
  std::optional<uint32_t> FirstSector(const Entry& entry) const;
  void ReadDirectory(Directory& directory, const Entry& entry, uint32_t depth);

  DiscSectors sectors_;
  Geometry geometry_;
  AnchorDescriptor anchor_{};
  PrimaryVolumeDescriptor primary_{};
  std::optional<ImplementationUseDescriptor> implementationUse_;
  std::vector<uint8_t> logical_;
  std::map<uint16_t, PartitionDescriptor> partitions_;
  std::vector<PartitionMap> maps_;
  FileSetDescriptor fileSet_{};
  std::unique_ptr<UDFSessionInfo> info_ = std::make_unique<UDFSessionInfo>();
  std::set<std::pair<uint16_t, uint32_t>> visitedDirectories_;
  // A directory whose contents are still to be read. The pointer is borrowed: the node belongs to
  // the tree that Read is building and must stay alive until the queue is empty.
  struct Pending {
    Directory* directory;
    Entry entry;
    uint32_t depth;
  };
  std::deque<Pending> pending_;
  // Index in `maps_` of the metadata partition, or -1. It is set after the VAT pass and just
  // before ReadMetadata, so ReadBlock and ReadEntry give no metadata treatment before then.
  int metadataMap_ = -1;
};

std::optional<DiscSector> Parser::ReadSector(uint32_t sector) {
  if (auto read = sectors_.TryRead(sector)) return read;
  // Several recorders read as one answer 00/FF/01 when their copies differ: no answer is
  // the disc's then.
  const auto& sense = sectors_.Device().GetSenseCode();
  if ((sense.key & 0x0F) == 0 && sense.asc == 0xFF && sense.ascq == 0x01) {
    throw KException(sectors_.FailureCode());
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Parser::ReadSectors(uint32_t first, uint32_t count) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{count} * kBlock);
  for (uint32_t i = 0; i < count; ++i) {
    const auto sector = ReadSector(first + i);
    if (!sector) return std::nullopt;
    bytes.insert(bytes.end(), sector->begin(), sector->end());
  }
  return bytes;
}

// Takes tracks from 1, or -1 for the last one. No tracks or an empty track returns false, which
// Read turns into null; a number out of range or a failed query throws.
bool Parser::ReadGeometry(int32_t track) {
  auto& device = sectors_.Device();
  const uint16_t count = DrvLib::GetTrackCount(device);
  if (count == 0) return false;
  if (track == -1) track = count;
  if (track < 1 || track > count) throw KException(VX_INVALID_SESSION);
  DrvLib::TrackInformation info{};
  if (!DrvLib::GetTrackInfo(device, track, info)) throw KException(sectors_.FailureCode());
  geometry_.start = info.trackStart;
  // The end is exclusive. With no valid last recorded address the track size stands in: a start of
  // 1000 and a size of 500 give 1500.
  geometry_.end = info.LastRecordedAddressValid() ? info.lastRecordedAddress.value() + 1
                                                  : geometry_.start + info.trackSize.value();
  if (geometry_.end <= geometry_.start) return false;
  geometry_.medium = device.GetMediumType();
  return true;
}

// Looks for anchors at the last sector less 256, at the last sector unless the medium is
// overwritable, and at the start plus 256. For a track of sectors 0 to 9999 these are 9743, 9999
// and 256.
bool Parser::FindAnchor() {
  const uint32_t last = geometry_.end - 1;
  std::vector<uint32_t> candidates;
  if (last >= kAnchorOffset) candidates.push_back(last - kAnchorOffset);
  if (last >= geometry_.start + kAnchorOffset) {
    if (!DrvLib::IsOverwritable(geometry_.medium)) candidates.push_back(last);
    candidates.push_back(geometry_.start + kAnchorOffset);
  }
  bool found = false;
  for (const uint32_t sector : candidates) {
    const auto bytes = ReadSector(sector);
    if (!bytes || !TagIs(core::ByteView(*bytes), kTagAnchor)) continue;
    const auto anchor = core::ByteView(*bytes).read<AnchorDescriptor>(0);
    // The search does not stop at the first anchor: a later one that names other sequences
    // replaces it, so the one near the start has the last word.
    if (!found || anchor.mainSequence.location != anchor_.mainSequence.location ||
        anchor.mainSequence.length != anchor_.mainSequence.length ||
        anchor.reserveSequence.location != anchor_.reserveSequence.location ||
        anchor.reserveSequence.length != anchor_.reserveSequence.length) {
      anchor_ = anchor;
      found = true;
    }
  }
  return found;
}

// The length of a volume descriptor from its tag and fixed part (ECMA-167 3/10): the logical
// volume descriptor's partition maps and the unallocated space descriptor's extents (3/10.8)
// may run on into the sectors that follow.
uint64_t DescriptorLength(core::ByteView first) {
  const auto tag = first.read<Tag>(0);
  if (tag.identifier == kTagLogicalVolume) {
    return uint64_t{sizeof(LogicalVolumeDescriptor)} +
           first.read<LogicalVolumeDescriptor>(0).mapTableLength;
  }
  if (tag.identifier == kTagUnallocatedSpace) {
    return uint64_t{sizeof(UnallocatedSpaceDescriptor)} +
           uint64_t{first.read<UnallocatedSpaceDescriptor>(0).descriptorCount} * sizeof(ExtentAd);
  }
  return 512;
}

// Walks one volume descriptor sequence and keeps the prevailing descriptors in `held`. It ends at
// a terminating descriptor or where the extent runs out. False means the sequence is not to be
// used, even if `held` has been partly filled; for the main sequence, Read then turns to the
// reserve.
bool Parser::ReadSequence(const ExtentAd& extent, Held& held) {
  uint32_t sector = extent.location;
  uint32_t end = sector + extent.length / kBlock;
  if (end < sector) return false;
  std::set<uint32_t> pointers;
  uint32_t read = 0;
  bool any = false;
  while (sector < end) {
    if (++read > kMaxSequenceSectors) return false;
    const auto bytes = ReadSector(sector);
    // One unreadable sector does not end the walk, since the descriptor lost may not be a needed
    // one; `complete` in Read judges that afterwards. At the end of the track there is nothing
    // left to go on to.
    if (!bytes) {
      if (sector + 1 >= geometry_.end) return false;
      ++sector;
      continue;
    }
    const core::ByteView first(*bytes);
    if (AllZero(first.slice(0, sizeof(Tag)).bytes())) return false;
    const auto tag = first.read<Tag>(0);
    const uint64_t length = DescriptorLength(first);
    std::vector<uint8_t> descriptor(bytes->begin(), bytes->end());
    uint32_t span = 1;
    // A length of 5000 bytes spans three 2048-byte sectors. A descriptor that is too long, runs
    // past the extent or has a sector that does not read is passed over by a single sector, since
    // its claimed span is not known to hold.
    if (length > kBlock) {
      span = static_cast<uint32_t>((length + kBlock - 1) / kBlock);
      if (length > kMaxDescriptorBytes || span > end - sector) {
        ++sector;
        continue;
      }
      const auto more = ReadSectors(sector + 1, span - 1);
      if (!more) {
        ++sector;
        continue;
      }
      descriptor.insert(descriptor.end(), more->begin(), more->end());
    }
    // Brings the bytes to the descriptor's own length, so that a long one does not carry the rest
    // of its last sector, but keeps at least 512 for the fixed structures read from it.
    descriptor.resize(static_cast<size_t>(std::max<uint64_t>(length, 512)));
    const auto sequenceOf = [](const std::vector<uint8_t>& d) {
      return core::ByteView(d).read<Le32>(sizeof(Tag)).value();
    };
    switch (tag.identifier) {
      case kTagVolumePointer: {
        const auto next = first.read<ExtentAd>(sizeof(Tag) + 4);
        if (!pointers.insert(next.location).second || pointers.size() > kMaxChainLinks) {
          return false;
        }
        sector = next.location;
        end = sector + next.length / kBlock;
        if (end < sector) return false;
        continue;
      }
      case kTagTerminating:
        return any;
      case kTagPrimaryVolume:
        // The higher sequence number prevails, and between equal ones the later: with numbers 3, 5
        // and 5 the third descriptor is kept. Partition descriptors compete in this way per
        // partition number.
        if (!held.primary || sequenceOf(descriptor) >= sequenceOf(*held.primary)) {
          held.primary = descriptor;
        }
        break;
      case kTagImplementationUse:
        if (std::find(held.implementationUse.begin(), held.implementationUse.end(), descriptor) ==
            held.implementationUse.end()) {
          held.implementationUse.push_back(descriptor);
        }
        break;
      case kTagPartition: {
        const auto pd = core::ByteView(descriptor).read<PartitionDescriptor>(0);
        auto& slot = held.partitions[pd.partitionNumber];
        if (slot.empty() || sequenceOf(descriptor) >= sequenceOf(slot)) slot = descriptor;
        break;
      }
      case kTagLogicalVolume:
        if (!held.logical || sequenceOf(descriptor) >= sequenceOf(*held.logical)) {
          held.logical = descriptor;
        }
        break;
      case kTagUnallocatedSpace:
        if (!held.unallocated || sequenceOf(descriptor) >= sequenceOf(*held.unallocated)) {
          held.unallocated = descriptor;
        }
        break;
      default:
        return false;
    }
    any = true;
    sector += span;
  }
  return any;
}

// Turns a block of a partition reference into an absolute sector and the number of blocks that
// follow it without a break. Virtual and metadata maps call it again on their base map, which
// ReadPartitionMaps has limited to physical or sparable kinds, so one level of nesting suffices
// and the depth test is a backstop.
std::optional<Mapping> Parser::Map(uint16_t partition, uint32_t block, int depth) const {
  if (partition == kNoPartition) {
    if (block >= geometry_.end) return std::nullopt;
    return Mapping{block, geometry_.end - block};
  }
  if (partition >= maps_.size() || depth > 2) return std::nullopt;
  const PartitionMap& map = maps_[partition];
  switch (map.kind) {
    case kPartitionPhysical: {
      if (block >= map.length) return std::nullopt;
      const uint32_t sector = map.descriptor.start + block;
      if (sector < block) return std::nullopt;
      return Mapping{sector, map.length - block};
    }
    case kPartitionSparable: {
      if (block >= map.length) return std::nullopt;
      // UDF 2.2.12: a packet moved elsewhere is found by its first block.
      const uint32_t packet = block - block % map.packetLength;
      // With packets of 32, block 70 lies 6 into the packet at 64. If that packet was moved, the
      // result is its new place plus 6, with 26 blocks left in the run.
      const uint32_t within = block - packet;
      for (const auto& entry : map.sparing) {
        if (entry.original == packet) {
          return Mapping{entry.mapped + within, map.packetLength - within};
        }
      }
      // The run ends with the packet here too, because the next one may have been moved.
      return Mapping{map.descriptor.start + block, map.packetLength - within};
    }
    case kPartitionVirtual: {
      if (block >= map.vat.size() || map.vat[block] == kUnmapped) return std::nullopt;
      const auto mapped = Map(static_cast<uint16_t>(map.base), map.vat[block], depth + 1);
      if (!mapped) return std::nullopt;
      // Neighbouring virtual blocks can lie far apart, so a run is one block.
      return Mapping{mapped->sector, 1};
    }
    case kPartitionMetadata: {
      // Walks the metadata file's extents by byte offset. With 2048-byte blocks and two extents of
      // 65536 bytes, block 40 is byte 81920, that is 16384 into the second extent: block 8 there,
      // with 24 left.
      uint64_t at = uint64_t{block} * kBlock;
      for (const Extent& e : map.metadataExtents) {
        if (at < e.Bytes()) {
          if (e.Type() != 0) return std::nullopt;
          const auto within = static_cast<uint32_t>(at / kBlock);
          const auto mapped = Map(static_cast<uint16_t>(map.base), e.start + within, depth + 1);
          if (!mapped) return std::nullopt;
          const uint32_t left = (e.Bytes() + kBlock - 1) / kBlock - within;
          return Mapping{mapped->sector, std::min(left, mapped->run)};
        }
        at -= e.Bytes();
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<DiscSector> Parser::ReadBlock(uint16_t partition, uint32_t block, uint32_t& sector) {
  const auto mapped = Map(partition, block);
  if (!mapped) return std::nullopt;
  // Set from the first mapping and kept when the mirror supplies the bytes, so callers see the
  // sector that the metadata extents give either way.
  sector = mapped->sector;
  if (auto bytes = ReadSector(mapped->sector)) return bytes;
  if (metadataMap_ < 0 || partition != metadataMap_ || maps_[metadataMap_].mirrorExtents.empty()) {
    return std::nullopt;
  }
  auto& map = maps_[metadataMap_];
  // Map looks just at metadataExtents, so the mirror's extents take their place for one call and
  // go back before anything else uses the map.
  std::swap(map.metadataExtents, map.mirrorExtents);
  const auto again = Map(partition, block);
  std::swap(map.metadataExtents, map.mirrorExtents);
  if (!again) return std::nullopt;
  return ReadSector(again->sector);
}

// Builds `maps_` from the table in the logical volume descriptor, in table order because
// references are indexes into it. The maps are read first, then virtual and metadata ones are tied
// to their base, and after that the VAT and metadata files are read, which needs the bases to map
// blocks. False rejects the volume.
bool Parser::ReadPartitionMaps() {
  const core::ByteView lvd(logical_);
  const auto header = lvd.read<LogicalVolumeDescriptor>(0);
  const uint32_t count = header.mapCount;
  if (count == 0 || header.mapTableLength > lvd.size() - sizeof(LogicalVolumeDescriptor)) {
    return false;
  }
  const core::ByteView table = lvd.slice(sizeof(LogicalVolumeDescriptor), header.mapTableLength);
  size_t at = 0;
  bool virtualSeen = false;
  bool metadataSeen = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!table.Holds(at, 2)) return false;
    const uint8_t type = table[at];
    const uint8_t length = table[at + 1];
    if (!table.Holds(at, length) || length == 0) return false;
    PartitionMap map;
    if (type == 1 && length == sizeof(Type1PartitionMap)) {
      map.kind = kPartitionPhysical;
      map.number = table.read<Type1PartitionMap>(at).partitionNumber;
    } else if (type == 2 && length == sizeof(VirtualPartitionMap)) {
      const auto id = table.read<VirtualPartitionMap>(at).identifier;
      map.number = table.read<VirtualPartitionMap>(at).partitionNumber;
      if (Names(id, "*UDF Virtual Partition")) {
        // At most one virtual or metadata map is accepted; the parser has room for one metadata
        // index and one VAT sector.
        if (virtualSeen || metadataSeen) return false;
        map.kind = kPartitionVirtual;
        virtualSeen = true;
      } else if (Names(id, "*UDF Sparable Partition")) {
        if (virtualSeen) return false;
        const auto sparable = table.read<SparablePartitionMap>(at);
        map.kind = kPartitionSparable;
        // The map's own packet length: UDF 2.2.9 allows 32 only, and older discs wrote 16.
        map.packetLength = sparable.packetLength == 0 ? 32u : uint32_t{sparable.packetLength};
        if (sparable.tableCount == 0) return false;
        const uint32_t size = sparable.tableSize;
        if (size < sizeof(SparingTable) || size > kMaxDescriptorBytes) return false;
        const uint32_t location = sparable.tableLocations[0];
        const auto bytes = ReadSectors(location, (size + kBlock - 1) / kBlock);
        if (!bytes) return false;
        const core::ByteView sparing(*bytes);
        if (!TagIs(sparing, kTagSparingTable)) return false;
        const auto head = sparing.read<SparingTable>(0);
        // The count recorded in the table is cut to what the map's table size can hold, so the
        // loop stays within the bytes read.
        const size_t entries = std::min<size_t>(
            head.reallocationTableLength, (size - sizeof(SparingTable)) / sizeof(SparingEntry));
        for (size_t e = 0; e < entries; ++e) {
          const auto entry =
              sparing.read<SparingEntry>(sizeof(SparingTable) + e * sizeof(SparingEntry));
          if (entry.original < 0xFFFFFFF0) map.sparing.push_back(entry);
        }
        if (info_->sparingTableLocation == 0) info_->sparingTableLocation = location;
      } else if (Names(id, "*UDF Metadata Partition")) {
        if (virtualSeen || metadataSeen) return false;
        map.kind = kPartitionMetadata;
        map.metadata = table.read<MetadataPartitionMap>(at);
        metadataSeen = true;
      } else {
        return false;
      }
    } else {
      return false;
    }
    at += length;
    // The partition is looked up by number. When the number matches none but the volume has a
    // single partition, that one is taken; with several there is no telling which is meant.
    if (const auto it = partitions_.find(map.number); it != partitions_.end()) {
      map.descriptor = it->second;
    } else if (partitions_.size() == 1) {
      map.descriptor = partitions_.begin()->second;
    } else {
      return false;
    }
    map.length = map.descriptor.length;
    maps_.push_back(std::move(map));
  }

  // A virtual or metadata map lives on the one other map of its partition number.
  for (size_t i = 0; i < maps_.size(); ++i) {
    PartitionMap& map = maps_[i];
    if (map.kind != kPartitionVirtual && map.kind != kPartitionMetadata) continue;
    // In a table of a sparable map followed by a metadata map, both naming partition 0, the
    // metadata map gets base 0. Finding no other map of that number, or more than one, rejects the
    // volume.
    int base = -1;
    for (size_t j = 0; j < maps_.size(); ++j) {
      if (j == i || maps_[j].number != map.number) continue;
      if (base != -1) return false;
      base = static_cast<int>(j);
    }
    if (base == -1) return false;
    const uint16_t baseKind = maps_[base].kind;
    if (baseKind != kPartitionPhysical &&
        !(map.kind == kPartitionMetadata && baseKind == kPartitionSparable)) {
      return false;
    }
    map.base = base;
  }
  for (auto& map : maps_) {
    if (map.kind == kPartitionVirtual && !ReadVAT(map)) return false;
  }
  for (size_t i = 0; i < maps_.size(); ++i) {
    if (maps_[i].kind != kPartitionMetadata) continue;
    metadataMap_ = static_cast<int>(i);
    if (!ReadMetadata(maps_[i])) return false;
  }
  return true;
}

// Looks for the virtual allocation table back from the end of the track, trying up to 32 sectors,
// and takes the first whose entry has a fitting file type, readable data and a size that works
// out. Blocks go through the base map, as the virtual map has no table yet.
bool Parser::ReadVAT(PartitionMap& map) {
  const PartitionMap& base = maps_[map.base];
  const uint32_t last = geometry_.end - 1;
  if (last < base.descriptor.start) return false;
  // UDF 2.2.11: the VAT's entry is the last sector recorded; run-out and padding may follow.
  for (uint32_t back = 0; back < kVATSearch && back <= last - base.descriptor.start; ++back) {
    const uint32_t block = last - back - base.descriptor.start;
    const auto entry = ReadEntry(static_cast<uint16_t>(map.base), block);
    if (!entry || (entry->fileType != kFileTypeUnspecified && entry->fileType != kFileTypeVAT)) {
      continue;
    }
    const auto bytes = ReadData(*entry, kMaxTableBytes);
    if (!bytes) continue;
    size_t from = 0;
    size_t to = bytes->size();
    // One file type puts a header before the table and the other a trailer after it. With a header
    // of 152 bytes, a file of 1152 bytes holds (1152 - 152) / 4 = 250 entries.
    if (entry->fileType == kFileTypeVAT) {
      if (bytes->size() < sizeof(VATHeader)) continue;
      const auto header = core::ByteView(*bytes).read<VATHeader>(0);
      from = size_t{header.headerLength};
      if (from < sizeof(VATHeader) || from > to) continue;
    } else {
      if (to < sizeof(VATTrailer)) continue;
      to -= sizeof(VATTrailer);
    }
    if ((to - from) % 4 != 0) continue;
    map.vat.resize((to - from) / 4);
    std::memcpy(map.vat.data(), bytes->data() + from, to - from);
    for (auto& v : map.vat) v = Le32(v).value();
    map.length = static_cast<uint32_t>(map.vat.size());
    info_->vatSector = entry->sector;
    return true;
  }
  return false;
}

// Finds the metadata file and its mirror and hands their extents to Map and ReadBlock. One of the
// two is enough: with the main file gone the mirror's extents serve as the metadata extents as
// well. The bitmap file is optional and does not affect the result.
bool Parser::ReadMetadata(PartitionMap& map) {
  const auto base = static_cast<uint16_t>(map.base);
  const auto extentsOf = [&](uint32_t block, uint8_t type, Entry& out) {
    const auto entry = ReadEntry(base, block);
    if (!entry || entry->fileType != type || entry->allocation == kEmbedded) return false;
    // Every block of the file must be there for the tree to be read through it.
    for (size_t i = 0; i < entry->extents.size(); ++i) {
      // Map sends these extents through the base partition without looking at their own reference,
      // so one in another partition would lead to the wrong sectors.
      if (entry->partitions[i] != base) return false;
    }
    out = *entry;
    return true;
  };
  Entry metadata;
  Entry mirror;
  const bool haveMetadata = extentsOf(map.metadata.metadataFile, kFileTypeMetadata, metadata);
  const bool haveMirror = extentsOf(map.metadata.mirrorFile, kFileTypeMetadataMirror, mirror);
  if (!haveMetadata && !haveMirror) return false;
  const Entry& used = haveMetadata ? metadata : mirror;
  map.metadataExtents = used.extents;
  if (haveMirror) map.mirrorExtents = mirror.extents;
  map.length = static_cast<uint32_t>(std::min<uint64_t>(used.size / kBlock, UINT32_MAX));
  info_->metadataFile = Allocation(used);
  info_->metadataFileSector = FirstSector(used).value_or(0);
  if (haveMirror) info_->mirrorFile = Allocation(mirror);
  if (map.metadata.bitmapFile != kUnmapped) {
    if (const auto bitmap = ReadEntry(base, map.metadata.bitmapFile);
        bitmap && bitmap->fileType == kFileTypeMetadataBitmap) {
      info_->bitmapFile = Allocation(*bitmap);
    }
  }
  return true;
}

// Reads the file entry or extended file entry at a block and gathers its allocation. Nothing comes
// back when the block does not map or read, holds another kind of descriptor, uses another ICB
// strategy, or claims more than the block holds; ReadDirectory then lists the child as unreadable.
std::optional<Entry> Parser::ReadEntry(uint16_t partition, uint32_t block) {
  if (!Map(partition, block)) return std::nullopt;
  if (metadataMap_ >= 0 && partition == metadataMap_ && block < kMaxBitmapBlocks) {
    auto& bitmap = info_->metadataBitmap;
    // Bits start as ones and are cleared for blocks where an entry is sought: block 70 clears bit
    // 6 of word 2. This happens before the read, so an entry that fails to read still has its bit
    // cleared.
    if (bitmap.size() <= block / 32) bitmap.resize(block / 32 + 1, 0xFFFFFFFF);
    bitmap[block / 32] &= ~(1u << (block % 32));
  }
  Entry entry;
  const auto bytes = ReadBlock(partition, block, entry.sector);
  if (!bytes) return std::nullopt;
  const core::ByteView view(*bytes);
  size_t head = 0;
  uint32_t eaLength = 0;
  uint32_t adLength = 0;
  IcbTag icb{};
  if (TagIs(view, kTagFileEntry)) {
    const auto fe = view.read<FileEntry>(0);
    head = sizeof(FileEntry);
    icb = fe.icb;
    eaLength = fe.extendedAttributesLength;
    adLength = fe.allocationDescriptorsLength;
    entry.size = fe.informationLength;
    entry.uniqueId = fe.uniqueId;
    const int64_t modified = UDFTimestampToTime(fe.modificationTime);
    // A plain file entry has no creation time, so the modification time stands in for it.
    entry.times = {modified, modified, UDFTimestampToTime(fe.accessTime)};
  } else if (TagIs(view, kTagExtendedFileEntry)) {
    const auto efe = view.read<ExtendedFileEntry>(0);
    entry.extended = true;
    head = sizeof(ExtendedFileEntry);
    icb = efe.icb;
    eaLength = efe.extendedAttributesLength;
    adLength = efe.allocationDescriptorsLength;
    entry.size = efe.informationLength;
    entry.uniqueId = efe.uniqueId;
    entry.times = {UDFTimestampToTime(efe.creationTime), UDFTimestampToTime(efe.modificationTime),
                   UDFTimestampToTime(efe.accessTime)};
  } else {
    return std::nullopt;
  }
  if (icb.strategyType != kStrategy4 && icb.strategyType != kStrategy4096) return std::nullopt;
  // Each length is held to a block first, so the sum of the two with the fixed part cannot
  // overflow.
  if (eaLength > kBlock || adLength > kBlock || !view.Holds(head + eaLength, adLength)) {
    return std::nullopt;
  }
  entry.fileType = icb.fileType;
  entry.allocation = icb.flags & 0x07;
  const core::ByteView area = view.slice(head + eaLength, adLength);
  switch (entry.allocation) {
    case kEmbedded:
      entry.embeddedOffset = static_cast<uint16_t>(head + eaLength);
      // Embedded data cannot be longer than the area that holds it; without the cut the copy would
      // run past the area.
      entry.size = std::min<uint64_t>(entry.size, adLength);
      entry.embedded.assign(area.bytes().begin(), area.bytes().begin() + entry.size);
      break;
    case kShort:
    case kLong:
      // A list that breaks off leaves the extents found before the break, and ReadData refuses the
      // entry when they hold fewer bytes than its size.
      ReadAllocation(entry, area, partition);
      break;
    default:
      entry.size = 0;
      break;
  }
  return entry;
}

// Collects the extents from the descriptor area and from the blocks it continues in. A short
// descriptor has no partition of its own and takes `partition`; a long one names its own. Returns
// false when a continuation cannot be followed, with what was found so far left in `entry`.
bool Parser::ReadAllocation(Entry& entry, core::ByteView area, uint16_t partition) {
  const bool isLong = entry.allocation == kLong;
  const size_t step = isLong ? sizeof(LongAd) : sizeof(ShortAd);
  std::set<std::pair<uint16_t, uint32_t>> continued;
  // Lives outside the loop because `area` points into it on the following pass.
  std::optional<DiscSector> holder;
  for (size_t links = 0;; ++links) {
    std::optional<std::pair<uint16_t, uint32_t>> next;
    uint32_t nextBytes = 0;
    for (size_t at = 0; area.Holds(at, step); at += step) {
      uint32_t length = 0;
      uint32_t block = 0;
      uint16_t reference = partition;
      if (isLong) {
        const auto ad = area.read<LongAd>(at);
        length = ad.length;
        block = ad.location.block;
        reference = ad.location.partition;
      } else {
        const auto ad = area.read<ShortAd>(at);
        length = ad.length;
        block = ad.position;
      }
      const Extent extent{length, block};
      // A length of zero ends the list, whatever its type bits say, so this test comes before the
      // one for a continuation.
      if (extent.Bytes() == 0) break;
      if (extent.Type() == 3) {
        next = std::make_pair(reference, block);
        nextBytes = extent.Bytes();
        break;
      }
      entry.extents.push_back(extent);
      entry.partitions.push_back(reference);
    }
    if (!next) return true;
    // ECMA-167 4/12.3: the list goes on in an allocation extent descriptor of one block.
    if (nextBytes > kBlock || links >= kMaxChainLinks || !continued.insert(*next).second) {
      return false;
    }
    uint32_t sector = 0;
    holder = ReadBlock(next->first, next->second, sector);
    if (!holder) return false;
    const core::ByteView aed(*holder);
    if (!TagIs(aed, kTagAllocationExtent)) return false;
    const uint32_t bytes = aed.read<AllocationExtentDescriptor>(0).descriptorsLength;
    if (!aed.Holds(sizeof(AllocationExtentDescriptor), bytes)) return false;
    area = aed.slice(sizeof(AllocationExtentDescriptor), bytes);
  }
}

// Gives the file's bytes in full or nothing; callers pass the most they will hold in memory.
// Embedded data skips the limit, being no larger than a block.
std::optional<std::vector<uint8_t>> Parser::ReadData(const Entry& entry, uint64_t limit) {
  if (entry.allocation == kEmbedded) return entry.embedded;
  if (entry.size > limit) return std::nullopt;
  // Grown by what is read, never by the size the entry claims.
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < entry.extents.size() && bytes.size() < entry.size; ++i) {
    const Extent& e = entry.extents[i];
    const uint64_t take = std::min<uint64_t>(e.Bytes(), entry.size - bytes.size());
    // Extents without recorded data read as zeros, which keeps the bytes after them at their
    // offsets.
    if (e.Type() != 0) {
      bytes.resize(bytes.size() + static_cast<size_t>(take), 0);
      continue;
    }
    uint64_t done = 0;
    for (uint32_t b = 0; done < take; ++b) {
      uint32_t at = 0;
      const auto sector = ReadBlock(entry.partitions[i], e.start + b, at);
      if (!sector) return std::nullopt;
      const auto part = static_cast<size_t>(std::min<uint64_t>(kBlock, take - done));
      bytes.insert(bytes.end(), sector->begin(), sector->begin() + part);
      done += part;
    }
  }
  if (bytes.size() < entry.size) return std::nullopt;
  return bytes;
}

// Describes an entry read from the disc in absolute sectors, flagged as recorded and with nothing
// to write. It goes through Map, so the maps its extents refer to must be in place.
std::unique_ptr<AllocAttributes> Parser::Allocation(const Entry& entry) const {
  auto alloc = std::make_unique<AllocAttributes>();
  alloc->entryRecorded = true;
  alloc->extentsRecorded = true;
  alloc->writeEntry = false;
  alloc->writeData = false;
  alloc->entrySector = entry.sector;
  alloc->uniqueId = entry.uniqueId;
  if (entry.allocation == kEmbedded) {
    alloc->embeddedOffset = entry.embeddedOffset;
    alloc->embeddedData = entry.embedded;
    return alloc;
  }
  // Physical sectors: an extent is cut where its blocks stop following one another on the
  // disc (a virtual partition maps block by block). Extents without data keep their place
  // with no sector, so that the bytes after them stay where they are.
  ExtentList& list = alloc->extents;
  for (size_t i = 0; i < entry.extents.size(); ++i) {
    const Extent& e = entry.extents[i];
    const uint32_t type = e.Type() << Extent::kTypeShift;
    if (e.Type() == 2) {
      list.Add({e.length, 0});
      continue;
    }
    uint32_t left = e.Bytes();
    uint32_t block = e.start;
    bool lost = false;
    while (left > 0) {
      const auto mapped = Map(entry.partitions[i], block);
      if (!mapped) {
        lost = true;
        break;
      }
      // The run is widened to 64 bits since its byte count can pass 32 bits. With 2048-byte
      // blocks, a 5000-byte extent in a virtual partition is cut into pieces of 2048, 2048 and 904
      // bytes, one block each.
      const uint64_t runBytes = uint64_t{mapped->run} * kBlock;
      const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(left, runBytes));
      ExtentList piece;
      piece.Add({bytes | type, mapped->sector});
      list.Append(piece);
      left -= bytes;
      block += (bytes + kBlock - 1) / kBlock;
    }
    if (lost) break;  // what follows an extent that maps nowhere has no place either
  }
  return alloc;
}

// Gives where the data starts. Embedded data lies in the entry's own sector, which also stands in
// for an entry without extents; nothing comes back when the first extent does not map.
std::optional<uint32_t> Parser::FirstSector(const Entry& entry) const {
  if (entry.allocation == kEmbedded || entry.extents.empty()) return entry.sector;
  const auto mapped = Map(entry.partitions[0], entry.extents[0].start);
  if (!mapped) return std::nullopt;
  return mapped->sector;
}

// Lists one directory from its file identifier descriptors and queues its subdirectories rather
// than calling itself, so nesting on the disc does not use up the stack. Nodes have their
// attributes when they are added; just the contents of subdirectories wait for the queue in Read.
void Parser::ReadDirectory(Directory& directory, const Entry& entry, uint32_t depth) {
  const auto bytes = ReadData(entry, kMaxDirectoryBytes);
  if (!bytes) {
    // Its identifiers did not read: it stays, empty, but marked as the file whose entry did
    // not read, so that importing or verifying it does not take it for a good empty folder.
    directory.AddAttribute(UnreadableEntryAttr::kKey, std::make_unique<UnreadableEntryAttr>());
    return;
  }
  const core::ByteView view(*bytes);
  struct Child {
    Directory* directory;
    Entry entry;
  };
  std::vector<Child> children;
  for (size_t at = 0; view.Holds(at, sizeof(FileIdentifierDescriptor));) {
    const core::ByteView rest = view.slice(at);
    if (!TagIs(rest, kTagFileIdentifier)) break;
    const auto fid = rest.read<FileIdentifierDescriptor>(0);
    const size_t length =
        sizeof(FileIdentifierDescriptor) + fid.implementationUseLength + fid.identifierLength;
    // Descriptors are padded to four bytes: a 38-byte fixed part and a 5-byte name make 43, and
    // the next starts at 44. The last one may lack its padding, so the step is cut to what is
    // left.
    const size_t padded = (length + 3) & ~size_t{3};
    if (!rest.Holds(0, length)) break;
    at += std::min(padded, rest.size());
    if (fid.characteristics & (kParent | kDeleted)) continue;
    const Extent icbExtent{fid.icb.length, fid.icb.location.block};
    if (icbExtent.Bytes() == 0) continue;
    const auto id = rest.slice(sizeof(FileIdentifierDescriptor) + fid.implementationUseLength,
                               fid.identifierLength);
    KWideString name = SafeDiscName(DecodeOSTA(id.bytes()));

    const uint16_t reference = fid.icb.location.partition;
    const uint32_t block = fid.icb.location.block;
    auto child = ReadEntry(reference, block);
    int32_t attributes = (fid.characteristics & kHidden) ? 0x02 : 0;
    // The identifier and the entry must both say directory; where they differ the child is listed
    // as a file.
    const bool isDirectory =
        (fid.characteristics & kDirectory) && child && child->fileType == kFileTypeDirectory;
    if (!child) {
      // Listed still, as an empty file; but marked, so that reading, importing or verifying
      // it fails instead of taking it for a good empty file.
      auto node = NewFile(KWideString(), FileTimes(0, 0, 0), attributes, 0);
      node->AddAttribute(UnreadableEntryAttr::kKey, std::make_unique<UnreadableEntryAttr>());
      directory.AddChild(std::move(name), std::move(node));
      continue;
    }
    const FileTimes times(child->times[0], child->times[1], child->times[2]);
    if (isDirectory) {
      auto node = NewDirectory(times, attributes | kAttributeDirectory);
      node->AddAttribute(AllocAttributes::kKey, Allocation(*child));
      node->AddAttribute(DirectoryAllocAttr::kKey,
                         std::make_unique<DirectoryAllocAttr>(
                             static_cast<int32_t>(FirstSector(*child).value_or(child->sector)),
                             static_cast<uint32_t>(std::min<uint64_t>(child->size, UINT32_MAX))));
      auto& added = directory.AddChild(std::move(name), std::move(node));
      // A directory named a second time (a cycle, or a link the disc should not have) stays
      // empty there.
      if (visitedDirectories_.insert({reference, block}).second) {
        children.push_back({added.AsDirectory(), std::move(*child)});
      }
      continue;
    }
    auto node = NewFile(KWideString(), times, attributes,
                        static_cast<int64_t>(std::min<uint64_t>(child->size, INT64_MAX)));
    if (const auto first = FirstSector(*child)) node->SetAddress(static_cast<int32_t>(*first));
    node->AddAttribute(AllocAttributes::kKey, Allocation(*child));
    directory.AddChild(std::move(name), std::move(node));
  }
  if (depth + 1 >= kMaxDepth) return;
  for (auto& child : children) {
    pending_.push_back({child.directory, std::move(child.entry), depth + 1});
  }
}

// Follows the file set descriptors block by block and through their next extents, and keeps the
// one with the highest file set number, then the highest descriptor number. The walk ends at a
// block that does not read, is of another kind or was seen before; that is a failure just when
// nothing was found until then.
bool Parser::ReadFileSet() {
  const auto header = core::ByteView(logical_).read<LogicalVolumeDescriptor>(0);
  const LongAd& location = header.fileSetLocation;
  uint16_t reference = location.location.partition;
  uint32_t block = location.location.block;
  uint32_t left = Extent{location.length, 0}.Bytes() / kBlock;
  if (left == 0) left = 1;
  std::set<std::pair<uint16_t, uint32_t>> seen;
  bool found = false;
  for (size_t links = 0; links < kMaxChainLinks && left > 0; ++links) {
    if (!seen.insert({reference, block}).second) break;
    uint32_t sector = 0;
    const auto bytes = ReadBlock(reference, block, sector);
    if (!bytes || !TagIs(core::ByteView(*bytes), kTagFileSet)) break;
    const auto fsd = core::ByteView(*bytes).read<FileSetDescriptor>(0);
    if (!found || fsd.fileSetNumber > fileSet_.fileSetNumber ||
        (fsd.fileSetNumber == fileSet_.fileSetNumber &&
         fsd.fileSetDescriptorNumber > fileSet_.fileSetDescriptorNumber)) {
      fileSet_ = fsd;
      info_->fileSetDescriptorSector = sector;
      found = true;
    }
    const Extent next{fsd.nextExtent.length, fsd.nextExtent.location.block};
    if (next.Bytes() != 0) {
      reference = fsd.nextExtent.location.partition;
      block = next.start;
      left = std::max<uint32_t>(1, next.Bytes() / kBlock);
      continue;
    }
    ++block;
    --left;
  }
  info_->fileSetDescriptorLength = Extent{location.length, 0}.Bytes();
  return found;
}

// Follows the logical volume integrity sequence and takes the last descriptor that reads as the
// current one. Its locations are absolute sectors and do not go through Map. Finding none is no
// failure: the counts and the next unique ID keep their defaults.
void Parser::ReadIntegrity() {
  const auto header = core::ByteView(logical_).read<LogicalVolumeDescriptor>(0);
  uint32_t sector = header.integritySequence.location;
  uint32_t left = header.integritySequence.length / kBlock;
  std::set<uint32_t> seen;
  std::optional<std::vector<uint8_t>> last;
  for (size_t links = 0; links < kMaxChainLinks && left > 0; ++links) {
    if (!seen.insert(sector).second) break;
    const auto bytes = ReadSector(sector);
    if (!bytes || !TagIs(core::ByteView(*bytes), kTagIntegrity)) break;
    last.emplace(bytes->begin(), bytes->end());
    const auto lvid = core::ByteView(*bytes).read<IntegrityDescriptor>(0);
    if (lvid.nextExtent.length != 0) {
      sector = lvid.nextExtent.location;
      left = lvid.nextExtent.length / kBlock;
      continue;
    }
    ++sector;
    --left;
  }
  if (!last) return;
  const core::ByteView view(*last);
  const auto lvid = view.read<IntegrityDescriptor>(0);
  info_->nextUniqueId = lvid.nextUniqueId;
  // Two 32-bit tables with a value per partition, free space and size, come before the
  // implementation use, hence 8 bytes each: two partitions put it 16 bytes past the fixed part.
  const uint64_t use = sizeof(IntegrityDescriptor) + uint64_t{lvid.partitionCount} * 8;
  if (use < view.size() &&
      view.Holds(static_cast<size_t>(use), sizeof(IntegrityImplementationUse))) {
    const auto impl = view.read<IntegrityImplementationUse>(static_cast<size_t>(use));
    info_->fileCount = impl.fileCount;
    info_->directoryCount = impl.directoryCount;
  }
}

void Parser::DeriveRevision() {
  // UDF 2.1.5.3 and 2.1.5.2: the suffixes of the domain identifier and of the UDF identifiers
  // carry the revision; an implementation identifier's suffix is the writer's own and no
  // revision. The domain's counts first.
  const auto lvd = core::ByteView(logical_).read<LogicalVolumeDescriptor>(0);
  uint16_t revision = Suffix(lvd.domainIdentifier);
  if (revision == 0 && implementationUse_ &&
      Names(implementationUse_->implementationIdentifier, "*UDF LV Info")) {
    revision = Suffix(implementationUse_->implementationIdentifier);
  }
  if (revision == 0) revision = Suffix(fileSet_.domainIdentifier);
  info_->revision = revision;
}

std::unique_ptr<DirectoryImpl> Parser::Read(int32_t track) {
  if (!ReadGeometry(track)) return nullptr;
  sectors_.SetEnd(geometry_.end);
  if (!FindAnchor()) return nullptr;
  // A sequence without the descriptors a volume needs (one of them did not read) is no
  // better than none: the reserve sequence holds them too.
  const auto complete = [](const Held& h) {
    return h.primary && h.logical && !h.partitions.empty();
  };
  Held main;
  Held reserve;
  // The reserve sequence is read just when the main one fails, into a separate Held so that the
  // two do not mix.
  const bool haveMain = ReadSequence(anchor_.mainSequence, main) && complete(main);
  const bool haveReserve =
      !haveMain && ReadSequence(anchor_.reserveSequence, reserve) && complete(reserve);
  if (!haveMain && !haveReserve) return nullptr;
  Held& held = haveMain ? main : reserve;
  primary_ = core::ByteView(*held.primary).read<PrimaryVolumeDescriptor>(0);
  logical_ = std::move(*held.logical);
  if (!held.implementationUse.empty()) {
    implementationUse_ =
        core::ByteView(held.implementationUse.front()).read<ImplementationUseDescriptor>(0);
  }
  for (const auto& [number, bytes] : held.partitions) {
    partitions_[number] = core::ByteView(bytes).read<PartitionDescriptor>(0);
  }
  if (!ReadPartitionMaps()) return nullptr;
  if (!ReadFileSet()) return nullptr;
  ReadIntegrity();
  DeriveRevision();

  const LongAd& rootAd = fileSet_.rootDirectory;
  const auto rootEntry = ReadEntry(rootAd.location.partition, rootAd.location.block);
  if (!rootEntry) return nullptr;
  // The root counts as visited, so a subdirectory entry that leads back to it stays empty.
  visitedDirectories_.insert({rootAd.location.partition, rootAd.location.block});
  auto root = NewDirectory(FileTimes(rootEntry->times[0], rootEntry->times[1], rootEntry->times[2]),
                           kAttributeDirectory);
  pending_.push_back({root.get(), *rootEntry, 0});
  // First in, first out: the tree fills level by level, and ReadDirectory adds to the queue while
  // this loop drains it. The front is moved out before the pop, so the entry stays alive while the
  // call changes the queue.
  while (!pending_.empty()) {
    auto next = std::move(pending_.front());
    pending_.pop_front();
    ReadDirectory(*next.directory, next.entry, next.depth);
  }

  const auto lvd = core::ByteView(logical_).read<LogicalVolumeDescriptor>(0);
  UDFSessionInfo& info = *info_;
  // The last map gives the partition kind, and the last one that is not metadata gives the base
  // kind: a physical map followed by a metadata map yields metadata and physical.
  info.partitionKind = maps_.back().kind;
  for (const auto& map : maps_) {
    if (map.kind != kPartitionMetadata) info.basePartitionKind = map.kind;
  }
  const auto preparer = Chars(std::span(primary_.implementationIdentifier.identifier));
  info.preparer = KWideString::FromAnsi(preparer.substr(0, preparer.find('\0')));
  info.volumeLabel = DecodeDString(std::span(lvd.logicalVolumeIdentifier));
  info.mainSequence = {anchor_.mainSequence.length, anchor_.mainSequence.location};
  info.reserveSequence = {anchor_.reserveSequence.length, anchor_.reserveSequence.location};
  info.integritySequence = {lvd.integritySequence.length, lvd.integritySequence.location};
  info.rootEntrySector = rootEntry->sector;
  info.rootDirectorySector = FirstSector(*rootEntry).value_or(rootEntry->sector);
  // The map is ordered by number, so this is the partition with the lowest one.
  info.partitionStart = partitions_.begin()->second.start;
  info.partitionLength = partitions_.begin()->second.length;
  info.logicalVolumeDescriptorLocation = lvd.tag.location;
  info.primaryVolumeDescriptorLocation = primary_.tag.location;
  info.recordingTime = MakePackedDate(UDFTimestampToTime(primary_.recordingTime));

  root->AddAttribute(AllocAttributes::kKey, Allocation(*rootEntry));
  root->AddAttribute(DirectoryAllocAttr::kKey,
                     std::make_unique<DirectoryAllocAttr>(
                         static_cast<int32_t>(info.rootDirectorySector),
                         static_cast<uint32_t>(std::min<uint64_t>(rootEntry->size, UINT32_MAX))));
  // `info` refers to the object that `info_` owns, so its fields must be filled before this gives
  // it to the tree.
  root->AddAttribute(UDFSessionInfo::kKey, std::move(info_));
  return root;
}

}  // namespace

}  // namespace FileSys::UDFLib

namespace FileSys {

std::unique_ptr<DirectoryImpl> ReadUDFSessionTree(DrvLib::MMDevice& device, int32_t track) {
  UDFLib::Parser parser(device);
  return parser.Read(track);
}

}  // namespace FileSys
