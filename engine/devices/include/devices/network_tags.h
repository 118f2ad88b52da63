#pragma once
// The titles of an audio CD as the online disc database answers them, and the engine's store
// of such answers, which callers read tag by tag through a handle until they close it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/wide_string.h"

// One entry of the database: the four texts by which a query lists it, and by which it is read.
struct NetworkMatchInfo {
  KWideString Category;
  KWideString DiscID;
  KWideString Artist;
  KWideString Title;
};

struct FreeDBTrackInfo {
  int32_t FrameOffset = 0;  // from the entry's offset list
  KWideString Artist;
  KWideString Title;
  KWideString ExtendedInfo;
};

// A whole entry, as the xmcd text of a read gives it.
struct NetworkDiscTags : NetworkMatchInfo {
  // A CD holds at most this many tracks.
  static constexpr size_t kMaxTracks = 99;

  NetworkDiscTags() { Tracks.reserve(kMaxTracks); }

  int32_t DiskLength = 0;  // playing time in seconds
  int32_t Revision = 0;
  uint16_t Year = 0;
  KWideString SubmittedVia;
  KWideString Genre;
  KWideString ExtendedInfo;
  std::vector<FreeDBTrackInfo> Tracks;  // in entry order
};

// The tags by which callers ask a stored answer (VX_NETWORK_TAG_* of vxdata.h).
enum class NetworkTag : int32_t {
  Category = 0,
  DiskID = 1,
  Artist = 2,
  Title = 3,
  SubmittedVia = 4,
  Genre = 5,
  ExtendedInfo = 6,
  DiskLength = 7,
  FrameOffset = 8,
  Revision = 9,
  Year = 10,
};

// The stored answers by handle: 0, 1, 2, ... in the order they are stored, never given twice
// while the engine lives. Its own lock serialises the exports (which take no engine lock) and
// the grabbing jobs that read and close a handle, so that nothing reads a record being freed.
class NetworkTagsStore {
 public:
  // A copy of `tags` under a new handle.
  int32_t Add(const NetworkDiscTags& tags);
  // VX_OK, or VX_INVALID_HANDLE for a handle that is not open; it then stays so for ever.
  int32_t Close(int32_t handle);
  // Every record goes; the handles given stay used.
  void Clear();

  // One tag (NetworkTag) of the disc, or of a track (from 1). The text is empty and the
  // result VX_INVALID_HANDLE for a handle that is not open, else VX_NOT_ALLOWED for a track
  // outside the answer or a tag outside 0 to 10; a number is 0 then, and VX_NOT_ALLOWED for
  // a tag that has no number.
  int32_t GetDiscText(int32_t handle, int32_t tag, KWideString& text) const {
    return GetText(handle, std::nullopt, tag, text);
  }
  int32_t GetTrackText(int32_t handle, int32_t track, int32_t tag, KWideString& text) const {
    return GetText(handle, track, tag, text);
  }
  int32_t GetDiscNumber(int32_t handle, int32_t tag, int32_t& value) const {
    return GetNumber(handle, std::nullopt, tag, value);
  }
  int32_t GetTrackNumber(int32_t handle, int32_t track, int32_t tag, int32_t& value) const {
    return GetNumber(handle, track, tag, value);
  }

 private:
  struct Value;
  // The value of a tag under the lock: a result code and the value.
  int32_t Find(int32_t handle, std::optional<int32_t> track, int32_t tag, Value& value) const;
  int32_t GetText(int32_t handle, std::optional<int32_t> track, int32_t tag,
                  KWideString& text) const;
  int32_t GetNumber(int32_t handle, std::optional<int32_t> track, int32_t tag,
                    int32_t& value) const;

  mutable std::mutex lock_;
  std::vector<std::unique_ptr<NetworkDiscTags>> records_;  // by handle; null once closed
};
