#pragma once
// Recording strategies, one for each family of media: they turn WRITE, RESERVE TRACK, CLOSE
// TRACK/SESSION, SYNCHRONIZE CACHE and SEND CUE SHEET into changes of the disc.
#include <cstdint>
#include <span>

#include "bytes.h"
#include "config.h"
#include "disc.h"
#include "mode_pages.h"
#include "sense.h"
#include "storage.h"

namespace platform::simulator {

struct Writing {
  Disc& disc;
  SectorStore* store;  // null during a test write: nothing reaches the disc
  const WriteParametersPage& params;
  const Faults& faults;
};

class Recorder {
 public:
  virtual ~Recorder() = default;
  // WRITE(10)/(12): `data` is the transfer that came with the command.
  virtual Outcome Write(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data) = 0;
  virtual Outcome Reserve(Writing& w, int64_t blocks) = 0;
  // RESERVE TRACK by address (ARSV, MMC-6 6.31): only a BD-R in sequential recording splits
  // an open track there.
  virtual Outcome ReserveAt(Writing&, int64_t) { return sense::kInvalidFieldInCdb; }
  // CLOSE TRACK/SESSION with its close function and track number.
  virtual Outcome Close(Writing& w, int function, int number) = 0;
  virtual Outcome Synchronize(Writing& w) = 0;
  virtual Outcome SendCueSheet(Writing& w, const View& cue) = 0;
};

// The strategy for the disc as it is now (DVD-RW changes with its format).
Recorder& RecorderFor(const Disc& disc);

// The blocks of a write from `lba` that come before the first one that fails.
int64_t BlocksBeforeFault(const Faults& faults, int64_t lba, int64_t blocks);

}  // namespace platform::simulator
