// The engine object's medium and track questions. Each runs under the engine lock on the
// caller's thread and refuses while a job runs, since the job drives the same drives.
#include <chrono>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/medium_info.h"
#include "devices/tracks.h"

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
  return DrvLib::GetTrackInformation(*device, track, info, DrvLib::TrackFlags::kAll, nullptr);
}

int32_t Pravik::GetTrackFormatEx(const DeviceChoice& choice, int32_t track, uint8_t& format) {
  const auto device = OpenReady(choice, true);
  return DrvLib::GetTrackFormatEx(*device, track, format);
}

}  // namespace NewSDK
