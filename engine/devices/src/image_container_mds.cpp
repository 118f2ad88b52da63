// Media Descriptor images: the sectors in ".mdf" and a little-endian binary description in
// ".mds" beside them: a header, one block per session, one entry per table of contents
// point, and an 8-byte record per entry that holds a track's length.
#include "core/byte_order.h"
#include "core/byte_view.h"
#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

constexpr uint64_t kMaxDescription = 16 << 20;

struct MdsHeader {
  char signature[16];  // "MEDIA DESCRIPTOR"
  uint8_t version[2];  // 1, 3
  Le16 mediumType;     // 0 a CD, 12h a DVD of plain sectors
  Le16 sessions;
  uint8_t reserved[66];
};
static_assert(sizeof(MdsHeader) == 88);

struct MdsSessionBlock {
  uint8_t reserved[10];
  uint8_t entries;  // 80-byte entries of this session
  uint8_t reserved2[13];
};
static_assert(sizeof(MdsSessionBlock) == 24);

struct MdsEntry {
  Le16 mode;  // 0: not a track
  uint8_t reserved[14];
  Le16 sectorSize;
  uint8_t reserved2[18];
  Le32 start;
  uint8_t reserved3[40];
};
static_assert(sizeof(MdsEntry) == 80);

struct MdsTrackRecord {
  Le32 pregap;
  Le32 length;
};
static_assert(sizeof(MdsTrackRecord) == 8);

constexpr uint16_t kMediumCD = 0x00;
constexpr uint16_t kMediumDVD = 0x12;

// Leading bytes of each mode; the trailing bytes are what the stored size leaves after the
// 2048 user bytes, so sectors stored with their 96 sub-channel bytes read alike.
std::optional<uint16_t> LeadingOf(uint16_t mode) {
  switch (mode) {
    case 0xA9:
      return 0;  // audio
    case 0xAA:
      return 16;  // Mode 1
    case 0xAB:
      return 16;  // Mode 2 read after its header
    case 0xAC:
    case 0xEC:
    case 0xAD:
    case 0xED:
      return 24;  // Mode 2 Form 1, Form 2
    default:
      return std::nullopt;
  }
}

}  // namespace

Description ReadMediaDescriptor(const KWideString& imagePath, const FileBytes& image) {
  const auto path = FindSibling(imagePath, u"mds");
  if (!path) Decline();
  const std::string text = ReadWholeFile(*path, kMaxDescription);
  const core::ByteView mds(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  const auto header = mds.read<MdsHeader>(0);
  if (std::string_view(header.signature, 16) != "MEDIA DESCRIPTOR" || header.version[0] != 1 ||
      header.version[1] != 3) {
    Decline();
  }
  Description d;
  if (header.mediumType == kMediumDVD) {
    d.layout.AddTrack(0,
                      static_cast<uint32_t>(std::min<uint64_t>(image.Size() / 2048, UINT32_MAX)));
    SetFormat(d.layout.tracks.back(), Formats::kPlain);
    return d;
  }
  if (header.mediumType != kMediumCD) Decline();

  const size_t sessions = header.sessions;
  if (sessions > 99) Decline();
  size_t entryCount = 0;
  for (size_t s = 0; s < sessions; ++s) {
    entryCount +=
        mds.read<MdsSessionBlock>(sizeof(MdsHeader) + s * sizeof(MdsSessionBlock)).entries;
  }
  const size_t entriesAt = sizeof(MdsHeader) + sessions * sizeof(MdsSessionBlock);
  const size_t recordsAt = entriesAt + entryCount * sizeof(MdsEntry);
  size_t entry = 0;
  for (size_t s = 0; s < sessions; ++s) {
    const auto block = mds.read<MdsSessionBlock>(sizeof(MdsHeader) + s * sizeof(MdsSessionBlock));
    const auto first = static_cast<uint16_t>(d.layout.tracks.size() + 1);
    for (size_t e = 0; e < block.entries; ++e, ++entry) {
      const auto point = mds.read<MdsEntry>(entriesAt + entry * sizeof(MdsEntry));
      if (point.mode == 0) continue;
      const auto leading = LeadingOf(point.mode);
      if (!leading || point.sectorSize < 2048 + *leading || d.layout.tracks.size() == 99) Decline();
      const auto record = mds.read<MdsTrackRecord>(recordsAt + entry * sizeof(MdsTrackRecord));
      DiscLayout::Track track;
      track.session = static_cast<uint8_t>(s + 1);
      track.start = point.start;
      track.size = record.length;
      const uint16_t stored = point.sectorSize;
      const uint16_t user = *leading == 0 ? 2352 : 2048;
      if (stored < *leading + user) Decline();
      SetFormat(track, {stored, *leading, static_cast<uint16_t>(stored - *leading - user)});
      // Form 2 carries 2324 bytes and its EDC; a Mode 2 sector read after its header 2336.
      if (point.mode == 0xAD || point.mode == 0xED) track.trailingBytes = stored - 24 - 2048 - 276;
      if (point.mode == 0xAB) track.trailingBytes = stored - 2352;
      d.layout.tracks.push_back(std::move(track));
    }
    const auto last = static_cast<uint16_t>(d.layout.tracks.size());
    if (last >= first) d.layout.sessions.push_back({first, last});
  }
  return d;
}

}  // namespace DrvLib::ImageContainers
