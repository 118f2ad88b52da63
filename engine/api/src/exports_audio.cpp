// Audio: tracks of a disc grabbed into encoded files, saved as files and played, and audio
// files played, stopped, timed, measured and given decoder plug-ins. An index form and its DA
// twin differ only in how the device is chosen; only the low 16 bits of a track number count.
#include "api/frame.h"

namespace {

using NewSDK::DeviceChoice;

const DeviceChoice kReadDevice = DeviceChoice::Index(NewSDK::kReadDeviceSelector);

uint16_t Track(int32_t track) { return static_cast<uint16_t>(track & 0xFFFF); }

// A target file; null counts as an empty name.
KWideString Target(const vx_char* file) { return KWideString(file); }

}  // namespace

VX_API VxResult GrabAudioTrack(const TGrabAudioTrackData* data, int32_t track,
                               const vx_char* file) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GrabAudioTrack(kReadDevice, api::Required(data), Track(track), Target(file));
  });
}
VX_API VxResult DAGrabAudioTrack(const vx_char* name, const TGrabAudioTrackData* data,
                                 int32_t track, const vx_char* file) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.GrabAudioTrack(api::ByName(name), api::Required(data), Track(track), Target(file));
  });
}

VX_API VxResult SaveTrackToFile(int32_t index, int32_t track, const vx_char* file, int32_t format) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.SaveTrackToFile(api::ByIndex(index), Track(track), api::Text(file), format);
  });
}
VX_API VxResult DASaveTrackToFile(const vx_char* name, int32_t track, const vx_char* file,
                                  int32_t format) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.SaveTrackToFile(api::ByName(name), Track(track), api::Text(file), format);
  });
}

VX_API VxResult PlayAudioTrack(int32_t track) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.PlayAudioTrack(kReadDevice, Track(track)); });
}
VX_API VxResult DAPlayAudioTrack(const vx_char* name, int32_t track) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.PlayAudioTrack(api::ByName(name), Track(track)); });
}

VX_API VxResult PlayAudioFile(const vx_char* file) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.PlayAudioFile(api::Text(file)); });
}
// Without the engine lock, so that a file that plays can be stopped while a job runs.
VX_API VxResult AudioFileStop(void) {
  return api::Unlocked([&](NewSDK::Pravik&) { return NewSDK::Pravik::AudioFileStop(); });
}

VX_API VxResult GetPlayTime(const vx_char* file, int32_t* seconds) {
  return api::Locked([&](NewSDK::Pravik&) {
    return NewSDK::Pravik::GetPlayTime(api::Text(file), api::Required(seconds));
  });
}
VX_API VxResult GetPrecisePlayTime(const vx_char* file, double* seconds) {
  return api::Locked([&](NewSDK::Pravik&) {
    return NewSDK::Pravik::GetPrecisePlayTime(api::Text(file), api::Required(seconds));
  });
}
VX_API VxResult GetAudioFileSize(const vx_char* file, double* bytes) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.GetAudioFileSize(api::Text(file), api::Required(bytes)); });
}

VX_API VxResult LoadBassPlugin(const vx_char* path) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.LoadBassPlugin(api::Text(path)); });
}
