#include "devices/network_tags.h"

#include <limits>
#include <optional>

#include "core/exception.h"
#include "core/format.h"
#include "vxdata.h"

struct NetworkTagsStore::Value {
  KWideString text;
  std::optional<int32_t> number;  // none: the tag has no number
};

namespace {

KWideString Decimal(int32_t n) { return core::Format(u"%d", n); }

// What a tag of the disc (no track) or of one track reads.
std::optional<KWideString> TextOf(const NetworkDiscTags& tags, const FreeDBTrackInfo* track,
                                  NetworkTag tag) {
  switch (tag) {
    case NetworkTag::Category:
      return tags.Category;
    case NetworkTag::DiskID:
      return tags.DiscID;
    case NetworkTag::Artist:
      return track && !track->Artist.IsEmpty() ? track->Artist : tags.Artist;
    case NetworkTag::Title:
      return track ? track->Title : tags.Title;
    case NetworkTag::SubmittedVia:
      return tags.SubmittedVia;
    case NetworkTag::Genre:
      return tags.Genre;
    case NetworkTag::ExtendedInfo:
      return track ? track->ExtendedInfo : tags.ExtendedInfo;
    default:
      return std::nullopt;
  }
}

std::optional<int32_t> NumberOf(const NetworkDiscTags& tags, const FreeDBTrackInfo* track,
                                NetworkTag tag) {
  switch (tag) {
    case NetworkTag::DiskLength:
      return tags.DiskLength;
    case NetworkTag::FrameOffset:
      return track ? track->FrameOffset : 0;
    case NetworkTag::Revision:
      return tags.Revision;
    case NetworkTag::Year:
      return int32_t{tags.Year};
    default:
      return std::nullopt;
  }
}

}  // namespace

int32_t NetworkTagsStore::Add(const NetworkDiscTags& tags) {
  auto copy = std::make_unique<NetworkDiscTags>(tags);
  std::lock_guard guard(lock_);
  if (records_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw KException(VX_GENERAL_ERROR);
  records_.push_back(std::move(copy));
  return static_cast<int32_t>(records_.size() - 1);
}

int32_t NetworkTagsStore::Close(int32_t handle) {
  std::unique_ptr<NetworkDiscTags> closed;
  std::lock_guard guard(lock_);
  if (handle < 0 || static_cast<size_t>(handle) >= records_.size() || !records_[handle])
    return VX_INVALID_HANDLE;
  closed = std::move(records_[handle]);
  return VX_OK;
}

void NetworkTagsStore::Clear() {
  std::lock_guard guard(lock_);
  for (auto& record : records_) record.reset();
}

int32_t NetworkTagsStore::Find(int32_t handle, std::optional<int32_t> track, int32_t tag,
                               Value& value) const {
  std::lock_guard guard(lock_);
  if (handle < 0 || static_cast<size_t>(handle) >= records_.size() || !records_[handle])
    return VX_INVALID_HANDLE;
  const NetworkDiscTags& tags = *records_[handle];
  const FreeDBTrackInfo* trackInfo = nullptr;
  if (track) {
    if (*track < 1 || static_cast<size_t>(*track) > tags.Tracks.size()) return VX_NOT_ALLOWED;
    trackInfo = &tags.Tracks[static_cast<size_t>(*track) - 1];
  }
  if (tag < 0 || tag > static_cast<int32_t>(NetworkTag::Year)) return VX_NOT_ALLOWED;
  const auto kind = static_cast<NetworkTag>(tag);
  value.number = NumberOf(tags, trackInfo, kind);
  if (value.number) {
    value.text = Decimal(*value.number);
  } else {
    value.text = TextOf(tags, trackInfo, kind).value_or(KWideString());
  }
  return VX_OK;
}

int32_t NetworkTagsStore::GetText(int32_t handle, std::optional<int32_t> track, int32_t tag,
                                  KWideString& text) const {
  Value value;
  const int32_t result = Find(handle, track, tag, value);
  text = result == VX_OK ? value.text : KWideString();
  return result;
}

int32_t NetworkTagsStore::GetNumber(int32_t handle, std::optional<int32_t> track, int32_t tag,
                                    int32_t& number) const {
  number = 0;
  Value value;
  if (const int32_t result = Find(handle, track, tag, value)) return result;
  if (!value.number) return VX_NOT_ALLOWED;
  number = *value.number;
  return VX_OK;
}
