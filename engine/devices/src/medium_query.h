#pragma once
// One question about the disc in a drive (its medium information, a session, a track, a size)
// as the commands it sends see it. The medium code and the disc information are asked once
// per question. Every answer is cut to the bytes its length field covers within the buffer,
// and bytes past that read as zero. The first failure after which the disc cannot be asked
// about (IsDiscUnreachable, unless the unit still answers after a command that was not
// carried) is kept, so that the question ends with it and never with an answer made of
// defaults.
#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_view.h"
#include "devices/disc_blocks.h"
#include "devices/mm_device.h"
#include "devices/track_content_probe.h"
#include "vxdata.h"

namespace DrvLib {

// A formatted TOC (READ TOC format 0) of a full disc: 99 tracks and the lead-out.
inline constexpr size_t kFullToc = 4 + 100 * 8;

// Block counts from a drive added without wrapping around.
inline uint32_t AddClamped(uint32_t a, uint32_t b) {
  return b > UINT32_MAX - a ? UINT32_MAX : a + b;
}

class MediumQuery {
 public:
  explicit MediumQuery(MMDevice& device) : device_(device) {}
  MediumQuery(const MediumQuery&) = delete;
  MediumQuery& operator=(const MediumQuery&) = delete;

  MMDevice& Device() { return device_; }

  uint8_t Code();
  const std::optional<DiscStatusBlock>& DiscInformation();
  // By track number.
  std::optional<TrackInformation> TrackInfo(uint32_t track);
  // The answer of READ TOC, READ SUB-CHANNEL or READ DISC STRUCTURE in `buffer`, cut to what
  // its length field covers.
  std::optional<core::ByteView> Toc(uint8_t format, std::span<uint8_t> buffer, bool msf);
  std::optional<core::ByteView> SubChannel(uint8_t format, std::span<uint8_t> buffer);
  std::optional<core::ByteView> DiscStructure(uint8_t mediaType, uint8_t format,
                                              std::span<uint8_t> buffer);
  std::optional<FormatCapacity> FormatCapacityOf();
  std::optional<Capacity> CapacityOf();
  // One 2048-byte sector.
  bool Read(int32_t lba, std::span<uint8_t> sector);
  // One whole 2352-byte CD sector: sync, headers, user data, EDC/ECC.
  bool ReadRaw(int32_t lba, std::span<uint8_t> sector);

  // As GetSessionCount and GetTrackCount.
  uint16_t SessionCount();
  uint16_t TrackCount();
  // The highest track number that a walk over the disc's tracks may reach: the last one the
  // disc reports, its open track included, and never above kMaxTracks (kMaxCDTracks on CD).
  uint16_t TrackLimit();

  // The failure that ended the question, or VX_OK.
  int32_t Lost() const { return lost_; }
  // `result`, unless the question was ended by a failure.
  int32_t Result(int32_t result) const { return lost_ != VX_OK ? lost_ : result; }

 private:
  bool Check(bool ok);

  MMDevice& device_;
  std::optional<uint8_t> code_;
  bool discAsked_ = false;
  std::optional<DiscStatusBlock> disc_;
  int32_t lost_ = VX_OK;
};

// The questions on a query already under way, so that one question can be part of another.
namespace query {
std::optional<TrackInformation> TrackInfo(MediumQuery& q, int32_t track);
int32_t TrackData(MediumQuery& q, int32_t track, TTrackInfoData& info, uint32_t flags,
                  ITrackContentProbe* probe);
int32_t SessionData(MediumQuery& q, int32_t session, TSessionInfo& info);
uint32_t MediumSize(MediumQuery& q);
uint32_t MediumUsedSize(MediumQuery& q);
uint32_t MediumFreeSize(MediumQuery& q);
int32_t FileSystemVolumeSize(MediumQuery& q, uint32_t& blocks);
// Where a session written in place begins: behind what the file system holds; on a DVD-RW in
// restricted overwrite, which takes whole ECC blocks only, at the next block.
int32_t InPlaceSessionStart(MediumQuery& q, uint32_t& address);
}  // namespace query

}  // namespace DrvLib
