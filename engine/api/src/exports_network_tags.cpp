// The stored answers of the online disc database, read tag by tag. No engine lock: the store
// has its own, so these answer during a job, also while a grab reads and closes a handle.
#include "api/frame.h"

VX_API VxResult GetNetworkDiskTagInt(int32_t handle, int32_t tag, int32_t* value) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    return e.NetworkTags().GetDiscNumber(handle, tag, api::Required(value));
  });
}

VX_API VxResult GetNetworkDiskTagString(int32_t handle, int32_t tag, vx_char* text,
                                        int32_t* length) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    int32_t& units = api::Required(length);
    KWideString found;
    const VxResult result = e.NetworkTags().GetDiscText(handle, tag, found);
    return api::CopyOutText(result, found, text, units);
  });
}

VX_API VxResult GetNetworkTrackTagInt(int32_t handle, int32_t track, int32_t tag, int32_t* value) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    return e.NetworkTags().GetTrackNumber(handle, track, tag, api::Required(value));
  });
}

VX_API VxResult GetNetworkTrackTagString(int32_t handle, int32_t track, int32_t tag, vx_char* text,
                                         int32_t* length) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    int32_t& units = api::Required(length);
    KWideString found;
    const VxResult result = e.NetworkTags().GetTrackText(handle, track, tag, found);
    return api::CopyOutText(result, found, text, units);
  });
}

VX_API VxResult CloseNetworkTagsHandle(int32_t handle) {
  return api::Unlocked([&](NewSDK::Pravik& e) { return e.NetworkTags().Close(handle); });
}
