// Medium and track questions: an index form and its DA twin differ only in how the drive is
// chosen.
#include "api/frame.h"

VX_API VxResult GetMediumInformation(int32_t index, TMediumInfoData* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetMediumInformation(api::ByIndex(index), api::Required(info));
  });
}
VX_API VxResult DAGetMediumInformation(const vx_char* name, TMediumInfoData* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetMediumInformation(api::ByName(name), api::Required(info));
  });
}

VX_API VxResult GetSessionInformation(int32_t index, int32_t session, TSessionInfo* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetSessionInformation(api::ByIndex(index), session, api::Required(info));
  });
}
VX_API VxResult DAGetSessionInformation(const vx_char* name, int32_t session, TSessionInfo* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetSessionInformation(api::ByName(name), session, api::Required(info));
  });
}

VX_API VxResult GetTrackInformation(int32_t index, int32_t track, TTrackInfoData* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackInformation(api::ByIndex(index), track, api::Required(info));
  });
}
VX_API VxResult DAGetTrackInformation(const vx_char* name, int32_t track, TTrackInfoData* info) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackInformation(api::ByName(name), track, api::Required(info));
  });
}

VX_API VxResult GetTrackFormatEx(int32_t index, int32_t track, uint8_t* format) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackFormatEx(api::ByIndex(index), track, api::Required(format));
  });
}
VX_API VxResult DAGetTrackFormatEx(const vx_char* name, int32_t track, uint8_t* format) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackFormatEx(api::ByName(name), track, api::Required(format));
  });
}

VX_API VxResult GetTrackISRC(int32_t index, int32_t track, vx_char* isrc) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackISRC(api::ByIndex(index), track, &api::Required(isrc));
  });
}
VX_API VxResult DAGetTrackISRC(const vx_char* name, int32_t track, vx_char* isrc) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackISRC(api::ByName(name), track, &api::Required(isrc));
  });
}

VX_API VxResult GetTrackIndexes(int32_t index, int32_t track, int32_t* positions, int32_t* count) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackIndexes(api::ByIndex(index), track, positions, api::Required(count));
  });
}
VX_API VxResult DAGetTrackIndexes(const vx_char* name, int32_t track, int32_t* positions,
                                  int32_t* count) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetTrackIndexes(api::ByName(name), track, positions, api::Required(count));
  });
}

VX_API VxResult GetMediumFreedbId(int32_t index, vx_char* id) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetMediumFreedbId(api::ByIndex(index), &api::Required(id));
  });
}
VX_API VxResult DAGetMediumFreedbId(const vx_char* name, vx_char* id) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GetMediumFreedbId(api::ByName(name), &api::Required(id));
  });
}
