// Medium sizes from the blank's ATIP (MMC-6 6.26.3.6), READ FORMAT CAPACITIES (6.24), READ
// CAPACITY (6.23), the track information (6.27) and the file system at the start of the disc
// (ECMA-119 8.4, ECMA-167 3/10).
#include "devices/medium_sizes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "medium_query.h"

namespace DrvLib {
namespace {

constexpr uint8_t kTocAtip = 4;
constexpr size_t kAtipSize = 26;
constexpr uint32_t kFirstBlockFrames = 150;
// An ATIP lead-out earlier than this (4:26) is no real blank: the drive's capacity is asked.
constexpr uint32_t kSmallestBlank = 20000;
// What some drives answer in READ FORMAT CAPACITIES for a CD whose size only its tracks tell.
constexpr uint32_t kCapacityFromTracks = 0xFFFD0001u;
// The track size of a BD-RE image that holds nothing yet.
constexpr uint32_t kEmptyBDRETrack = 20000000;
// READ CAPACITY above this is no block address a disc can have.
constexpr uint32_t kLargestLastBlock = 0x7F000000;
constexpr size_t kSector = 2048;
// A DVD is written in ECC blocks of this many sectors.
constexpr uint32_t kEccBlock = 16;

uint32_t SubClamped(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

uint32_t FreePlusStart(const TrackInformation& track) {
  return AddClamped(track.freeBlocks, track.trackStart);
}

// Where the recorded part of a track ends.
uint32_t EndOf(const TrackInformation& track) {
  if (track.NextWritableAddressValid()) return track.nextWritableAddress;
  return AddClamped(track.trackStart, track.trackSize);
}

bool DiscCanTakeMore(const std::optional<DiscStatusBlock>& disc) {
  return disc && (disc->DiscStatus() == VX_MEDIUM_STATUS_EMPTY ||
                  disc->DiscStatus() == VX_MEDIUM_STATUS_INCOMPLETE);
}

struct CDCapacity {
  uint32_t blocks = 0;
  bool final = false;
};

// The capacity of a CD: the last possible lead-out of the blank's ATIP, else what READ FORMAT
// CAPACITIES or the tracks tell.
CDCapacity CDSize(MediumQuery& q) {
  std::array<uint8_t, kAtipSize> buffer{};
  if (const auto atip = q.Toc(kTocAtip, buffer, true); atip && atip->Holds(12, 3)) {
    // The lead-out starts at an address counted from 00:00:00; blocks count from 00:02:00.
    const uint32_t frames = (*atip)[12] * 4500u + (*atip)[13] * 75u + (*atip)[14];
    const uint32_t leadOut = frames > kFirstBlockFrames ? frames - kFirstBlockFrames : 0;
    if (leadOut >= kSmallestBlank) return {leadOut, true};
    const auto capacity = q.CapacityOf();
    return {capacity && capacity->lastBlock > leadOut ? capacity->lastBlock : leadOut, false};
  }
  uint32_t size = 0;
  const uint16_t sessions = q.SessionCount();
  if (const auto format = q.FormatCapacityOf()) {
    size = format->blocks;
    if (size == kCapacityFromTracks) {
      auto track = q.TrackInfo(sessions + 1u);
      if (!track) track = q.TrackInfo(sessions);
      size = track ? FreePlusStart(*track) : 0;
    }
  } else if (const auto track = q.TrackInfo(sessions)) {
    size = FreePlusStart(*track);
  } else if (const auto again = q.FormatCapacityOf()) {
    size = again->blocks;
  }
  if (size != kNoFixedCapacity) return {size, false};
  // A recorder without a fixed capacity (an image file) takes whatever it is given while its
  // disc can be written; once closed, what it holds is its size.
  if (DiscCanTakeMore(q.DiscInformation())) return {kNoFixedCapacity, true};
  return {query::MediumUsedSize(q), true};
}

bool IsVolumeDescriptor(core::ByteView sector) {
  static constexpr uint8_t kPrimary = 1, kSupplementary = 2;
  static constexpr char kStandard[] = "CD001";
  return (sector[0] == kPrimary || sector[0] == kSupplementary) &&
         std::memcmp(sector.bytes().data() + 1, kStandard, 5) == 0;
}

// ECMA-167 3/7.2: a descriptor tag of `identifier` whose checksum (byte 4, the sum of the
// tag's other 15 bytes) holds.
bool IsTag(const core::ByteView& sector, uint16_t identifier) {
  static constexpr size_t kTagBytes = 16, kChecksum = 4;
  if (sector.read<Le16>(0) != identifier) return false;
  uint8_t sum = 0;
  for (size_t i = 0; i < kTagBytes; ++i) {
    if (i != kChecksum) sum = static_cast<uint8_t>(sum + sector[i]);
  }
  return sum == sector[kChecksum];
}

// The end of a UDF volume on a medium written in place; `blocks` stays 0 where none is found.
int32_t UDFVolumeEnd(MediumQuery& q, uint32_t& blocks) {
  const uint8_t code = q.Code();
  if (code != MediumType::kDVDRAM && code != MediumType::kDVDPlusRW && code != MediumType::kBDRE &&
      code != MediumType::kDVDRWRestrictedOverwrite) {
    return VX_OK;
  }
  // ECMA-167 3/10.2: the anchor volume descriptor pointer at 256 (tag 2) names the main and
  // the reserve volume descriptor sequence; the main one's partition descriptor (tag 5, 3/10.5)
  // ends the partition. The volume reaches past all three, and past an anchor that closes it
  // right behind them (3/8.4.2.1: an anchor at the volume's last sector).
  static constexpr int32_t kAnchor = 256;
  static constexpr uint16_t kAnchorTag = 2, kPartitionTag = 5, kTerminatingTag = 8;
  static constexpr size_t kTagLocation = 12, kMainSequence = 16, kReserveSequence = 24;
  static constexpr size_t kPartitionStart = 188, kPartitionLength = 192;
  // A sequence is 16 sectors at least (ECMA-167 3/8.4.2); no more are looked at.
  static constexpr uint32_t kSequenceSectors = 16;
  std::array<uint8_t, kSector> sector{};
  const core::ByteView view(sector);
  const auto failed = [&] { return q.Result(DeviceSenseToResultCode(q.Device())); };
  if (!q.Read(kAnchor, sector)) return failed();
  if (!IsTag(view, kAnchorTag)) return VX_OK;
  struct Extent {
    uint32_t location;
    uint32_t sectors;
    uint64_t End() const { return uint64_t{location} + sectors; }
  };
  const auto extent = [&](size_t at) {
    const uint32_t bytes = view.read<Le32>(at);
    return Extent{view.read<Le32>(at + 4),
                  std::min<uint32_t>((bytes + kSector - 1) / kSector, kSequenceSectors)};
  };
  const Extent main = extent(kMainSequence), reserve = extent(kReserveSequence);
  std::optional<uint64_t> partitionEnd;
  for (uint32_t i = 0; i < main.sectors && !partitionEnd; ++i) {
    const uint64_t lba = uint64_t{main.location} + i;
    if (lba > INT32_MAX) return VX_OK;
    if (!q.Read(static_cast<int32_t>(lba), sector)) return failed();
    if (IsTag(view, kTerminatingTag)) break;
    if (IsTag(view, kPartitionTag)) {
      partitionEnd = uint64_t{view.read<Le32>(kPartitionStart)} + view.read<Le32>(kPartitionLength);
    }
  }
  if (!partitionEnd) return VX_OK;
  uint64_t end = std::max({*partitionEnd, main.End(), reserve.End()});
  if (end >= INT32_MAX) return VX_OK;
  // A sector beyond the medium does not read, and closes nothing.
  if (q.Read(static_cast<int32_t>(end), sector) && IsTag(view, kAnchorTag) &&
      view.read<Le32>(kTagLocation) == end) {
    ++end;
  }
  blocks = static_cast<uint32_t>(end);
  return VX_OK;
}

}  // namespace

namespace query {

uint32_t MediumSize(MediumQuery& q) {
  const uint8_t code = q.Code();
  uint32_t fromCD = 0;
  if (IsCD(code)) {
    const CDCapacity cd = CDSize(q);
    if (cd.final) return cd.blocks;
    fromCD = cd.blocks;
  }
  const auto& disc = q.DiscInformation();
  const auto track = disc ? q.TrackInfo(disc->LastTrackInLastSession()) : std::nullopt;
  if (!track) {
    if (IsOverwritable(code)) {
      if (const auto format = q.FormatCapacityOf()) return format->blocks;
    }
    // A drive that gives neither track information nor format capacities (a plain CD-ROM
    // drive) still knows how much a closed disc holds, and a closed disc is as large as that.
    if (fromCD == 0 && disc && disc->DiscStatus() == VX_MEDIUM_STATUS_COMPLETE) {
      return MediumUsedSize(q);
    }
    return fromCD;
  }
  if (IsRewritable(code) && IsDVD(code)) {
    if (const auto format = q.FormatCapacityOf()) return format->blocks;
  } else if (IsRewritable(code) && IsBD(code)) {
    if (track->trackSize != 0 && track->trackSize != kEmptyBDRETrack) return track->trackSize;
    const auto format = q.FormatCapacityOf();
    return format ? format->blocks : 0;
  }
  if (disc->DiscStatus() != VX_MEDIUM_STATUS_COMPLETE && track->NextWritableAddressValid()) {
    return AddClamped(track->freeBlocks, track->nextWritableAddress);
  }
  if (track->LastRecordedAddressValid()) return AddClamped(track->lastRecordedAddress, 1);
  return AddClamped(track->trackStart, track->trackSize);
}

uint32_t MediumUsedSize(MediumQuery& q) {
  const uint16_t count = q.TrackCount();
  if (count == 0) return 0;
  const auto last = q.TrackInfo(count);
  if (last && IsWrittenInPlace(q.Code())) {
    // Written in place: the track spans all that was formatted, whatever it holds, and what
    // is used is what the file system holds.
    uint32_t blocks = 0;
    return FileSystemVolumeSize(q, blocks) == VX_OK ? blocks : 0;
  }
  if (last) {
    const uint32_t used = EndOf(*last);
    if (count != 1 || used != 0) return used;
    // A disc written in place may show its one track unwritten and what it holds in the next.
    if (const auto next = q.TrackInfo(2)) return EndOf(*next);
  }
  if (IsOverwritable(q.Code()) && q.TrackInfo(q.SessionCount())) {
    uint32_t blocks = 0;
    return FileSystemVolumeSize(q, blocks) == VX_OK ? blocks : 0;
  }
  if (const auto capacity = q.CapacityOf()) {
    if (capacity->lastBlock <= kLargestLastBlock) return capacity->lastBlock + 1;
    const auto format = q.FormatCapacityOf();
    return format ? format->blocks : 0;
  }
  const auto open = q.TrackInfo(q.SessionCount() + 1u);
  return open ? open->freeBlocks.value() : 0;
}

uint32_t MediumFreeSize(MediumQuery& q) {
  const uint8_t code = q.Code();
  const auto& disc = q.DiscInformation();
  const auto track = disc ? q.TrackInfo(disc->LastTrackInLastSession()) : std::nullopt;
  if (!track) {
    if (!IsOverwritable(code)) return 0;
    const auto format = q.FormatCapacityOf();
    return format ? format->blocks : 0;
  }
  if (track->trackSize == UINT32_MAX) return 0;
  if (code == MediumType::kDVDRWRestrictedOverwrite) {
    // Its one track spans what was formatted, which may be the whole disc: the room is what
    // the disc can be formatted to beyond what the file system holds.
    const auto format = q.FormatCapacityOf();
    if (!format) return 0;
    uint32_t start = 0;
    InPlaceSessionStart(q, start);
    return SubClamped(format->blocks, start);
  }
  if (IsOverwritable(code)) {
    uint32_t used = 0;
    FileSystemVolumeSize(q, used);
    return SubClamped(track->trackSize, used);
  }
  // The last track of a closed disc is a recorded one: its size is no room.
  if (disc->DiscStatus() == VX_MEDIUM_STATUS_COMPLETE) return 0;
  return std::max<uint32_t>(track->freeBlocks, track->trackSize);
}

int32_t FileSystemVolumeSize(MediumQuery& q, uint32_t& blocks) {
  static constexpr int32_t kFirstDescriptor = 16, kLastDescriptor = 32;
  static constexpr size_t kVolumeSpaceSize = 80;
  blocks = 0;
  std::array<uint8_t, kSector> sector{};
  const core::ByteView view(sector);
  uint32_t iso = 0;
  for (int32_t lba = kFirstDescriptor; lba <= kLastDescriptor; ++lba) {
    if (!q.Read(lba, sector)) return q.Result(DeviceSenseToResultCode(q.Device()));
    if (IsVolumeDescriptor(view)) {
      iso = view.read<Le32>(kVolumeSpaceSize);
      break;
    }
  }
  // A bridge volume's UDF side may end beyond its ISO 9660 side: the later end counts. An ISO
  // 9660 volume stands where no UDF side can be read.
  uint32_t udf = 0;
  const int32_t result = UDFVolumeEnd(q, udf);
  blocks = std::max(iso, udf);
  return iso != 0 ? q.Result(VX_OK) : result;
}

int32_t InPlaceSessionStart(MediumQuery& q, uint32_t& address) {
  const int32_t result = FileSystemVolumeSize(q, address);
  if (q.Code() == MediumType::kDVDRWRestrictedOverwrite) {
    address = static_cast<uint32_t>(
        std::min<uint64_t>((uint64_t{address} + kEccBlock - 1) / kEccBlock * kEccBlock,
                           UINT32_MAX / kEccBlock * kEccBlock));
  }
  return result;
}

}  // namespace query

uint32_t GetMediumSize(MMDevice& device) {
  MediumQuery q(device);
  const uint32_t size = query::MediumSize(q);
  return q.Lost() == VX_OK ? size : 0;
}

uint32_t GetMediumUsedSize(MMDevice& device) {
  MediumQuery q(device);
  const uint32_t size = query::MediumUsedSize(q);
  return q.Lost() == VX_OK ? size : 0;
}

uint32_t GetMediumFreeSize(MMDevice& device) {
  MediumQuery q(device);
  const uint32_t size = query::MediumFreeSize(q);
  return q.Lost() == VX_OK ? size : 0;
}

int32_t GetFileSystemVolumeSize(MMDevice& device, uint32_t& blocks) {
  MediumQuery q(device);
  return query::FileSystemVolumeSize(q, blocks);
}

bool IsMediumEmpty(MMDevice& device) {
  MediumQuery q(device);
  const uint8_t code = q.Code();
  if (!IsWritable(code)) return false;
  const auto& disc = q.DiscInformation();
  if (!disc) throw KException(DeviceSenseToResultCode(device));
  const bool blank = disc->DiscStatus() == VX_MEDIUM_STATUS_EMPTY;
  if (!IsOverwritable(code)) return blank;
  if (blank) return true;
  uint32_t blocks = 0;
  if (const int32_t result = query::FileSystemVolumeSize(q, blocks); result != VX_OK) {
    throw KException(result);
  }
  return blocks == 0;
}

}  // namespace DrvLib
