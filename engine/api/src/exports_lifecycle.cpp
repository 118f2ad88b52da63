// Lifecycle exports: the engine object, the temporary folder, and the video folder test.
#include <algorithm>
#include <cstring>

#include "api/frame.h"
#include "platform/files.h"

namespace {

constexpr size_t kPathUnits = 260;

}  // namespace

VX_API VxResult Initialize(int32_t interfaceKind, int32_t imageDevice) {
  return api::Guarded([&] { return NewSDK::CreateEngine(interfaceKind, api::Flag(imageDevice)); });
}

VX_API VxResult DeInitialize(void) {
  return api::Guarded([] { return NewSDK::DestroyEngine(); });
}

VX_API VxResult ForceDeInitialize(int32_t force) {
  return api::Locked([&](NewSDK::Pravik& engine) {
    engine.SetForceFlag(api::Flag(force));
    return VX_OK;
  });
}

VX_API VxResult GetTmpPath(vx_char* buffer) {
  return api::Unlocked([&](NewSDK::Pravik&) {
    vx_char* out = &api::Required(buffer);
    const KWideString path = NewSDK::GetTmpPath();
    std::fill_n(out, kPathUnits, u'\0');
    if (path.size() >= kPathUnits) return VX_BUFFER_TOO_SMALL;
    std::copy(path.str().begin(), path.str().end(), out);
    return VX_OK;
  });
}

VX_API VxResult SetTmpPath(const vx_char* path) {
  return api::Unlocked([&](NewSDK::Pravik&) {
    const KWideString folder = api::Text(path);
    // A folder that GetTmpPath could not hand back whole is refused, never cut.
    if (folder.size() >= kPathUnits) return VX_INVALID_PATH;
    if (!platform::files::Exists(folder.GetHost())) return VX_INVALID_PATH;
    NewSDK::SetTmpPath(folder);
    return VX_OK;
  });
}

VX_API VxResult IsValidVideoTsFolder(const vx_char* folder) {
  // The answer is 1 or 0 and nothing else: a failure of any kind is "not a video folder".
  if (!folder) return 0;
  const VxResult result =
      api::Guarded([&] { return NewSDK::IsValidVideoTsFolder(folder) ? 1 : 0; });
  return result == 1 ? 1 : 0;
}
