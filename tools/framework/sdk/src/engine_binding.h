/*
 * Turns one macro list of function names into both a table of typed pointers and the code that
 * fills it, so the two cannot drift apart. The list is expanded here to declare the pointers and
 * again in BindEngine to look up and test each symbol. The types come from the declarations in
 * vxdata.h, the addresses from the library loaded at run time. One object then owns the library
 * together with its table, and BindEngine hands it out only when every pointer is set.
 */
#pragma once
// The engine's exports that the component calls, bound by name from the loaded library. The
// table is the whole list: the binding fails when any of them is missing.
#include <memory>
#include <string>

#include "platform/library.h"
#include "vxdata.h"

namespace framework::sdk {

// X is a macro that the user of the list supplies; it receives one bare name per entry. A name
// added here must be declared in vxdata.h at global scope and without overloads, since
// decltype(&::name) needs exactly one function to take its type from. It also becomes mandatory: a
// library without it no longer binds. Every line but the last ends in a backslash, which joins the
// lines before comments are removed, so a // comment inside would swallow the entries after it.
#define QUILLMERE_SDK_EXPORTS(X)                \
  X(Initialize)                                 \
  X(DeInitialize)                               \
  X(SetTmpPath)                                 \
  X(EnableImageDevice)                          \
  X(Abort)                                      \
  X(GetText)                                    \
  X(GetErrorDeviceName)                         \
  X(RescanDevices)                              \
  X(GetDevices)                                 \
  X(GetBurnDevice)                              \
  X(SetBurnDevice)                              \
  X(SetReadDevice)                              \
  X(SetReadSpeed)                               \
  X(GetReadSpeed)                               \
  X(GetMaxReadSpeed)                            \
  X(EjectDevice)                                \
  X(CloseDevice)                                \
  X(LockMedium)                                 \
  X(GetMediumInformation)                       \
  X(CreateProject)                              \
  X(DeleteProject)                              \
  X(GetOptions)                                 \
  X(SetOptions)                                 \
  X(GetISOInfoEx)                               \
  X(SetISOInfoEx)                               \
  X(GetBootInfoEx)                              \
  X(SetBootInfoEx)                              \
  X(GetUDFOptions)                              \
  X(SetUDFOptions)                              \
  X(ClearAll)                                   \
  X(AddFile)                                    \
  X(AddDir)                                     \
  X(IsValidVideoTsFolder)                       \
  X(CreateDir)                                  \
  X(SetFileAttr)                                \
  X(SetFileTimes)                               \
  X(Prepare)                                    \
  X(SetImageFilePath)                           \
  X(Burn)                                       \
  X(SetRAWStructure)                            \
  X(GetImageRawLayout)                          \
  X(ResetCallbacks)                             \
  X(SetProcessEventCallback)                    \
  X(SetFinalizeEventCallback)                   \
  X(SetBurnDoneEventCallback)                   \
  X(SetJobDoneEventCallback)                    \
  X(SetCompareFilesForArrangementEventCallback) \
  X(SetFileUserParam)                           \
  X(GetDeviceInformation)                       \
  X(GetDeviceInformationEx)                     \
  X(GetDeviceCapabilitiesHandle)                \
  X(AnalyseDeviceCapability)                    \
  X(ReleaseDeviceCapabilities)                  \
  X(GetBurnSpeed)                               \
  X(SetBurnSpeed)                               \
  X(GetMaxBurnSpeed)                            \
  X(ConvertSpeedFromKBPerSec)                   \
  X(GetSessionInformation)                      \
  X(GetTrackInformation)                        \
  X(GetTrackFormatEx)                           \
  X(ReadCDText)                                 \
  X(GetCDTextDiskTagString)                     \
  X(GetCDTextTrackTagString)                    \
  X(CloseCDTextHandle)                          \
  X(Erase)                                      \
  X(CreateImage)                                \
  X(GetPossibleImageFormats)                    \
  X(SetEraseDoneEventCallback)                  \
  X(DAOpenDiskSession)                          \
  X(CloseDiskSession)                           \
  X(OpenDirectory)                              \
  X(CloseDirectory)                             \
  X(ReadDirectory)                              \
  X(GetISOVolumeInformation)                    \
  X(GetUDFVolumeInformation)                    \
  X(DAReadFileContents)                         \
  X(BurnISO)                                    \
  X(CopyDisk)                                   \
  X(DAGetPossibleImageFormats)                  \
  X(OpenDiskSession)                            \
  X(SetAudioFileProperty)                       \
  X(SetWriteCDTextInUnicode)                    \
  X(LoadBassPlugin)                             \
  X(GetPlayTime)                                \
  X(PlayAudioFile)                              \
  X(AudioFileStop)                              \
  X(GrabAudioTrack)                             \
  X(SaveTrackToFile)                            \
  X(GetReadDevice)                              \
  X(ImportFile)                                 \
  X(DAImportFile)                               \
  X(VerifyFile)                                 \
  X(DAVerifyFile)                               \
  X(SetInfoTextEventCallback)                   \
  X(SetBurnFileEventCallback)                   \
  X(SetStartVerifyEventCallback)                \
  X(SetVerifyFileEventCallback)                 \
  X(SetVerifyErrorEventCallback)                \
  X(SetVerifyDoneEventCallback)

struct EngineExports {
// X(Burn) becomes `decltype(&::Burn) Burn = nullptr;`. The leading :: picks the global function
// rather than the member of the same name. decltype uses the type alone, so the table does not
// make the program link against the engine.
#define QUILLMERE_SDK_POINTER(name) decltype(&::name) name = nullptr;
  QUILLMERE_SDK_EXPORTS(QUILLMERE_SDK_POINTER)
#undef QUILLMERE_SDK_POINTER
};

// A loaded engine with its exports bound. Bind answers nothing, with `missing` set, when the
// library lacks an export; the library is then unloaded again.
struct BoundEngine {
  // Must live as long as anything in `call` is used: those pointers lead into the loaded library,
  // so no copy of one may be called after this object is gone.
  std::unique_ptr<platform::Library> library;
  EngineExports call;
};

// NotLoaded: the library itself could not be loaded. ExportMissing: it was loaded, but at least
// one listed name was not found; which one is not reported.
enum class BindFailure { None, NotLoaded, ExportMissing };

// `failure` is written on every return, None included, so its value beforehand does not matter.
// `fileName` goes to the platform loader unchanged.
std::unique_ptr<BoundEngine> BindEngine(const std::string& fileName, BindFailure& failure);

}  // namespace framework::sdk
