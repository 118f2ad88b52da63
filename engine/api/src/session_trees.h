#pragma once
// The trees of a disc's sessions, as the session readers make them.
#include <cstdint>
#include <memory>

#include "api/disc_sessions.h"
#include "core/fs_object.h"
#include "devices/mm_device.h"

namespace NewSDK {

// Reads session `session` (1 to the number of sessions) of the disc in `device` as `kind`
// asks, and sets `kind` to the tree found. VX_INVALID_SESSION for a session the disc does not
// hold; VX_OK with a null tree when the session has no tree of that kind.
int32_t ReadSessionTree(DrvLib::MMDevice& device, int32_t session, SessionTreeKind& kind,
                        std::unique_ptr<FileSys::Directory>& tree);

}  // namespace NewSDK
