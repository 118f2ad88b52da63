/*
 * Picks the recording strategy from the medium and its present format state, and cuts a write
 * short at a configured fault.
 */
#include "recorder.h"

#include "recorder_families.h"

namespace platform::simulator {

Recorder& RecorderFor(const Disc& disc) {
  const auto& m = disc.Medium();
  switch (m.recording) {
    case Recording::ReadOnly:
      return ReadOnlyRecorderInstance();
    case Recording::Random:
      return RandomRecorderInstance();
    case Recording::Either:
      return disc.formatted ? RandomRecorderInstance() : SequentialRecorderInstance();
    case Recording::Sequential:
      break;
  }
  return m.family == Family::Cd ? CdRecorderInstance() : SequentialRecorderInstance();
}

int64_t BlocksBeforeFault(const Faults& faults, int64_t lba, int64_t blocks) {
  // For 10 blocks from 100, a fault at 105 gives 5; one at 110 is past the end and leaves 10.
  if (faults.writeError && *faults.writeError >= lba && *faults.writeError < lba + blocks)
    return *faults.writeError - lba;
  return blocks;
}

}  // namespace platform::simulator
