/*
 * Builds a disc's id, eight hex digits, from the start and size of its tracks, which it asks of
 * the device one by one. The top byte is a checksum of the start times, the middle holds the
 * playing time in seconds and the low byte the track count.
 */
#include "devices/freedb_id.h"

#include <algorithm>

#include "core/format.h"
#include "devices/medium_info.h"
#include "devices/tracks.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

// Whole seconds from the start of the disc: addresses count from 00:02:00.
int64_t Seconds(int64_t lba) { return (lba + 150) / 75; }

int64_t DigitSum(int64_t n) {
  int64_t sum = 0;
  for (; n > 0; n /= 10) sum += n % 10;
  return sum;
}

}  // namespace

int32_t GetMediumFreedbId(MMDevice& device, KWideString& id) {
  // Set before anything can fail, so that an early return leaves the caller an id of zeros.
  id = u"00000000";
  MediumInfo info;
  if (const int32_t result = GetMediumInformation(device, info); result != VX_OK) return result;
  if (info.firstTrack == 0 && info.lastTrack == 0) return VX_NO_MEDIUM;
  const int32_t first = info.firstTrack;
  const int32_t last = std::min<int32_t>(info.lastTrack, first + kMaxTracks - 1);
  int64_t sum = 0;
  int64_t firstStart = 0, end = 0;
  for (int32_t t = first; t <= last; ++t) {
    TTrackInfoData track{};
    if (const int32_t result = GetTrackInformation(device, t, track, 0, nullptr); result != VX_OK) {
      return result;
    }
    const int64_t start = static_cast<uint32_t>(track.StartLBA);
    sum += DigitSum(Seconds(start));
    if (t == first) firstStart = start;
    end = start + static_cast<uint32_t>(track.Size);
  }
  // Each end is cut to whole seconds before the subtraction: one track at 0 with 17850 sectors
  // gives 240 - 2 = 238, and the id 0200ee01.
  const auto length = static_cast<uint32_t>(Seconds(end) - Seconds(firstStart));
  const uint32_t value = static_cast<uint32_t>(sum % 255) << 24 | length << 8 |
                         static_cast<uint32_t>(last - first + 1);
  id = core::Format(u"%08x", value);
  return VX_OK;
}

}  // namespace DrvLib
