// The BD-R pseudo-overwrite job: the disc's tracks, the plan's appends and rewrites, and the
// loop that writes them.
#include "jobs/pow_job.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/callbacks.h"
#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/disc_blocks.h"
#include "devices/formatting.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "filesystems/burn_item.h"
#include "filesystems/burn_items.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

// BD-R records in clusters of 32 sectors (64 KiB); a pseudo-overwrite rewrites whole clusters.
constexpr uint32_t kClusterSectors = 32;
constexpr uint32_t kSectorBytes = 2048;
// FORMAT UNIT sub-type of a BD-R formatted for sequential recording with pseudo-overwrite.
constexpr uint8_t kSRMWithPOW = 0;
constexpr uint8_t kByTrackNumber = 1;
constexpr auto kFlushWait = 1800000ms;

uint32_t ClusterFloor(uint32_t sector) { return sector / kClusterSectors * kClusterSectors; }
uint64_t ClusterCeil(uint64_t sector) {
  return (sector + kClusterSectors - 1) / kClusterSectors * kClusterSectors;
}

[[noreturn]] void Fail(const char16_t* text) { throw KException(VX_GENERAL_ERROR, text); }

// What the disc has recorded of a track: up to its next writable address, or all of it.
std::pair<uint64_t, uint64_t> RecordedRegion(const BDRTrackSpace& track) {
  const uint64_t start = static_cast<uint32_t>(track.start);
  if (track.IsClosed() || track.IsFull()) return {start, start + static_cast<uint32_t>(track.size)};
  return {start, static_cast<uint32_t>(track.nextWritable)};
}

}  // namespace

// ---- Tracks

void BDRTrackSpace::Allocate(int32_t count) {
  if (IsClosed() || IsFull()) Fail(u"Could not allocate space in closed track");
  if (count < 0 || count > End() - nextWritable) {
    Fail(u"Required sector count more than free space");
  }
  nextWritable += count;
  lastRecorded = nextWritable - 1;
  if (nextWritable == End()) Close();
}

void BDRTrackSpace::Close() {
  nextWritable = -1;
  lastRecorded = start + size - 1;
}

int32_t ReadBDRTrackSpaces(DrvLib::MMDevice& device, BDRTrackSpaces& tracks) {
  if (device.GetMediumType() != DrvLib::MediumType::kBDR) return VX_GENERAL_ERROR;
  tracks.clear();
  DrvLib::DiscStatusBlock status{};
  if (!device.ReadDiscInformation(status)) return DrvLib::DeviceSenseToResultCode(device);
  // A blank disc is one open track over all of it, as its invisible track gives it: READ
  // CAPACITY answers the last recorded address, which a blank disc does not have.
  const bool blank = status.DiscStatus() == 0;
  const uint16_t last = blank ? 1 : status.LastTrackInLastSession();
  for (uint16_t number = 1; number <= last; ++number) {
    DrvLib::TrackInformation info{};
    if (!device.ReadTrackInformation(number, info, kByTrackNumber)) {
      return DrvLib::DeviceSenseToResultCode(device);
    }
    if (blank) {
      tracks.push_back({0, static_cast<int32_t>(uint32_t{info.trackSize}), -1, 0});
      return VX_OK;
    }
    BDRTrackSpace track;
    track.start = static_cast<int32_t>(uint32_t{info.trackStart});
    track.size = static_cast<int32_t>(uint32_t{info.trackSize});
    track.lastRecorded = info.LastRecordedAddressValid()
                             ? static_cast<int32_t>(uint32_t{info.lastRecordedAddress})
                             : -1;
    track.nextWritable = info.NextWritableAddressValid()
                             ? static_cast<int32_t>(uint32_t{info.nextWritableAddress})
                             : -1;
    tracks.push_back(track);
  }
  return VX_OK;
}

// ---- The plan

std::vector<POWExtent> PlanAppends(const BDRTrackSpaces& current, const BDRTrackSpaces& planned) {
  if (current.size() != planned.size()) Fail(u"The disc's tracks are not the planned ones.");
  std::vector<POWExtent> appends;
  for (size_t i = 0; i < current.size(); ++i) {
    const BDRTrackSpace& track = current[i];
    if (track.IsClosed()) continue;
    const int32_t target = planned[i].IsClosed() ? track.End() : planned[i].nextWritable;
    if (target == track.nextWritable) continue;
    if (track.nextWritable > target) Fail(u"The plan lies behind what the disc has recorded.");
    // Whole clusters, never past the track.
    const uint64_t end = std::min<uint64_t>(
        track.nextWritable + ClusterCeil(static_cast<uint64_t>(target - track.nextWritable)),
        static_cast<uint64_t>(track.End()));
    appends.push_back({static_cast<uint32_t>(track.nextWritable),
                       static_cast<uint32_t>(end - static_cast<uint64_t>(track.nextWritable))});
  }
  return appends;
}

std::vector<POWExtent> PlanRewrites(const BDRTrackSpaces& current,
                                    const FileSys::FileSysImage2& image) {
  std::vector<POWExtent> rewrites;
  for (const auto& part : image.Parts()) {
    const uint64_t first = part->GetStart();
    const uint64_t end = first + part->GetSize();
    for (const BDRTrackSpace& track : current) {
      const auto [recordedStart, recordedEnd] = RecordedRegion(track);
      const uint64_t from = std::max(first, recordedStart);
      const uint64_t to = std::min(end, recordedEnd);
      if (from >= to) continue;
      // A cluster is rewritten whole: what the image leaves of it keeps the disc's content.
      const uint64_t start =
          std::max<uint64_t>(ClusterFloor(static_cast<uint32_t>(from)), recordedStart);
      const uint64_t stop = std::min(ClusterCeil(to), recordedEnd);
      rewrites.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(stop - start)});
    }
  }
  // One rewrite per cluster: parts that share clusters are merged.
  std::sort(rewrites.begin(), rewrites.end(),
            [](const POWExtent& a, const POWExtent& b) { return a.start < b.start; });
  std::vector<POWExtent> merged;
  for (const POWExtent& extent : rewrites) {
    if (!merged.empty() && merged.back().start + merged.back().count >= extent.start) {
      POWExtent& last = merged.back();
      last.count = std::max(last.start + last.count, extent.start + extent.count) - last.start;
    } else {
      merged.push_back(extent);
    }
  }
  return merged;
}

// ---- The job

namespace {

// The stream is planned in Prepare; until then the job holds a cacher of nothing.
const BurnItemList& NoItems() {
  static const BurnItemList nothing;
  return nothing;
}

class POWJob final : public WriteTaskBase {
 public:
  POWJob(const WriteTaskParams& params, BDRTrackSpaces planned, const FileSys::FileSysImage2& image,
         uint32_t cacheBytes, CallBacks& callbacks)
      : WriteTaskBase(CreateDataProjectCacher(cacheBytes, 0, NoItems(), callbacks), params,
                      callbacks),
        planned_(std::move(planned)),
        image_(image),
        cacheBytes_(cacheBytes) {}

  uint64_t GetSize() const override { return size_; }

 protected:
  void Prepare() override;
  bool Burn(ICacher& cacher) override;
  void Close() override {}
  void Finish() override {}

 private:
  // The disc's tracks as the recorder has them now; a failure is thrown with its code.
  BDRTrackSpaces CurrentTracks();
  // A plan made on a blank disc sees it before formatting, which gives spare areas their room:
  // a last open track planned past the disc's end ends there, if what it plans fits.
  void FitLastTrack(const BDRTrackSpaces& current);
  // Reserves a track at each planned end inside a current track (only counted in a test
  // write); answers the tracks as they are then.
  BDRTrackSpaces ReserveTracks(BDRTrackSpaces current, bool reserve);
  // The items that stream `extents` in order, zeros where the image has nothing; `held`
  // receives, for each extent, which of its sectors the image holds.
  void BuildItems(const std::vector<POWExtent>& extents, std::vector<std::vector<bool>>* held);
  // Waits for a block of at least `units` units; false when the job must stop.
  bool TakeBlock(ICacher& cacher, uint32_t units, CacheBlock& block);
  bool WriteAppends(ICacher& cacher);
  void WriteRewrites(ICacher& cacher);
  void Progress(ICacher& cacher, uint32_t units);

  BDRTrackSpaces planned_;
  const FileSys::FileSysImage2& image_;
  uint32_t cacheBytes_;
  std::vector<POWExtent> appends_;
  std::vector<POWExtent> rewrites_;
  std::vector<std::vector<bool>> held_;  // of each rewrite
  BurnItemList items_;
  uint64_t size_ = 0;
  uint64_t written_ = 0;
  bool wroteAny_ = false;
};

BDRTrackSpaces POWJob::CurrentTracks() {
  BDRTrackSpaces tracks;
  if (const int32_t result = ReadBDRTrackSpaces(Device(), tracks)) throw KException(result);
  return tracks;
}

void POWJob::FitLastTrack(const BDRTrackSpaces& current) {
  if (planned_.empty() || current.empty()) return;
  BDRTrackSpace& plan = planned_.back();
  const int32_t end = current.back().End();
  if (plan.IsClosed() || plan.End() <= end || plan.start >= end || plan.nextWritable > end) return;
  plan.size = end - plan.start;
}

BDRTrackSpaces POWJob::ReserveTracks(BDRTrackSpaces current, bool reserve) {
  if (planned_.size() < current.size()) {
    Fail(u"New tracks count shall be greater or equal to old tracks count.");
  }
  size_t at = 0;
  for (const BDRTrackSpace& plan : planned_) {
    if (at >= current.size()) Fail(u"Invalid track layout");
    BDRTrackSpace& track = current[at];
    if (plan.End() > track.End()) Fail(u"Invalid track layout");
    if (plan.End() < track.End()) {
      if (!track.IsClosed() && track.nextWritable > plan.End()) Fail(u"Invalid track layout");
      if (reserve && !Device().ReserveTrack(static_cast<uint32_t>(plan.End()), true)) {
        throw KException(DeviceResult());
      }
      // The track ends at the planned end; a new one, still empty, holds the rest.
      const BDRTrackSpace rest{plan.End(), track.End() - plan.End(), -1, plan.End()};
      track.size = plan.End() - track.start;
      current.insert(current.begin() + static_cast<std::ptrdiff_t>(at) + 1, rest);
    }
    ++at;
  }
  return current;
}

void POWJob::BuildItems(const std::vector<POWExtent>& extents,
                        std::vector<std::vector<bool>>* held) {
  for (const POWExtent& extent : extents) {
    const uint64_t end = uint64_t{extent.start} + extent.count;
    uint64_t at = extent.start;
    std::vector<bool> mine(extent.count, false);
    for (const auto& part : image_.Parts()) {
      const uint64_t from = std::max<uint64_t>(part->GetStart(), at);
      const uint64_t to = std::min<uint64_t>(uint64_t{part->GetStart()} + part->GetSize(), end);
      if (from >= to) continue;
      if (from > at) items_.Add(CreatePregapItem(from - at, kSectorBytes));
      items_.Add(part->GetBurnItem(static_cast<uint32_t>(from), static_cast<uint32_t>(to - from)));
      for (uint64_t sector = from; sector < to; ++sector) {
        mine[sector - extent.start] = part->Holds(static_cast<uint32_t>(sector));
      }
      at = to;
    }
    if (at < end) items_.Add(CreatePregapItem(end - at, kSectorBytes));
    size_ += uint64_t{extent.count} * kSectorBytes;
    if (held) held->push_back(std::move(mine));
  }
}

void POWJob::Prepare() {
  DrvLib::MMDevice& device = Device();
  const bool test = Params().testWrite;
  // A BD-R has no test mode: a test write sends nothing that changes the disc.
  sendData_ = !test;
  bool notEmpty = false;
  if (const int32_t result = DrvLib::IsDiscNotEmpty(device, &notEmpty)) throw KException(result);
  if (!notEmpty) {
    if (test) {
      LogLine(u"Test write: the blank BD-R is not formatted.");
    } else if (const int32_t result =
                   DrvLib::FormatBDR(Callbacks(), device, Params().writeSpeed, kSRMWithPOW)) {
      throw KException(result);
    }
  }
  BDRTrackSpaces current = CurrentTracks();
  FitLastTrack(current);
  current = ReserveTracks(std::move(current), !test);
  if (!test) current = CurrentTracks();
  appends_ = PlanAppends(current, planned_);
  rewrites_ = PlanRewrites(current, image_);
  items_.Clear();
  held_.clear();
  size_ = 0;
  BuildItems(appends_, nullptr);
  BuildItems(rewrites_, &held_);
  ReplaceCacher(CreateDataProjectCacher(cacheBytes_, size_, items_, Callbacks()));
  startAddress_ = !appends_.empty()    ? appends_.front().start
                  : !rewrites_.empty() ? rewrites_.front().start
                                       : 0;
}

bool POWJob::TakeBlock(ICacher& cacher, uint32_t units, CacheBlock& block) {
  for (;;) {
    if (cacher.HasReadError()) {
      SetResult(cacher.GetReadErrorCode());
      return false;
    }
    if (CheckAbort()) return false;
    const bool finished = cacher.IsFinished();
    block = cacher.GetBlock();
    if (block.units >= units) return true;
    if (finished) {
      // The stream holds every planned sector; less means it ended before its end.
      SetResult(VX_UNRECOVERED_READ_ERROR);
      return false;
    }
    cacher.WaitForData(WriteTaskBase::kBusyWait);
  }
}

void POWJob::Progress(ICacher& cacher, uint32_t units) {
  written_ += uint64_t{units} * kSectorBytes;
  UpdateProgress(written_);
  PaceByBuffer(cacher);
}

bool POWJob::WriteAppends(ICacher& cacher) {
  for (const POWExtent& extent : appends_) {
    nextWriteAddress_ = extent.start;
    for (uint32_t rest = extent.count; rest > 0;) {
      const uint32_t units = std::min(kClusterSectors, rest);
      CacheBlock block;
      if (!TakeBlock(cacher, units, block)) return false;
      uint32_t sent = units;
      if (!WritePacket({block.data, units, block.unitSize}, sent)) return false;
      wroteAny_ = true;
      cacher.ReleaseBlock({block.data, units, block.unitSize});
      rest -= units;
      Progress(cacher, units);
    }
  }
  return true;
}

void POWJob::WriteRewrites(ICacher& cacher) {
  std::vector<uint8_t> cluster(size_t{kClusterSectors} * kSectorBytes);
  for (size_t r = 0; r < rewrites_.size(); ++r) {
    const POWExtent& extent = rewrites_[r];
    for (uint32_t done = 0; done < extent.count; done += kClusterSectors) {
      const uint32_t units = std::min(kClusterSectors, extent.count - done);
      CacheBlock block;
      if (!TakeBlock(cacher, units, block)) return;
      const uint32_t address = extent.start + done;
      nextWriteAddress_ = address;
      // What the disc holds there, unless the image gives the sector: a cluster that does not
      // read is not written over with guesses.
      std::fill(cluster.begin(), cluster.end(), uint8_t{0});
      if (!Device().Read10(static_cast<int32_t>(address), static_cast<uint16_t>(units),
                           std::span(cluster.data(), size_t{units} * kSectorBytes))) {
        LogLine(KWideString(u"Error reading the cluster to rewrite: ") +
                Device().GetSenseCode().ToText());
        const int32_t code = DeviceResult();
        SetResult(code != VX_OK ? code : VX_UNRECOVERED_READ_ERROR);
        return;
      }
      for (uint32_t i = 0; i < units; ++i) {
        if (!held_[r][done + i]) continue;
        std::memcpy(cluster.data() + size_t{i} * kSectorBytes,
                    block.data + size_t{i} * kSectorBytes, kSectorBytes);
      }
      uint32_t sent = units;
      if (!WritePacket({cluster.data(), units, kSectorBytes}, sent)) return;
      wroteAny_ = true;
      cacher.ReleaseBlock({block.data, units, block.unitSize});
      Progress(cacher, units);
    }
  }
}

bool POWJob::Burn(ICacher& cacher) {
  written_ = 0;
  wroteAny_ = false;
  if (WriteAppends(cacher)) {
    WriteRewrites(cacher);
  } else {
    // The structures on the disc point at what was there; rewriting them now would point
    // them at data that is not.
    LogLine(u"Appending failed: the disc's earlier file system is left as it was.");
  }
  if (wroteAny_ && sendData_ && !Device().FlushCache(kFlushWait, false)) {
    CommandFailed(u"Error flushing cache: ");
  }
  return false;
}

}  // namespace

std::unique_ptr<WriteTaskBase> CreatePOWJob(const WriteTaskParams& params,
                                            const BDRTrackSpaces& planned,
                                            const FileSys::FileSysImage2* image,
                                            uint32_t cacheBytes, CallBacks& callbacks) {
  if (!image) throw KException(VX_GENERAL_ERROR);
  return std::make_unique<POWJob>(params, planned, *image, cacheBytes, callbacks);
}

}  // namespace Projects
