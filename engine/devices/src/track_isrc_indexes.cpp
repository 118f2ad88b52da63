#include "devices/track_isrc_indexes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "devices/image_reader.h"
#include "devices/isrc.h"
#include "devices/sub_channel_q.h"

namespace DrvLib {
namespace {

// READ CD byte 9: no main channel data. On a CD-DA sector any main channel bit brings all
// 2352 bytes (MMC-6, READ CD), which a 16-byte answer has no room for; byte 10: formatted Q.
constexpr uint8_t kNoMainChannel = 0x00;
constexpr uint8_t kFormattedQ = 2;

constexpr int32_t kISRCSearchSectors = 100;
constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kPreGapWindow = 150;
constexpr int32_t kPreGapWindows = 199;
constexpr int32_t kLeadInPreGap = -150;  // track 1's pre-gap starts in the lead-in
constexpr int kOutOfRangeLimit = 10;
// At least nine in ten frames of an audio track's Q channel carry its position (ECMA-130
// 22.3.2): a scan that reads this many frames without one is not reading that channel, and
// ends as a failed read rather than walk on over the rest of the track for every step.
constexpr int32_t kMostFramesWithoutPosition = 2 * kPreGapWindow;
// A question on a disc whose Q channel reads takes a few hundred reads at most; a drive whose
// sizes and answers would keep it stepping back over sectors out of range, or scanning
// windows that hold no position, for ever makes it a failed read instead.
constexpr int32_t kMostReadsPerQuestion = 16384;

// How an index question ends, before it becomes a result code. An image reader answers
// with these numbers.
enum class Outcome {
  kDone = 0,
  kEmptyRange = 1,
  kNoTrack = 2,  // not audio, or no sectors
  kOutOfRange = 3,
  kNotFound = 4,
  kReadFailed = 5,
};

int32_t ResultOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kDone:
      return VX_OK;
    case Outcome::kEmptyRange:
      return VX_GENERAL_ERROR;
    case Outcome::kReadFailed:
      return VX_NOT_SUPPORTED;
    default:
      return VX_NOT_ALLOWED;
  }
}

bool ReadQ(MMDevice& device, int32_t sector, QFrame& frame) {
  frame = {};
  return device.ReadCD(sector, 1, kNoMainChannel, kFormattedQ, frame);
}

// The first position frame in the sectors [from, to).
struct Scan {
  enum Kind { kFound, kNone, kEmptyRange, kOutOfRange, kFailed };
  Scan(Kind k) : kind(k) {}  // NOLINT: implicit by design
  Scan(QPosition at, int32_t in) : kind(kFound), position(at), sector(in) {}

  Kind kind;
  QPosition position;
  int32_t sector = 0;

  bool Found() const { return kind == kFound; }
  // What a failed scan ends a question with.
  Outcome Failure() const {
    switch (kind) {
      case kEmptyRange:
        return Outcome::kEmptyRange;
      case kOutOfRange:
        return Outcome::kOutOfRange;
      default:
        return Outcome::kReadFailed;
    }
  }
  bool Failed() const { return kind == kEmptyRange || kind == kOutOfRange || kind == kFailed; }
};

// A disc's sectors as the index questions read them: the track and its bounds.
class QScanner {
 public:
  QScanner(MMDevice& device, const TTrackInfoData& track)
      : device_(device),
        number_(track.TrackNumber),
        start_(track.StartLBA),
        end_(track.StartLBA + track.Size) {}

  int32_t Number() const { return number_; }
  int32_t Start() const { return start_; }
  int32_t End() const { return end_; }  // past the last sector
  int32_t Last() const { return end_ - 1; }

  // Sectors the drive says lie outside the disc are skipped, up to a limit.
  Scan Range(int32_t from, int32_t to) {
    if (from > to) return Scan::kEmptyRange;
    int outOfRange = 0;
    int32_t withoutPosition = 0;
    for (int32_t sector = from; sector < to; ++sector) {
      if (++reads_ > kMostReadsPerQuestion) return Scan::kFailed;
      QFrame frame;
      if (!ReadQ(device_, sector, frame)) {
        if (!OutOfRange()) return Scan::kFailed;
        if (++outOfRange > kOutOfRangeLimit) return Scan::kOutOfRange;
        continue;
      }
      if (const auto position = DecodeQPosition(frame)) {
        return Scan(*position, sector);
      }
      if (++withoutPosition == kMostFramesWithoutPosition) return Scan::kFailed;
    }
    return Scan::kNone;
  }

  // The sectors after the track belong to the next track (its pre-gap) or to the lead-out.
  bool IsNext(uint8_t track) const { return track == number_ + 1 || track == kLeadOutTrack; }

 private:
  bool OutOfRange() const {
    const SenseCode sense = device_.GetSenseCode();
    return (sense.key & 0x0F) == 0x05 && sense.asc == 0x21 && sense.ascq == 0x00;
  }

  MMDevice& device_;
  int32_t number_;
  int32_t start_;
  int32_t end_;
  int32_t reads_ = 0;
};

bool IsScannable(const TTrackInfoData& track) {
  return track.Format == VX_TRACK_AUDIO && track.Size > 0 && track.StartLBA >= 0 &&
         int64_t{track.StartLBA} + track.Size <= INT32_MAX;
}

// The highest index of the track, from its last second: steps back a second at a time until
// a frame of the track itself turns up, then reads that second sector by sector.
Outcome CountIndexes(QScanner& q, int32_t& count) {
  int32_t d = q.Last();
  for (;; d -= kFramesPerSecond) {
    if (d <= q.Start()) return Outcome::kNotFound;
    const Scan scan = q.Range(d, q.End());
    if (scan.kind == Scan::kEmptyRange) return Outcome::kEmptyRange;
    if (scan.Found() && scan.position.track == q.Number()) break;
    const bool stepBack = scan.kind == Scan::kNone || scan.kind == Scan::kOutOfRange ||
                          (scan.Found() && q.IsNext(scan.position.track));
    if (!stepBack) return Outcome::kReadFailed;
  }
  const auto hi =
      static_cast<int32_t>(std::min<int64_t>(int64_t{d} + kFramesPerSecond - 1, q.Last()));
  if (hi <= kFramesPerSecond - 1) return Outcome::kNotFound;
  std::optional<uint8_t> index;
  for (int32_t x = hi - kFramesPerSecond; x < hi; ++x) {
    const Scan scan = q.Range(x, q.End());
    if (scan.kind == Scan::kEmptyRange) return Outcome::kEmptyRange;
    if (scan.kind == Scan::kFailed) return Outcome::kReadFailed;
    if (!scan.Found()) continue;
    if (scan.position.track != q.Number()) break;
    index = scan.position.index;
  }
  if (!index) return Outcome::kNotFound;
  if (*index < 1) return Outcome::kNoTrack;
  count = *index + 1;
  return Outcome::kDone;
}

// Index 0: where the frames before the track stop naming an earlier track. Windows of two
// seconds are read backwards until one names an earlier track; from there on, sector by
// sector, the first sector from which the track's own frames follow.
Outcome FindPreGap(QScanner& q, int32_t& position) {
  if (q.Start() == 0) {
    position = kLeadInPreGap;
    return Outcome::kDone;
  }
  int32_t from = 0;
  int32_t upper = 0;
  bool earlier = false;
  for (int32_t w = 1; w <= kPreGapWindows && !earlier; ++w) {
    upper = std::max(q.Start() - kPreGapWindow * (w - 1), 0);
    from = std::max(upper - kPreGapWindow - 1, 0);
    const Scan scan = q.Range(from, upper);
    if (scan.Failed()) return scan.Failure();
    if (scan.Found() && scan.position.track < q.Number()) {
      from = scan.sector + 1;
      earlier = true;
    }
  }
  for (int32_t y = from; y < upper; ++y) {
    const Scan scan = q.Range(y, upper);
    if (scan.Failed()) return scan.Failure();
    if (scan.Found() && scan.position.track == q.Number()) {
      position = y;
      break;
    }
  }
  return Outcome::kDone;
}

// The positions of indexes a+1 .. b, index a holding at `lo` and index b at `hi` at the
// latest, by bisection: each entry is the first sector of its index.
Outcome Solve(QScanner& q, std::vector<int32_t>& positions, int32_t lo, int32_t hi, int a, int b) {
  if (a >= b) return Outcome::kDone;
  while (lo + 1 < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const Scan scan = q.Range(mid, hi);
    if (scan.Failed()) return scan.Failure();
    if (!scan.Found()) {
      hi = mid;
      continue;
    }
    const int i = scan.position.index;
    if (i < b) {
      const Outcome upper = Solve(q, positions, scan.sector, hi, i, b);
      if (upper != Outcome::kDone) return upper;
    }
    return a < i ? Solve(q, positions, lo, mid, a, i) : Outcome::kDone;
  }
  // A frame may name an index the count did not see; only the counted ones have an entry.
  if (b >= 0 && static_cast<size_t>(b) < positions.size()) positions[static_cast<size_t>(b)] = hi;
  return Outcome::kDone;
}

Outcome FindIndexes(QScanner& q, std::vector<int32_t>& positions) {
  int32_t count = 0;
  if (const Outcome counted = CountIndexes(q, count); counted != Outcome::kDone) return counted;
  positions.assign(static_cast<size_t>(count), q.Start());
  const int last = count - 1;
  if (count > 2) positions.back() = q.Last();

  if (const Outcome preGap = FindPreGap(q, positions[0]); preGap != Outcome::kDone) {
    return preGap;
  }
  if (count <= 2) return Outcome::kDone;
  if (q.Start() + 1 == q.Last()) {
    positions.back() = q.Last();
    return Outcome::kDone;
  }
  const int32_t mid = q.Start() + (q.Last() - q.Start()) / 2;
  const Scan scan = q.Range(mid, q.Last());
  if (scan.Failed()) return scan.Failure();
  if (!scan.Found()) return Solve(q, positions, q.Start(), mid, 1, last);
  const int i = scan.position.index;
  if (i < last) {
    if (const Outcome upper = Solve(q, positions, scan.sector, q.Last(), i, last);
        upper != Outcome::kDone) {
      return upper;
    }
  }
  return i > 1 ? Solve(q, positions, q.Start(), mid, 1, i) : Outcome::kDone;
}

}  // namespace

int32_t GetTrackISRC(MMDevice& device, const TTrackInfoData& track, KWideString& isrc) {
  for (int32_t i = 0; i < kISRCSearchSectors; ++i) {
    const int64_t sector = int64_t{track.StartLBA} + i;
    if (sector > INT32_MAX) break;
    QFrame frame;
    if (!ReadQ(device, static_cast<int32_t>(sector), frame)) return VX_NOT_SUPPORTED;
    if (QAdrOf(frame) != QAdr::kISRC) continue;
    // The first ISRC frame decides, valid or not.
    KWideString text = DecodeISRC(frame);
    if (!IsValidISRC(text)) return VX_NOT_ALLOWED;
    isrc = std::move(text);
    return VX_OK;
  }
  return VX_NOT_ALLOWED;
}

int32_t GetTrackIndexCount(MMDevice& device, const TTrackInfoData& track, int32_t& count) {
  if (!IsScannable(track)) return ResultOf(Outcome::kNoTrack);
  if (const auto* image = dynamic_cast<const VDImageDevice*>(&device)) {
    uint32_t indexes = 0;
    const auto outcome = static_cast<Outcome>(
        image->GetTrackIndexCount(static_cast<uint32_t>(track.TrackNumber), indexes));
    if (outcome == Outcome::kDone) count = static_cast<int32_t>(indexes);
    return ResultOf(outcome);
  }
  QScanner q(device, track);
  return ResultOf(CountIndexes(q, count));
}

int32_t GetTrackIndexes(MMDevice& device, const TTrackInfoData& track,
                        std::vector<int32_t>& positions) {
  if (!IsScannable(track)) return ResultOf(Outcome::kNoTrack);
  if (const auto* image = dynamic_cast<const VDImageDevice*>(&device)) {
    std::vector<uint32_t> indexes;
    const auto outcome = static_cast<Outcome>(
        image->GetTrackIndexes(static_cast<uint32_t>(track.TrackNumber), indexes));
    if (outcome == Outcome::kDone) positions.assign(indexes.begin(), indexes.end());
    return ResultOf(outcome);
  }
  QScanner q(device, track);
  std::vector<int32_t> found;
  const Outcome outcome = FindIndexes(q, found);
  if (outcome == Outcome::kDone) positions = std::move(found);
  return ResultOf(outcome);
}

}  // namespace DrvLib
