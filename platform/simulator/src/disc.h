#pragma once
// The disc in the drive as the drive knows it: sessions and tracks with their addresses, how
// each recorded CD block is kept, and the format state of rewritable media. A plain value, so
// that a test write can work on a copy and throw it away.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "medium.h"

namespace platform::simulator {

// How a recorded CD block is kept.
enum class BlockForm : uint8_t {
  Mode1,    // the 2048 user bytes in user.img; sync, header, EDC and ECC are made on reading
  Main,     // the 2352 bytes in raw.img; the sub-channel follows from the layout
  MainSub,  // 2352 bytes and 96 of raw P-W sub-channel in raw.img, as the host sent them
};

struct Extent {
  int64_t start = 0, count = 0;
  BlockForm form = BlockForm::Mode1;
  int64_t End() const { return start + count; }
};

struct Track {
  int number = 1;
  int session = 1;
  int64_t start = 0;    // the first block of user data (CD: index 1)
  int64_t pregap = 0;   // CD: blocks of index 0 before `start`
  int64_t written = 0;  // blocks recorded from `start`
  int64_t size = 0;     // the fixed size of a reserved track; 0 while it is open-ended
  bool closed = false;
  uint8_t control = 4;           // CD track mode (Q control nibble); bit 2: data
  uint8_t dataMode = 1;          // 1 or 2; 0Fh while unknown
  uint8_t blockType = 0xFF;      // CD: the data block type it is written with; FFh: none yet
  bool incremental = true;       // DVD-R: written incrementally rather than at once
  std::vector<int64_t> indexes;  // CD: the starts of index 2, 3, ...
  std::string isrc;

  bool Reserved() const { return size > 0; }
  bool Data() const { return control & 4; }
  int64_t Nwa() const { return start + written; }
  int64_t End() const { return start + (Reserved() ? size : written); }
};

struct Session {
  int number = 1;
  bool closed = false;
  int firstTrack = 1;
  uint8_t format = 0;           // CD disc type: 00h CD-DA or CD-ROM, 10h CD-I, 20h CD-ROM XA
  int64_t leadIn = 0;           // CD: the first block of the lead-in
  int64_t leadOut = 0;          // the first block after the session's last track, once closed
  std::vector<uint8_t> cdText;  // packs read from the lead-in
};

// A CD session written at once: from a cue sheet (session at once) or raw.
struct AtOnce {
  enum class Kind : uint8_t { Cue, Raw };
  // A run of blocks that the cue sheet gives one form.
  struct Region {
    int64_t start = 0, count = 0;
    uint16_t hostBytes = 0;  // bytes the host sends for each block; 0: the drive makes it
    uint8_t dataForm = 0;    // the cue sheet's data form byte
    uint8_t control = 0;
    int track = 0;  // 0: lead-in
  };
  Kind kind = Kind::Cue;
  int64_t nwa = 0;
  int64_t end = 0;  // cue: the lead-out's first block
  std::vector<Region> regions;
  std::vector<Track> tracks;  // the tracks the cue sheet announces, or raw Q has shown
  std::string mcn;
  std::vector<uint8_t> cdText;  // packs met in the lead-in so far
  bool nextSession = false;     // raw: the lead-in points at a next program area (B0)
  // Raw: where the lead-in's table of contents puts the tracks and the lead-out.
  std::vector<std::pair<int, int64_t>> tocTracks;
  std::optional<int64_t> tocLeadOut;
};

struct Disc {
  MediumType type = MediumType::None;
  bool complete = false;   // finalized: nothing more can be appended
  bool formatted = false;  // random media, DVD-RW restricted overwrite, BD-R pseudo-overwrite
  int64_t capacity = 0;    // user blocks the disc can hold as it is now
  bool pow = false;        // BD-R formatted for pseudo-overwrite
  int64_t spare = 0;       // BD-R pseudo-overwrite: replacement blocks left
  std::vector<Session> sessions;
  std::vector<Track> tracks;
  std::string mcn;
  std::vector<Extent> extents;  // CD: how the recorded blocks are kept
  std::optional<AtOnce> atOnce;

  const MediumInfo& Medium() const { return Info(type); }
  uint16_t Profile() const;
  bool Present() const { return type != MediumType::None; }
  // Random writes: a formatted rewritable, or DVD-RW in restricted overwrite.
  bool RandomWritable() const;
  bool Empty() const;  // nothing recorded and nothing closed
  Session* OpenSession();
  Track* InvisibleTrack();
  Track* FindTrack(int number);
  const Track* FindTrack(int number) const;
  const Track* TrackAt(int64_t lba) const;  // the track whose pre-gap or data holds lba
  int LastTrackNumber() const { return tracks.empty() ? 0 : tracks.back().number; }
  int64_t RecordedEnd() const;  // one past the last recorded user block
  // The CD form of a recorded block; nothing when it is not recorded.
  std::optional<BlockForm> FormAt(int64_t lba) const;
  void AddExtent(int64_t start, int64_t count, BlockForm form);
};

// A new disc of the given type as it comes out of its box.
Disc NewDisc(MediumType type);
// A formatted random-access disc: one closed session holding one track over all of it.
Disc FormattedDisc(MediumType type, int64_t capacity);
// A closed disc whose one data track holds `blocks` blocks from address 0.
Disc ClosedDisc(MediumType type, int64_t blocks);
// The CD layout: where the lead-in of the first session starts (ATIP), and the gaps.
inline constexpr int64_t kCdLeadInStart = -11634;  // 97:26:66
inline constexpr int64_t kCdFirstLeadOut = 6750, kCdNextLeadOut = 2250, kCdNextLeadIn = 4500;

// Text form of the state, for the state file.
std::string Serialize(const Disc& disc);
std::optional<Disc> Deserialize(const std::string& text);

}  // namespace platform::simulator
