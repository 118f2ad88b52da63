#pragma once
// What the texts of a disc database entry can come to, given the reply they were read from.
#include <cstddef>
#include <string_view>

#include "devices/network_tags.h"
#include "fuzz_check.h"

namespace fuzz {

inline size_t Length(const KWideString& text) { return std::u16string_view(text).size(); }

// Each line of a reply of `size` UTF-16 units adds its own characters and a joining space or
// two at most, fewer than its key has; only a track without an artist of its own takes the
// disc's, once.
inline void CheckEntryBounded(const NetworkDiscTags& tags, size_t size) {
  FUZZ_CHECK(tags.Tracks.size() <= NetworkDiscTags::kMaxTracks);
  size_t total = Length(tags.Category) + Length(tags.DiscID) + Length(tags.Artist) +
                 Length(tags.Title) + Length(tags.SubmittedVia) + Length(tags.Genre) +
                 Length(tags.ExtendedInfo);
  for (const FreeDBTrackInfo& track : tags.Tracks) {
    total += Length(track.Title) + Length(track.ExtendedInfo);
    FUZZ_CHECK(Length(track.Artist) <= Length(tags.Artist) + size);
  }
  FUZZ_CHECK(total <= size);
}

}  // namespace fuzz
