#pragma once
// The project factory: a new project of a TProjectType.
#include <cstdint>
#include <memory>

#include "projects/project.h"

class CallBacks;

namespace Projects {

// The project of that kind (VX_PROJECT_*), its options still at their markers; null for
// VX_PROJECT_NONE, for any other value and for a kind this engine does not build.
std::unique_ptr<IProject> CreateProjectOfType(int32_t type, CallBacks& callbacks);

}  // namespace Projects
