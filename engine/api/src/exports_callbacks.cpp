// Callback registration: no engine lock, so that a caller may register or reset while a
// delivery is under way, from any thread, inside a callback too.
#include <utility>

#include "api/frame.h"

namespace {

using Slots = CallBacks::Registrations;

template <auto Slot, typename Function>
VxResult Register(Function callback, void* userData) {
  return api::Unlocked([&](NewSDK::Pravik& engine) {
    engine.Callbacks().Set<Slot>(callback, userData);
    return VX_OK;
  });
}

template <auto Slot>
auto Registered(void** userData) {
  using Function = decltype((std::declval<Slots&>().*Slot).function);
  return api::Answer<Function>(nullptr, [&](NewSDK::Pravik& engine) {
    const auto pair = engine.Callbacks().Get<Slot>();
    if (userData) *userData = pair.userData;
    return pair.function;
  });
}

}  // namespace

VX_API VxResult SetInfoTextEventCallback(VxInfoTextEventCallback callback, int32_t level,
                                         void* userData) {
  if (NewSDK::GetEngineInstance() && static_cast<uint32_t>(level) > VX_LEVEL_DEBUG_MAX) {
    return VX_BAD_PARAMETER;
  }
  return Register<&Slots::infoText>(callback, userData);
}
VX_API VxInfoTextEventCallback GetInfoTextEventCallback(void** userData) {
  return Registered<&Slots::infoText>(userData);
}
VX_API VxResult SetProcessEventCallback(VxProcessEventCallback callback, void* userData) {
  return Register<&Slots::process>(callback, userData);
}
VX_API VxProcessEventCallback GetProcessEventCallback(void** userData) {
  return Registered<&Slots::process>(userData);
}
VX_API VxResult SetAudioDecoderEventCallback(VxAudioDecoderEventCallback callback, void* userData) {
  return Register<&Slots::audioDecoder>(callback, userData);
}
VX_API VxResult SetVideoScannerEventCallback(VxVideoScannerEventCallback callback, void* userData) {
  return Register<&Slots::videoScanner>(callback, userData);
}
VX_API VxResult SetBurnDoneEventCallback(VxBurnDoneEventCallback callback, void* userData) {
  return Register<&Slots::burnDone>(callback, userData);
}
VX_API VxBurnDoneEventCallback GetBurnDoneEventCallback(void** userData) {
  return Registered<&Slots::burnDone>(userData);
}
VX_API VxResult SetEraseDoneEventCallback(VxEraseDoneEventCallback callback, void* userData) {
  return Register<&Slots::eraseDone>(callback, userData);
}
VX_API VxEraseDoneEventCallback GetEraseDoneEventCallback(void** userData) {
  return Registered<&Slots::eraseDone>(userData);
}
VX_API VxResult SetBurnFileEventCallback(VxBurnFileEventCallback callback, void* userData) {
  return Register<&Slots::burnFile>(callback, userData);
}
VX_API VxBurnFileEventCallback GetBurnFileEventCallback(void** userData) {
  return Registered<&Slots::burnFile>(userData);
}
VX_API VxResult SetFinalizeEventCallback(VxFinalizeEventCallback callback, void* userData) {
  return Register<&Slots::finalize>(callback, userData);
}
VX_API VxFinalizeEventCallback GetFinalizeEventCallback(void** userData) {
  return Registered<&Slots::finalize>(userData);
}
VX_API VxResult SetJobDoneEventCallback(VxJobDoneEventCallback callback, void* userData) {
  return Register<&Slots::jobDone>(callback, userData);
}
VX_API VxJobDoneEventCallback GetJobDoneEventCallback(void** userData) {
  return Registered<&Slots::jobDone>(userData);
}
VX_API VxResult SetStartVerifyEventCallback(VxStartVerifyEventCallback callback, void* userData) {
  return Register<&Slots::startVerify>(callback, userData);
}
VX_API VxStartVerifyEventCallback GetStartVerifyEventCallback(void** userData) {
  return Registered<&Slots::startVerify>(userData);
}
VX_API VxResult SetVerifyFileEventCallback(VxVerifyFileEventCallback callback, void* userData) {
  return Register<&Slots::verifyFile>(callback, userData);
}
VX_API VxVerifyFileEventCallback GetVerifyFileEventCallback(void** userData) {
  return Registered<&Slots::verifyFile>(userData);
}
VX_API VxResult SetVerifyErrorEventCallback(VxVerifyErrorEventCallback callback, void* userData) {
  return Register<&Slots::verifyError>(callback, userData);
}
VX_API VxVerifyErrorEventCallback GetVerifyErrorEventCallback(void** userData) {
  return Registered<&Slots::verifyError>(userData);
}
VX_API VxResult SetVerifyDoneEventCallback(VxVerifyDoneEventCallback callback, void* userData) {
  return Register<&Slots::verifyDone>(callback, userData);
}
VX_API VxVerifyDoneEventCallback GetVerifyDoneEventCallback(void** userData) {
  return Registered<&Slots::verifyDone>(userData);
}
VX_API VxResult SetVerifySectorEventCallback(VxVerifySectorEventCallback callback, void* userData) {
  return Register<&Slots::verifySector>(callback, userData);
}
VX_API VxVerifySectorEventCallback GetVerifySectorEventCallback(void** userData) {
  return Registered<&Slots::verifySector>(userData);
}
VX_API VxResult SetVideoScanDoneEventCallback(VxVideoScanDoneEventCallback callback,
                                              void* userData) {
  return Register<&Slots::videoScanDone>(callback, userData);
}
VX_API VxResult SetAudioDecodeDoneEventCallback(VxAudioDecodeDoneEventCallback callback,
                                                void* userData) {
  return Register<&Slots::audioDecodeDone>(callback, userData);
}
VX_API VxResult SetAddFileEventCallback(VxAddFileEventCallback callback, void* userData) {
  return Register<&Slots::addFile>(callback, userData);
}
VX_API VxResult SetCreateDirEventCallback(VxCreateDirEventCallback callback, void* userData) {
  return Register<&Slots::createDir>(callback, userData);
}
VX_API VxResult SetRemoveFileEventCallback(VxRemoveFileEventCallback callback, void* userData) {
  return Register<&Slots::removeFile>(callback, userData);
}
VX_API VxResult SetCompareFilesForArrangementEventCallback(
    VxCompareFilesForArrangementEventCallback callback, void* userData) {
  return Register<&Slots::compareFilesForArrangement>(callback, userData);
}
VX_API VxCompareFilesForArrangementEventCallback
GetCompareFilesForArrangementEventCallback(void** userData) {
  return Registered<&Slots::compareFilesForArrangement>(userData);
}
VX_API VxResult SetRAWDataEventCallback(VxRAWDataEventCallback callback, void* userData) {
  return Register<&Slots::rawData>(callback, userData);
}
VX_API VxRAWDataEventCallback GetRAWDataEventCallback(void** userData) {
  return Registered<&Slots::rawData>(userData);
}

VX_API VxResult SetGetTextEventCallback(VxGetTextEventCallback callback, void* userData) {
  return api::Unlocked([&](NewSDK::Pravik& engine) {
    engine.Texts().SetGetTextEventCallback(callback, userData);
    return VX_OK;
  });
}

VX_API VxResult ResetCallbacks(void) {
  return api::Unlocked([](NewSDK::Pravik& engine) {
    engine.Callbacks().ResetCallbacks();
    return VX_OK;
  });
}
