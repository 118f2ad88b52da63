// The engine object's medium and track questions. Each runs under the engine lock on the
// caller's thread and refuses while a job runs, since the job drives the same drives.
#include <algorithm>
#include <chrono>
#include <vector>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/freedb_id.h"
#include "devices/medium_info.h"
#include "devices/track_isrc_indexes.h"
#include "devices/tracks.h"
#include "filesystems/session_content_probe.h"

namespace NewSDK {

using namespace std::chrono_literals;

std::unique_ptr<DrvLib::MMDevice> Pravik::OpenReady(const DeviceChoice& choice,
                                                    bool nameOnFailure) {
  auto device = OpenChecked(choice);
  // An empty drive answers at once: the time-out bounds a drive that does not answer at all.
  if (!device->TestUnitReady(5000ms)) {
    if (nameOnFailure) errorDeviceName_ = device->GetName();
    throw KException(VX_NO_MEDIUM);
  }
  return device;
}

int32_t Pravik::GetMediumInformation(const DeviceChoice& choice, TMediumInfoData& info) {
  const auto device = OpenReady(choice, false);
  DrvLib::MediumInfo medium;
  const int32_t result = DrvLib::GetMediumInformation(*device, medium);
  if (result == VX_OK) DrvLib::ToMediumInfoData(medium, info);
  return result;
}

int32_t Pravik::GetSessionInformation(const DeviceChoice& choice, int32_t session,
                                      TSessionInfo& info) {
  const auto device = OpenReady(choice, true);
  return DrvLib::GetSessionInformation(*device, session, info);
}

int32_t Pravik::GetTrackInformation(const DeviceChoice& choice, int32_t track,
                                    TTrackInfoData& info) {
  const auto device = OpenReady(choice, true);
  FileSys::SessionContentProbe probe;
  return DrvLib::GetTrackInformation(*device, track, info, DrvLib::TrackFlags::kAll, &probe);
}

int32_t Pravik::GetTrackFormatEx(const DeviceChoice& choice, int32_t track, uint8_t& format) {
  const auto device = OpenReady(choice, true);
  return DrvLib::GetTrackFormatEx(*device, track, format);
}

int32_t Pravik::GetTrackISRC(const DeviceChoice& choice, int32_t track, vx_char* isrc) {
  TTrackInfoData info{};
  if (const int32_t result = GetTrackInformation(choice, track, info); result != VX_OK) {
    return result;
  }
  const auto device = OpenReady(choice, true);
  KWideString text;
  const int32_t result = DrvLib::GetTrackISRC(*device, info, text);
  if (result != VX_OK) return result;
  constexpr size_t kISRCUnits = 12;
  std::fill_n(isrc, kISRCUnits, u'\0');
  std::copy_n(text.str().begin(), std::min(text.size(), kISRCUnits), isrc);
  return VX_OK;
}

int32_t Pravik::GetTrackIndexes(const DeviceChoice& choice, int32_t track, int32_t* positions,
                                int32_t& count) {
  TTrackInfoData info{};
  if (const int32_t result = GetTrackInformation(choice, track, info); result != VX_OK) {
    return result;
  }
  const auto device = OpenReady(choice, true);
  if (!positions || count == 0) {
    int32_t indexes = 0;
    const int32_t result = DrvLib::GetTrackIndexCount(*device, info, indexes);
    if (result == VX_OK) count = indexes;
    return result;
  }
  std::vector<int32_t> found;
  if (const int32_t result = DrvLib::GetTrackIndexes(*device, info, found); result != VX_OK) {
    return result;
  }
  // A buffer too small for every position gets none of them.
  if (count < 0 || static_cast<size_t>(count) < found.size()) return VX_BAD_PARAMETER;
  count = static_cast<int32_t>(found.size());
  std::copy(found.begin(), found.end(), positions);
  return VX_OK;
}

int32_t Pravik::GetMediumFreedbId(const DeviceChoice& choice, vx_char* id) {
  const auto device = OpenReady(choice, false);
  KWideString text;
  const int32_t result = DrvLib::GetMediumFreedbId(*device, text);
  if (result != VX_OK) return result;
  constexpr size_t kIdUnits = 8;
  *std::copy_n(text.str().begin(), std::min(text.size(), kIdUnits), id) = u'\0';
  return VX_OK;
}

int32_t Pravik::GetPossibleImageFormats(const std::optional<KWideString>& name, uint16_t& formats) {
  formats = 0;
  const auto device = name ? OpenDevice(DeviceChoice::Name(*name))
                           : OpenDevice(DeviceChoice::Index(kReadDeviceSelector));
  return DrvLib::GetPossibleImageFormats(*device, formats);
}

}  // namespace NewSDK
