#include "session_trees.h"

#include "devices/tracks.h"
#include "vxdata.h"

namespace NewSDK {

int32_t ReadSessionTree(DrvLib::MMDevice& device, int32_t session, SessionTreeKind& kind,
                        std::unique_ptr<FileSys::Directory>& tree) {
  tree.reset();
  const uint16_t sessions = DrvLib::GetSessionCount(device);
  if (session < 1 || session > sessions) return VX_INVALID_SESSION;
  // The readers take a track: a session is read from its first one.
  TSessionInfo info{};
  if (const int32_t result = DrvLib::GetSessionInformation(device, session, info)) return result;
  (void)kind;
  // No file system of a disc is read yet: the session holds no tree the engine knows.
  return VX_OK;
}

}  // namespace NewSDK
