#pragma once
// The comparison of two runs of sectors, step by step, that the sector verifier (a disc
// against the disc it was copied from) and the image verification (a disc against the image
// made of it) share, with their events: VerifySector for each step and the progress in
// sectors. StartVerify and VerifyDone are their callers'.
//
// A step counts as one error when the two sides differ or when either side did not read: two
// failed reads are no agreement. Only the disc's last sector, which some drives report
// without being able to read it, and on a CD the two run-out blocks that close a track
// written track-at-once, are forgiven.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CallBacks;

namespace DrvLib {
class MMDevice;
}

namespace Projects {

// Fills `into` (count whole sectors) with the sectors from `first` on; false when they could
// not all be had.
using SectorSource = std::function<bool(uint32_t first, uint32_t count, std::span<uint8_t> into)>;

// Sectors `first` to `first + count - 1`.
struct SectorRun {
  uint32_t first = 0;
  uint32_t count = 0;
};

struct SectorComparison {
  uint32_t sectorSize = 2048;
  uint32_t sectorsPerStep = 1;  // at least 1
  uint32_t sectors = 0;         // N: the disc ends before sector N
  bool cd = false;              // the run-out is forgiven too
  // The runs compared, in rising order and below N; none: sectors 0 to N - 1. What lies
  // between them (a lead-out and the next lead-in) is read on neither side.
  std::vector<SectorRun> runs;
};

// What a comparison ended with.
struct SectorComparisonResult {
  int32_t errors = 0;
  bool aborted = false;
};

// Compares `first` with `second` in steps of sectorsPerStep that stay within a run, the disc's
// last sectorsPerStep sectors one by one. The abort flag is looked at before each step; the
// progress counts the sectors of the runs.
SectorComparisonResult CompareSectors(const SectorComparison& comparison, const SectorSource& first,
                                      const SectorSource& second, CallBacks& callbacks,
                                      const std::atomic<bool>& abort);

// How sectors are read from a disc: user data, whole sectors, whole sectors with raw P-W.
enum class SectorReadMode : uint8_t { UserData = 0, Raw = 1, RawWithSubChannel = 2 };

uint32_t SectorSizeOf(SectorReadMode mode);

// A source over a disc, read with READ (10) or READ CD (sync, headers, user data, EDC/ECC, and
// the raw sub-channel where asked), in transfers of at most 64 KiB.
SectorSource DiscSectors(DrvLib::MMDevice& device, SectorReadMode mode);

}  // namespace Projects
