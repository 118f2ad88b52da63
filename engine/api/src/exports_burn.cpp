// Burning: the current compilation, an image file, laying out, erasing, closing sessions and
// the image recorder's output file. An index form and its DA twin differ only in how the
// device is chosen.
#include <algorithm>

#include "api/frame.h"

namespace {

using NewSDK::DeviceChoice;

const DeviceChoice kBurnDevices = DeviceChoice::Index(NewSDK::kBurnDevicesSelector);
const DeviceChoice kReadDevice = DeviceChoice::Index(NewSDK::kReadDeviceSelector);

}  // namespace

VX_API VxResult Burn(void) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.Burn(kBurnDevices); });
}
VX_API VxResult DABurn(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.Burn(api::ByName(name)); });
}

VX_API VxResult BurnISO(const vx_char* imagePath, const PravikProjectOptions* options) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.BurnISO(kBurnDevices, api::Text(imagePath), api::Required(options));
  });
}
VX_API VxResult DABurnISOImage(const vx_char* name, const vx_char* imagePath,
                               const PravikProjectOptions* options) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.BurnISO(api::ByName(name), api::Text(imagePath), api::Required(options));
  });
}

VX_API VxResult CopyDisk(const TDiscCopyData* data) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.CopyDisk(kReadDevice, api::Required(data)); });
}
VX_API VxResult DACopyDisk(const vx_char* name, const TDiscCopyData* data) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.CopyDisk(api::ByName(name), api::Required(data)); });
}

VX_API VxResult SetRAWStructure(const TRawTrackToAdd* records, int32_t count) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetRAWStructure(records, count); });
}

VX_API VxResult GetImageRawLayout(const vx_char* imagePath, TRawTrackToAdd* records, int32_t* count,
                                  vx_char* reason, int32_t reasonLength) {
  return api::Locked([&](NewSDK::Pravik& e) {
    std::u16string why;
    const int32_t result =
        e.GetImageRawLayout(api::Text(imagePath), records, api::Required(count), why);
    if (reason && reasonLength > 0) {
      const size_t units = std::min(why.size(), static_cast<size_t>(reasonLength - 1));
      std::copy_n(why.begin(), units, reason);
      reason[units] = u'\0';
    }
    return result;
  });
}

VX_API VxResult Prepare(void) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.Prepare(kBurnDevices); });
}
VX_API VxResult DAPrepare(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.Prepare(api::ByName(name)); });
}

VX_API VxResult GetImageSize(double* size) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.GetImageSize(api::Required(size)); });
}

VX_API VxResult Erase(int32_t quick, int32_t eject) {
  return api::Locked(
      [&](NewSDK::Pravik& e) { return e.Erase(kBurnDevices, api::Flag(quick), api::Flag(eject)); });
}
VX_API VxResult DAErase(const vx_char* name, int32_t quick, int32_t eject) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.Erase(api::ByName(name), api::Flag(quick), api::Flag(eject));
  });
}

VX_API VxResult CloseSession(int32_t index) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.CloseSession(api::ByIndex(index)); });
}
VX_API VxResult DACloseSession(const vx_char* name) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.CloseSession(api::ByName(name)); });
}

VX_API VxResult CreateImage(const TImageCreateData* data, int32_t mode) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.CreateImage(kReadDevice, api::Required(data), static_cast<uint8_t>(mode));
  });
}
VX_API VxResult DACreateImage(const vx_char* name, const TImageCreateData* data, uint8_t mode) {
  return api::Locked([&](NewSDK::Pravik& e) {
    return e.CreateImage(api::ByName(name), api::Required(data), mode);
  });
}

VX_API VxResult SetImageFilePath(const vx_char* path) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetImageFilePath(KWideString(path)); });
}
VX_API VxResult GetImageFilePath(vx_char* buffer, int32_t* length) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& capacity = api::Required(length);
    return e.GetImageFilePath(&api::Required(buffer), capacity);
  });
}
