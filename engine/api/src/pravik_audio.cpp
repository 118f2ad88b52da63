// The engine object's audio operations: tracks of a disc grabbed, saved and played as jobs,
// and audio files timed, measured and played at once.
#include <algorithm>
#include <chrono>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/cue_sheet.h"
#include "devices/mm_device.h"
#include "devices/tracks.h"
#include "jobs/audio_decoder.h"
#include "jobs/audio_track_tasks.h"
#include "jobs/task_list.h"
#include "vxdata.h"

namespace NewSDK {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kTrackReadyTimeout = 5000ms;
constexpr uint64_t kAudioSector = 2352;

// The file functions answer 164 when the audio library is not there, else `failure`.
int32_t AudioFailure(int32_t failure) {
  return gBassLib::IsLoaded() ? failure : VX_AUDIO_LIBRARY_MISSING;
}

}  // namespace

int32_t Pravik::GrabAudioTrack(const DeviceChoice& choice, const TGrabAudioTrackData& record,
                               uint16_t track, const KWideString& file) {
  RefuseWhileBusy();
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (!device->TestUnitReady(kTrackReadyTimeout)) return VX_NO_MEDIUM;
  TTrackInfoData info{};
  if (const int32_t result =
          DrvLib::GetTrackInformation(*device, track, info, DrvLib::TrackFlags::kFormat, nullptr))
    return result;
  if (info.Format != VX_TRACK_AUDIO) return VX_NOT_ALLOWED;
  if (const int32_t result = RefuseWritingSource(*device, {file})) return result;
  Projects::AudioGrabbingParams params;
  params.settings.bitRate = record.BitRate;
  params.settings.minBitRate = record.MinBitRate;
  params.settings.maxBitRate = record.MaxBitRate;
  params.settings.quality = record.Quality;
  params.settings.bitRateMode = record.BitrateType;
  params.settings.encoderKind = record.EncoderType;
  params.tagExtraction = record.TagExtraction;
  params.networkTagsHandle = record.NetworkTagsHandle;
  params.networkTags = &networkTags_;
  // The drive that spins down after the grab is the grab's own.
  Projects::ReadDeviceOpener opener = [this, choice]() -> std::unique_ptr<MMDevice> {
    if (const int32_t* selector = choice.selector()) return GetBurnDevice(*selector);
    return OpenDeviceByName(*choice.name());
  };
  auto task = Projects::CreateAudioGrabbingTask(params, track, file, callbacks_, std::move(opener));
  if (!task) return VX_GENERAL_ERROR;
  auto tasks = std::make_unique<Projects::TaskList>(true, true, callbacks_);
  tasks->AddTask(std::move(task));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::SaveTrackToFile(const DeviceChoice& choice, uint16_t track, const KWideString& file,
                                int32_t format) {
  RefuseWhileBusy();
  if (choice.selector() && devices_.GetBurnDeviceNames().size() != 1) return VX_NOT_ALLOWED;
  // The track is checked on the device that the job then reads: one device, opened once.
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (const int32_t result = Projects::CheckTrackType(format, track, *device)) return result;
  std::vector<KWideString> written{file};
  if (format == VX_FILE_BIN) written.push_back(CueSheetPathFor(file));
  if (const int32_t result = RefuseWritingSource(*device, written)) return result;
  auto task = Projects::CreateSaveTrackTask(track, format, file, callbacks_);
  if (!task) return VX_GENERAL_ERROR;
  auto tasks = std::make_unique<Projects::TaskList>(false, true, callbacks_);
  tasks->AddTask(std::move(task));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::PlayAudioTrack(const DeviceChoice& choice, uint16_t track) {
  RefuseWhileBusy();
  auto device = OpenJobDevice(choice);
  if (!device) return VX_NOT_ALLOWED;
  if (!device->TestUnitReady(kTrackReadyTimeout)) return VX_NO_MEDIUM;
  auto task = Projects::CreateAudioTrackPlayTask(track, callbacks_);
  if (!task) return VX_GENERAL_ERROR;
  auto tasks = std::make_unique<Projects::TaskList>(true, true, callbacks_);
  tasks->AddTask(std::move(task));
  return StartJob(std::move(device), std::move(tasks), choice);
}

int32_t Pravik::PlayAudioFile(const KWideString& file) {
  RefuseWhileBusy();
  return gBassLib::PlayFile(file) ? VX_OK : AudioFailure(VX_INVALID_FORMAT);
}

int32_t Pravik::AudioFileStop() {
  if (!gBassLib::IsLoaded()) return VX_AUDIO_LIBRARY_MISSING;
  gBassLib::StopPlayback();
  return VX_OK;
}

int32_t Pravik::GetPlayTime(const KWideString& file, int32_t& seconds) {
  int64_t length = 0;
  if (!gBassLib::GetFileLength(file, length)) return AudioFailure(VX_INVALID_FORMAT);
  seconds = static_cast<int32_t>(length);
  return VX_OK;
}

int32_t Pravik::GetPrecisePlayTime(const KWideString& file, double& seconds) {
  return gBassLib::GetFileLengthPrecise(file, seconds) ? VX_OK : AudioFailure(VX_INVALID_FORMAT);
}

int32_t Pravik::GetAudioFileSize(const KWideString& file, double& bytes) {
  RefuseWhileBusy();
  uint64_t frames = 0;
  if (!gBassLib::GetFileFrames(file, frames)) return AudioFailure(VX_INVALID_FORMAT);
  // A track fills whole sectors, the last one padded with silence; even a file without
  // samples takes one.
  const uint64_t sectors = std::max<uint64_t>((frames * 4 + kAudioSector - 1) / kAudioSector, 1);
  bytes = static_cast<double>(sectors * kAudioSector);
  return VX_OK;
}

int32_t Pravik::LoadBassPlugin(const KWideString& path) {
  RefuseWhileBusy();
  if (!gBassLib::IsLoaded()) return VX_AUDIO_LIBRARY_MISSING;
  return gBassLib::LoadPlugin(path) ? VX_OK : VX_PLUGIN_LOAD_ERROR;
}

}  // namespace NewSDK
