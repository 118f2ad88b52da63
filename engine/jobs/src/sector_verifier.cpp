// Projects::SectorVerifier: the written disc against its source disc, sector by sector.
#include <algorithm>
#include <atomic>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/disc_layout.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "jobs/verifiers.h"
#include "sector_comparison.h"

namespace Projects {
namespace {

// The sectors of the source that count: the recorded ones of a rewritable disc (whose
// capacity says nothing of what it holds) unless the whole capacity is asked for, else all
// that READ CAPACITY tells.
uint32_t SourceSectors(DrvLib::MMDevice& source, bool fullCapacity) {
  return DrvLib::GetRecordedBlocks(source,
                                   fullCapacity || !DrvLib::IsRewritable(source.GetMediumType()));
}

// What the source's tracks hold. Between two sessions lie a lead-out, a lead-in and the next
// track's pre-gap, which no drive reads on either disc, so they are no part of the comparison.
std::vector<SectorRun> TrackRuns(DrvLib::MMDevice& source) {
  DrvLib::DiscLayout layout;
  if (const int32_t result = DrvLib::GetDiscLayout(source, layout, nullptr)) {
    throw KException(result);
  }
  std::vector<SectorRun> runs;
  for (const auto& track : layout.tracks) {
    if (track.size == 0) continue;
    if (!runs.empty() && runs.back().first + uint64_t{runs.back().count} >= track.start) {
      // A track that follows its neighbour directly lengthens its run.
      const uint64_t end = std::max(runs.back().first + uint64_t{runs.back().count}, track.End());
      runs.back().count = static_cast<uint32_t>(end - runs.back().first);
    } else {
      runs.push_back({track.start, track.size});
    }
  }
  return runs;
}

class SectorVerifier final : public IVerifier {
 public:
  SectorVerifier(DrvLib::MMDevice& source, CallBacks& callbacks, SectorReadMode mode,
                 uint32_t sectorsPerRead, bool fullCapacity)
      : source_(source),
        callbacks_(callbacks),
        mode_(mode),
        sectorsPerRead_(sectorsPerRead),
        fullCapacity_(fullCapacity) {}

  bool Run(DrvLib::MMDevice& written) override {
    SectorComparison comparison;
    comparison.sectorSize = SectorSizeOf(mode_);
    comparison.sectorsPerStep = sectorsPerRead_;
    comparison.sectors = SourceSectors(source_, fullCapacity_);
    comparison.cd = DrvLib::IsCD(source_.GetMediumType());
    comparison.runs = TrackRuns(source_);
    callbacks_.PostStartVerify();
    written.LockMedium(true);
    const SectorComparisonResult result = CompareSectors(
        comparison, DiscSectors(source_, mode_), DiscSectors(written, mode_), callbacks_, abort_);
    written.LockMedium(false);
    callbacks_.PostVerifyDone(result.errors);
    return result.errors == 0 && !result.aborted;
  }

  void Abort() override { abort_ = true; }

 private:
  DrvLib::MMDevice& source_;
  CallBacks& callbacks_;
  SectorReadMode mode_;
  uint32_t sectorsPerRead_;
  bool fullCapacity_;
  std::atomic<bool> abort_{false};
};

}  // namespace

std::unique_ptr<IVerifier> CreateSectorVerifier(DrvLib::MMDevice& source, CallBacks& callbacks,
                                                uint8_t readMode, uint32_t sectorsPerRead,
                                                bool fullCapacity) {
  const auto mode =
      readMode <= 2 ? static_cast<SectorReadMode>(readMode) : SectorReadMode::UserData;
  return std::make_unique<SectorVerifier>(source, callbacks, mode, sectorsPerRead, fullCapacity);
}

}  // namespace Projects
