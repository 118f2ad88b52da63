// Nero images: the sectors first, then a chunk area whose offset a footer at the end of the
// file gives. Each chunk is a 4-character identifier, a big-endian length and its data. A
// session is a "SINF" chunk; its tracks come from the next cue and disc-at-once chunks when
// it was written at once, else from the next track-at-once chunk.
#include <string_view>

#include "core/byte_order.h"
#include "core/byte_view.h"
#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

// ReadNero loads the whole chunk area into memory, so this bounds what a footer can make it
// allocate.
constexpr uint64_t kMaxChunkArea = 64 << 20;
// Per session. With at most 99 sessions a layout reaches 9801 tracks, which still fits the 16-bit
// track numbers Read stores.
constexpr uint32_t kMaxTracks = 99;

struct FooterV2 {
  char id[4];  // "NER5"
  Be64 chunkArea;
};
static_assert(sizeof(FooterV2) == 12);
struct FooterV1 {
  char id[4];  // "NERO"
  Be32 chunkArea;
};
static_assert(sizeof(FooterV1) == 8);

struct ChunkHeader {
  char id[4];
  Be32 length;
};
static_assert(sizeof(ChunkHeader) == 8);

// One position of the cue chunk: mode, track, index, then the address (version 1: 0,
// minute, second, frame of the absolute address; version 2: a big-endian sector number).
struct CuePoint {
  uint8_t mode;
  uint8_t track;
  uint8_t index;
  uint8_t reserved;
  uint8_t address[4];
};
static_assert(sizeof(CuePoint) == 8);

struct DaoTrackV1 {
  uint8_t isrc[10];
  Be32 sectorSize;
  Be32 mode;
  Be32 index0;
  Be32 index1;
  Be32 end;
};
static_assert(sizeof(DaoTrackV1) == 30);
struct DaoTrackV2 {
  uint8_t isrc[10];
  Be32 sectorSize;
  Be32 mode;
  Be64 index0;
  Be64 index1;
  Be64 end;
};
static_assert(sizeof(DaoTrackV2) == 42);

struct TaoTrackV1 {
  Be32 offset;
  Be32 length;
  Be32 mode;
  Be32 start;
  uint8_t reserved[4];
};
static_assert(sizeof(TaoTrackV1) == 20);
struct TaoTrackV2 {
  Be64 offset;
  Be64 length;
  Be32 mode;
  Be32 start;
  uint8_t reserved[4];
};
static_assert(sizeof(TaoTrackV2) == 28);

// The identifier is a view into the chunk area, so the area's bytes must outlive the list.
struct Chunk {
  std::string_view id;
  size_t at;  // of its header in the chunk area
};

struct ModeEntry {
  uint32_t mode;
  SectorFormat format;
};
// A mode absent from this table is no error: its track is marked for probing instead.
constexpr ModeEntry kModes[] = {
    {0x00000001, Formats::kPlain},       {0x02000001, Formats::kPlain},
    {0x01000001, Formats::kXAForm1Body}, {0x03000001, Formats::kMode2AfterHeader},
    {0x04000001, {2352, 0, 304}},        {0x05000001, Formats::kRawMode1},
    {0x06000001, {2352, 24, 0}},         {0x07000001, Formats::kWhole},
    {0x09000001, Formats::kRawPlus16},   {0x0A000001, Formats::kRawPlus96},
    {0x0B000001, Formats::kRawPlus96},
};

const SectorFormat* FormatOf(uint32_t mode) {
  for (const auto& entry : kModes) {
    if (entry.mode == mode) return &entry.format;
  }
  return nullptr;
}

class NeroReader {
 public:
  // Lists the chunks in file order by hopping from header to header: a chunk at 0 with 16 data
  // bytes puts the next at 24. A zero length still advances by the 8 header bytes, and a length
  // that leads past the area ends the walk.
  NeroReader(core::ByteView area, bool version2) : area_(area), v2_(version2) {
    for (size_t at = 0; area_.Holds(at, sizeof(ChunkHeader));) {
      const auto header = area_.read<ChunkHeader>(at);
      chunks_.push_back(
          {std::string_view(reinterpret_cast<const char*>(area_.bytes().data() + at), 4), at});
      if (std::string_view(header.id, 4) == "END!") break;
      at += sizeof(ChunkHeader) + size_t{header.length};
    }
  }

  // Works in two passes: first the track counts of all sessions, then the chunks of each. Counts
  // and chunks are paired purely by their order, so `used` must move past whatever a session took.
  void Read(DiscLayout& layout) {
    std::vector<uint32_t> sessionTracks;
    for (const auto& chunk : chunks_) {
      if (chunk.id != "SINF") continue;
      const uint32_t count = area_.read<Be32>(chunk.at + 8);
      if (count > kMaxTracks || sessionTracks.size() == 99) Decline();
      sessionTracks.push_back(count);
    }
    if (sessionTracks.empty()) Decline();
    size_t used = 0;  // chunks before this one are used
    // Carried across sessions, so the gap before a later session's first track is measured from
    // the previous session's data.
    uint64_t dataEnd = 0;
    for (size_t s = 0; s < sessionTracks.size(); ++s) {
      const auto first = static_cast<uint16_t>(layout.tracks.size() + 1);
      const size_t cue = Next("CUE", used);
      const size_t etn = Next("ETN", used);
      // The nearer kind wins. With CUE, DAO, SINF, ETN, SINF, END! the first session finds cue 0
      // and etn 3 and is read at once; the second searches from 2, finds no cue (6) and takes etn
      // 3.
      if (cue < etn || etn == chunks_.size()) {
        if (cue == chunks_.size()) Decline();
        const size_t dao = Next("DAO", cue + 1);
        if (dao == chunks_.size()) Decline();
        ReadAtOnce(layout, sessionTracks[s], s + 1, chunks_[cue].at, chunks_[dao].at, dataEnd);
        used = dao + 1;
      } else {
        ReadTrackAtOnce(layout, sessionTracks[s], s + 1, chunks_[etn].at, dataEnd);
        used = etn + 1;
      }
      // Without tracks `first` would lie one past the last track, so no range is stored, though
      // the session's chunks are used up.
      if (sessionTracks[s] != 0) {
        layout.sessions.push_back({first, static_cast<uint16_t>(layout.tracks.size())});
      }
    }
  }

 private:
  // Compares only the prefix, so the last identifier character may differ. Not found is
  // chunks_.size(), which is above every index and lets Read compare positions directly.
  size_t Next(std::string_view prefix, size_t from) const {
    for (size_t i = from; i < chunks_.size(); ++i) {
      if (chunks_[i].id.starts_with(prefix)) return i;
    }
    return chunks_.size();
  }

  // The track begins at `offset`: what lies between the previous track's data and it is its
  // stored pre-gap.
  static void Place(DiscLayout::Track& track, uint64_t offset, uint64_t& dataEnd) {
    // A track that starts inside the previous one's data declines. The track's size and format
    // must be set by now: offset 307200 after 0 gives a gap of 307200, and 1000 sectors of 2048
    // move dataEnd to 2355200.
    if (offset < dataEnd || offset - dataEnd > UINT32_MAX) Decline();
    track.gapBytes = static_cast<uint32_t>(offset - dataEnd);
    dataEnd = offset + uint64_t{track.size} * track.storedSectorSize;
  }

  void ReadAtOnce(DiscLayout& layout, uint32_t count, size_t session, size_t cue, size_t dao,
                  uint64_t& dataEnd) {
    // Skips the chunk header and the first cue point. Each track then takes two points, the second
    // giving its start: with cue at 0, those at 24, 40 and so on.
    size_t point = cue + 16;
    size_t entry = dao + 8 + 22;
    for (uint32_t t = 0; t < count; ++t, point += 2 * sizeof(CuePoint)) {
      const auto indexOne = area_.read<CuePoint>(point + sizeof(CuePoint));
      uint32_t start;
      if (v2_) {
        start = area_.read<Be32>(point + sizeof(CuePoint) + 4);
      } else {
        // An absolute address: sector 0 is at 00:02:00.
        const int32_t frames =
            indexOne.address[1] * 4500 + indexOne.address[2] * 75 + indexOne.address[3] - 150;
        // 00:03:10 gives 225 + 10 - 150 = 85. An address before 00:02:00 would become a huge
        // unsigned sector number.
        if (frames < 0) Decline();
        start = static_cast<uint32_t>(frames);
      }
      uint32_t sectorSize, mode;
      uint64_t index0, index1, end;
      if (v2_) {
        const auto e = area_.read<DaoTrackV2>(entry);
        sectorSize = e.sectorSize, mode = e.mode, index0 = e.index0, index1 = e.index1, end = e.end;
        entry += sizeof(DaoTrackV2);
      } else {
        const auto e = area_.read<DaoTrackV1>(entry);
        sectorSize = e.sectorSize, mode = e.mode, index0 = e.index0, index1 = e.index1, end = e.end;
        entry += sizeof(DaoTrackV1);
      }
      // The order keeps end - index1 from wrapping, and the zero test guards the division below.
      if (index1 < index0 || end < index1 || sectorSize == 0) Decline();
      DiscLayout::Track track;
      track.session = static_cast<uint8_t>(session);
      track.start = start;
      if (const auto* format = FormatOf(mode)) {
        if (format->stored != sectorSize) Decline();
        SetFormat(track, *format);
      } else {
        if (sectorSize > UINT16_MAX) Decline();
        SetFormat(track, {static_cast<uint16_t>(sectorSize), 0, 0});
        track.probe = true;
      }
      const uint64_t sectors = (end - index1) / sectorSize;
      if (sectors > UINT32_MAX) Decline();
      track.size = static_cast<uint32_t>(sectors);
      // Placing the track at index1 leaves the bytes from index0 on to the gap, outside the
      // track's size.
      Place(track, index1, dataEnd);
      layout.tracks.push_back(std::move(track));
    }
  }

  void ReadTrackAtOnce(DiscLayout& layout, uint32_t count, size_t session, size_t etn,
                       uint64_t& dataEnd) {
    size_t entry = etn + 8;
    for (uint32_t t = 0; t < count; ++t) {
      uint64_t offset, length;
      uint32_t mode, start;
      if (v2_) {
        const auto e = area_.read<TaoTrackV2>(entry);
        offset = e.offset, length = e.length, mode = e.mode, start = e.start;
        entry += sizeof(TaoTrackV2);
      } else {
        const auto e = area_.read<TaoTrackV1>(entry);
        offset = e.offset, length = e.length, mode = e.mode, start = e.start;
        entry += sizeof(TaoTrackV1);
      }
      DiscLayout::Track track;
      track.session = static_cast<uint8_t>(session);
      track.start = start;
      if (const auto* format = FormatOf(mode)) {
        SetFormat(track, *format);
      } else {
        // The entry names no sector size, so an unlisted mode is counted in 2048-byte sectors: a
        // length of 20480 gives 10.
        SetFormat(track, Formats::kPlain);
        track.probe = true;
      }
      const uint64_t sectors = length / track.storedSectorSize;
      if (sectors > UINT32_MAX) Decline();
      track.size = static_cast<uint32_t>(sectors);
      Place(track, offset, dataEnd);
      layout.tracks.push_back(std::move(track));
    }
  }

  core::ByteView area_;
  bool v2_;
  std::vector<Chunk> chunks_;
};

}  // namespace

Description ReadNero(const FileBytes& image) {
  if (image.Size() < sizeof(FooterV2)) Decline();
  // Enough for either footer: in a 1000-byte file the tail begins at 988 and a version 1 footer at
  // 992, hence offset 4 for v1.
  const auto tail = image.Read(image.Size() - sizeof(FooterV2), sizeof(FooterV2));
  const core::ByteView footer(tail);
  uint64_t areaOffset;
  bool version2;
  const auto v2 = footer.read<FooterV2>(0);
  const auto v1 = footer.read<FooterV1>(4);
  if (std::string_view(v2.id, 4) == "NER5") {
    areaOffset = v2.chunkArea;
    version2 = true;
  } else if (std::string_view(v1.id, 4) == "NERO") {
    areaOffset = v1.chunkArea;
    version2 = false;
  } else {
    Decline();
  }
  // The first test keeps the subtraction from wrapping. The area runs to the end of the file,
  // footer included.
  if (areaOffset >= image.Size() || image.Size() - areaOffset > kMaxChunkArea) Decline();
  const auto area = image.Read(areaOffset, image.Size() - areaOffset);
  Description d;
  NeroReader(core::ByteView(area), version2).Read(d.layout);
  return d;
}

}  // namespace DrvLib::ImageContainers
