/*
 * Compares two sector sources step by step and supplies the source that reads from a disc. The
 * comparison first clips the requested runs to the disc, then reads each step from both sides into
 * two buffers, counts mismatches and reports progress. It knows the sources only as functions, so
 * a disc and an image are handled alike. The abort flag is read between steps, so a transfer under
 * way is completed first.
 */
#include "sector_comparison.h"

#include <algorithm>
#include <vector>

#include "core/callbacks.h"
#include "devices/mm_device.h"

namespace Projects {
namespace {

// A CD track written track-at-once ends in two run-out blocks, which a drive may count into the
// track and cannot read.
constexpr uint32_t kCDRunOutBlocks = 2;
// The mismatch count travels as the device-buffer value, scaled as the callers expect it.
constexpr float kErrorScale = 100000.0f;

constexpr uint8_t kReadCDAllMainData = 0xF8;  // sync, all headers, user data, EDC/ECC
constexpr uint8_t kSubChannelNone = 0;
constexpr uint8_t kSubChannelRaw = 1;  // MMC-6 6.19.2.11: raw P-W after each sector
constexpr size_t kMaxTransfer = 65536;

// The sum is widened so that it cannot wrap. On a CD of 1000 sectors, 998 and 999 are forgiven; on
// other media only 999 is.
bool Forgiven(const SectorComparison& c, uint32_t sector) {
  const uint32_t tail = c.cd ? kCDRunOutBlocks : 1;
  return uint64_t{sector} + tail >= c.sectors;
}

void Progress(CallBacks& callbacks, uint32_t done, uint32_t all, int32_t errors) {
  const float fraction = all == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(all);
  callbacks.SetProgress(fraction, static_cast<float>(errors) / kErrorScale, 0, done, all);
}

}  // namespace

SectorComparisonResult CompareSectors(const SectorComparison& c, const SectorSource& first,
                                      const SectorSource& second, CallBacks& callbacks,
                                      const std::atomic<bool>& abort) {
  SectorComparisonResult result;
  // A step of zero would never advance the loop.
  const uint32_t perStep = std::max<uint32_t>(c.sectorsPerStep, 1);
  std::vector<SectorRun> runs = c.runs;
  if (runs.empty()) runs.push_back({0, c.sectors});
  uint64_t all = 0;
  for (SectorRun& run : runs) {
    // Nothing at or beyond the disc's end is compared.
    run.first = std::min(run.first, c.sectors);
    // Needs the clipped start, or the subtraction could wrap. With 1000 sectors, a run of 20 from
    // 990 shrinks to 10.
    run.count = std::min(run.count, c.sectors - run.first);
    all += run.count;
  }
  const auto total = static_cast<uint32_t>(all);
  std::vector<uint8_t> a(size_t{c.sectorSize} * perStep);
  std::vector<uint8_t> b(a.size());
  uint32_t done = 0;
  for (const SectorRun& run : runs) {
    const uint64_t end = uint64_t{run.first} + run.count;
    // With 1000 sectors and 32 per step, steps may be 32 long up to sector 967; from 968 on, each
    // sector is a step of its own.
    for (uint32_t k = run.first; k < end;) {
      if (abort) {
        // The errors counted so far are kept, but no final progress is sent.
        result.aborted = true;
        return result;
      }
      // The disc's last perStep sectors go one by one, so that only the forgiven ones are
      // forgiven.
      const uint32_t step = c.sectors - k < perStep + 1
                                ? 1
                                : static_cast<uint32_t>(std::min<uint64_t>(perStep, end - k));
      const size_t bytes = size_t{step} * c.sectorSize;
      const auto left = std::span(a).first(bytes);
      const auto right = std::span(b).first(bytes);
      // Clearing both sides keeps data of the previous step out of the comparison.
      std::fill(left.begin(), left.end(), uint8_t{0});
      std::fill(right.begin(), right.end(), uint8_t{0});
      const bool readFirst = first(k, step, left);
      const bool readSecond = second(k, step, right);
      const bool same =
          readFirst && readSecond && std::equal(left.begin(), left.end(), right.begin());
      const bool good = same || (step == 1 && Forgiven(c, k));
      // A step adds one error however many of its sectors differ.
      if (!good) ++result.errors;
      callbacks.PostVerifySector(k, c.sectors, good);
      // Reports the sectors finished before this step; the call after the loop brings progress to
      // its full value.
      Progress(callbacks, done, total, result.errors);
      k += step;
      done += step;
    }
  }
  Progress(callbacks, total, total, result.errors);
  return result;
}

uint32_t SectorSizeOf(SectorReadMode mode) {
  switch (mode) {
    case SectorReadMode::Raw:
      return 2352;
    case SectorReadMode::RawWithSubChannel:
      return 2448;
    default:
      return 2048;
  }
}

// The returned function holds a reference to the device, which must outlive it.
SectorSource DiscSectors(DrvLib::MMDevice& device, SectorReadMode mode) {
  return [&device, mode](uint32_t firstSector, uint32_t count, std::span<uint8_t> into) {
    const uint32_t size = SectorSizeOf(mode);
    // Whole sectors only: 32 of 2048 bytes, 27 of 2352 or 26 of 2448 fit into one transfer.
    const auto perTransfer = static_cast<uint32_t>(kMaxTransfer / size);
    for (uint32_t done = 0; done < count;) {
      const auto n = static_cast<uint16_t>(std::min(perTransfer, count - done));
      const auto part = into.subspan(size_t{done} * size, size_t{n} * size);
      const auto lba = static_cast<int32_t>(firstSector + done);
      const bool read =
          mode == SectorReadMode::UserData
              ? device.Read10(lba, n, part)
              : device.ReadCD(lba, n, kReadCDAllMainData,
                              mode == SectorReadMode::Raw ? kSubChannelNone : kSubChannelRaw, part);
      // One failed transfer fails the whole request, even if earlier parts were read.
      if (!read) return false;
      done += n;
    }
    return true;
  };
}

}  // namespace Projects
