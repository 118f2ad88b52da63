// The engine log: saved without the engine lock, so that a caller may save it during a job.
#include "api/frame.h"

VX_API VxResult SaveLogToFile(const vx_char* path) {
  return api::Unlocked(
      [&](NewSDK::Pravik& engine) { return engine.Logger().SaveToFile(api::Text(path)); });
}
