// CD-Text: read from a disc into a store once, then fetched text by text through its handle.
// No engine lock: the reader guards its stores itself, so these answer during a job and from
// several threads at once.
#include "api/frame.h"

namespace {

VxResult Read(NewSDK::Pravik& engine, const NewSDK::DeviceChoice& choice, int32_t* handle) {
  int32_t& out = api::Required(handle);
  out = kNoCDTextHandle;
  const CDTextHandle read = choice.name() ? engine.CDText().ReadByName(*choice.name())
                                          : engine.CDText().ReadByIndex(*choice.selector());
  if (read == kNoCDTextHandle) return VX_NO_CD_TEXT;
  out = read;
  return VX_OK;
}

VxResult Fetch(NewSDK::Pravik& engine, int32_t handle, int32_t track, int32_t tag, vx_char* text,
               int32_t* length) {
  int32_t& units = api::Required(length);
  KWideString found;
  VxResult fetched = VX_OK;
  try {
    found = engine.CDText().GetText(handle, track, tag);
  } catch (const CDTextUserInterface::CDTextProviderError&) {
    fetched = VX_NOT_ALLOWED;  // the empty text
  }
  return api::CopyOutText(fetched, found, text, units);
}

}  // namespace

VX_API VxResult ReadCDText(int32_t index, int32_t* handle) {
  return api::Unlocked([&](NewSDK::Pravik& e) { return Read(e, api::ByIndex(index), handle); });
}
VX_API VxResult DAReadCDText(const vx_char* name, int32_t* handle) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    if (handle) *handle = kNoCDTextHandle;
    return Read(e, api::ByName(name), handle);
  });
}

VX_API VxResult GetCDTextDiskTagString(int32_t handle, int32_t tag, vx_char* text,
                                       int32_t* length) {
  return api::Unlocked([&](NewSDK::Pravik& e) { return Fetch(e, handle, 0, tag, text, length); });
}

VX_API VxResult GetCDTextTrackTagString(int32_t handle, int32_t track, int32_t tag, vx_char* text,
                                        int32_t* length) {
  return api::Unlocked(
      [&](NewSDK::Pravik& e) { return Fetch(e, handle, track, tag, text, length); });
}

VX_API VxResult CloseCDTextHandle(int32_t handle) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    e.CDText().Close(handle);
    return VX_OK;
  });
}
