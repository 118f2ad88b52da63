// The dialog exports: the checks every dialog call makes, in order (the flag, the engine, the
// thread, the arguments), then the dialog module. A module that cannot be bound answers
// VX_PLUGIN_LOAD_ERROR and says why in the engine log; it never passes for a shown dialog.
#include "api/dialogs.h"
#include "api/frame.h"
#include "platform/text.h"

namespace {

// The checks of the dialogs that need the flag; VX_OK when the call may go on.
VxResult CheckDialogCall(bool needsFlag) {
  if (needsFlag && !api::DialogsInitialized()) return VX_NOT_ALLOWED;
  NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
  if (!engine) return needsFlag ? VX_BAD_REQUEST : VX_NOT_ALLOWED;
  // A dialog waits for the engine's events: on the engine's own thread it would wait for
  // itself.
  if (engine->IsEngineThread()) return VX_NOT_ALLOWED;
  return VX_OK;
}

void LogDialogsError(const std::string& why) {
  if (NewSDK::Pravik* engine = NewSDK::GetEngineInstance()) {
    engine->Logger().Line(1, u"Dialogs: ", platform::text::Utf8ToUtf16(why));
  }
}

VxResult RunDialog(const VxDialogRequest& request) {
  const api::DialogsModule& module = api::GetDialogsModule();
  if (!module.run) {
    LogDialogsError(module.error);
    return VX_PLUGIN_LOAD_ERROR;
  }
  const VxDialogsTable table = api::DialogsTable();
  const VxResult result = module.run(&table, &request);
  if (result == VX_PLUGIN_LOAD_ERROR) {
    LogDialogsError("the module of another build does not know this engine's table");
  }
  return result;
}

}  // namespace

VX_API VxResult BurnDialog(int32_t autoStart, int32_t showSettings, int32_t allowSettings,
                           const vx_char* caption, const vx_char* imagePath) {
  return api::Guarded([&]() -> VxResult {
    if (const VxResult refused = CheckDialogCall(true); refused != VX_OK) return refused;
    if (api::HoldsForbiddenPathCharacter(imagePath)) return VX_INVALID_PATH;
    VxDialogRequest request{};
    request.kind = VX_DIALOG_BURN;
    request.autoStart = autoStart;
    request.showSettings = showSettings;
    request.allowSettings = allowSettings;
    request.caption = caption;
    request.imagePath = imagePath;
    return RunDialog(request);
  });
}

VX_API VxResult EraseDialog(const vx_char* caption) {
  return api::Guarded([&]() -> VxResult {
    if (const VxResult refused = CheckDialogCall(true); refused != VX_OK) return refused;
    VxDialogRequest request{};
    request.kind = VX_DIALOG_ERASE;
    request.caption = caption;
    return RunDialog(request);
  });
}

VX_API VxResult MultiDeviceDialog(void) {
  return api::Guarded([&]() -> VxResult {
    if (const VxResult refused = CheckDialogCall(true); refused != VX_OK) return refused;
    VxDialogRequest request{};
    request.kind = VX_DIALOG_MULTI_DEVICE;
    return RunDialog(request);
  });
}

VX_API VxResult TagsFromNetworkDialog(int32_t deviceIndex, int32_t* handle) {
  return api::Guarded([&]() -> VxResult {
    if (const VxResult refused = CheckDialogCall(false); refused != VX_OK) return refused;
    if (!handle) return VX_NOT_ALLOWED;
    VxDialogRequest request{};
    request.kind = VX_DIALOG_TAGS_FROM_NETWORK;
    request.deviceIndex = deviceIndex;
    request.handle = handle;
    return RunDialog(request);
  });
}

VX_API VxResult SetHostApp(void*) { return VX_NOT_IMPLEMENTED; }
