// The engine object's part in the online disc database: the disc of a drive as a query.
#include <vector>

#include "api/pravik.h"
#include "core/exception.h"
#include "devices/mm_device.h"
#include "devices/write_address.h"
#include "vxdata.h"

namespace NewSDK {

int32_t Pravik::CreateTOCMatchParam(int32_t selector, std::unique_ptr<CDTOCMatchParam>& param) {
  param.reset();
  KScopedLock lock(lock_);
  try {
    const auto device = OpenReady(DeviceChoice::Index(selector), false);
    std::vector<uint32_t> addresses;
    if (const int32_t result = DrvLib::GetTOCAddresses(*device, addresses)) return result;
    param = MakeTOCMatchParam(addresses);
    return param ? VX_OK : VX_NOT_ALLOWED;
  } catch (const KException& e) {
    return e.Code();
  }
}

}  // namespace NewSDK
