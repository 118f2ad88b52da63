/*
 * Builds the list of a disc's sessions and tracks, either by hand through AddTrack or by asking a
 * drive through MediumQuery, sessions first.
 */
#include "devices/disc_layout.h"

#include <algorithm>

#include "devices/tracks.h"
#include "medium_query.h"

namespace DrvLib {

void DiscLayout::AddTrack(uint32_t start, uint32_t size) {
  // The session opens as tracks 1 to 0, an empty range; the increment below makes it 1 to 1, then
  // 1 to 2.
  if (sessions.empty()) sessions.push_back({1, 0});
  Track track;
  track.start = start;
  track.size = size;
  track.session = static_cast<uint8_t>(sessions.size());
  tracks.push_back(std::move(track));
  ++sessions.back().lastTrack;
}

int32_t GetDiscLayout(MMDevice& device, DiscLayout& layout, ITrackContentProbe* probe) {
  // Emptied first, so a failure further down leaves only the entries read so far, not those of an
  // earlier disc.
  layout = DiscLayout{};
  MediumQuery q(device);
  const uint16_t sessions = std::min(q.SessionCount(), kMaxTracks);
  for (int32_t s = 1; s <= sessions; ++s) {
    TSessionInfo info{};
    if (const int32_t result = query::SessionData(q, s, info); result != VX_OK) return result;
    layout.sessions.push_back({static_cast<uint16_t>(info.FirstTrack & 0xFF),
                               static_cast<uint16_t>(info.LastTrack & 0xFF)});
  }
  const uint16_t tracks = std::min(q.TrackCount(), kMaxTracks);
  for (int32_t t = 1; t <= tracks; ++t) {
    TTrackInfoData info{};
    if (const int32_t result = query::TrackData(q, t, info, TrackFlags::kAll, probe);
        result != VX_OK) {
      return result;
    }
    DiscLayout::Track track;
    track.start = static_cast<uint32_t>(info.StartLBA);
    track.size = static_cast<uint32_t>(info.Size);
    track.session = static_cast<uint8_t>(info.SessionNumber);
    track.format = info.Format;
    layout.tracks.push_back(std::move(track));
  }
  // The query object has the last word on the result, even when both loops ran to their end.
  return q.Result(VX_OK);
}

}  // namespace DrvLib
