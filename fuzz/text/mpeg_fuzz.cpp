// The MPEG analyser of the video CD projects over a file of the scratch folder, as a project
// analyses a video a user adds: the quick pass, then the full one that collects scan points and
// pack bits. Beyond not crashing: both passes end; what the full pass counts is bounded by the
// bytes (a pack and a picture take their 4-byte start code at least, a scan point a packet
// header with its time stamp); one bit a pack at most; and the quick pass finds the same
// sequence header as the full one.
#include <atomic>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "projects/mpeg2_analyzer.h"
#include "scratch_folder.h"

using Projects::CMPEG2Analyzer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  const KWideString path = KWideString::FromHost(scratch.Write("clip.mpg", {data, size}).string());
  const std::atomic<bool> abort{false};

  CMPEG2Analyzer quick;
  Projects::MPEGAnalysisResult first;
  FUZZ_CHECK(quick.Analyse(path, first, abort, nullptr, nullptr, nullptr) ==
             CMPEG2Analyzer::kAnalysed);

  CMPEG2Analyzer full;
  Projects::MPEGAnalysisResult all;
  std::vector<Projects::MPEGScanPoint> scanPoints;
  std::vector<bool> packBits;
  FUZZ_CHECK(full.Analyse(path, all, abort, nullptr, &scanPoints, &packBits) ==
             CMPEG2Analyzer::kAnalysed);
  const uint32_t packs = full.PackCount();
  FUZZ_CHECK(packs <= size / 4);
  // A scan point comes from a video packet's header with a time stamp: 14 bytes at least.
  FUZZ_CHECK(packBits.size() <= packs && scanPoints.size() <= size / 14);
  const int64_t pictures = int64_t{all.iPictures} + all.pPictures + all.bPictures;
  FUZZ_CHECK(pictures >= 0 && static_cast<uint64_t>(pictures) <= size / 4);
  FUZZ_CHECK(all.longestBRun <= all.bPictures);
  FUZZ_CHECK(first.width == all.width && first.height == all.height && first.aspect == all.aspect &&
             first.frameRate == all.frameRate && first.bitRateValue == all.bitRateValue &&
             first.vbvSize == all.vbvSize);
  scratch.CheckNothingEscaped();
  return 0;
}
