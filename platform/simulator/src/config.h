#pragma once
// drive.ini: the disc in the drive and the faults it shows. Keys are listed in
// docs/simulator.md.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "medium.h"

namespace platform::simulator {

struct BlockRange {
  int64_t first = 0, last = 0;  // inclusive
  bool Contains(int64_t lba) const { return lba >= first && lba <= last; }
};

struct Faults {
  std::vector<BlockRange> unreadable;
  std::optional<int64_t> writeError;      // writing this block fails
  int busy = 0;                           // commands answered BUSY after the drive is opened
  bool closeError = false;                // closing a track or session fails
  bool blankError = false;                // blanking fails (at its end, when immediate)
  std::optional<int> removedAfterWrites;  // the disc leaves the drive after this many writes
  // MODE SELECT takes the test write bit and drops it, so that writing records for real: a
  // drive that cannot simulate on the disc and does not say so.
  bool ignoresTestWrite = false;
};

struct Timing {
  std::chrono::milliseconds writeDelay{0};   // each WRITE takes this long
  std::chrono::milliseconds operation{300};  // blank, format, close and flush take this long
};

struct DriveConfig {
  MediumType type = MediumType::None;
  std::string image;     // a closed disc holding this ISO image; empty: blank
  int64_t capacity = 0;  // a blank disc that holds fewer blocks than its kind; 0: as its kind
  // A CD-RW formatted Mount Rainier; `image` then holds its logical sectors and `capacity`
  // the length of its one track.
  bool mountRainier = false;
  Faults faults;
  Timing timing;
};

// Parses the text of drive.ini; `folder` resolves a relative image path. Nothing, with a
// reason, when a line cannot be understood.
std::optional<DriveConfig> ParseDriveIni(std::string_view text, const std::string& folder,
                                         std::string* error);

}  // namespace platform::simulator
