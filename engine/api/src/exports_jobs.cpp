// Job exports: the running job's verify flag.
#include "api/frame.h"

VX_API VxResult SetVerify(int32_t on) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.SetVerify(api::Flag(on)); });
}

VX_API VxResult GetVerify(uint8_t* on) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.GetVerify(api::Required(on)); });
}
