#include "projects/project_factory.h"

#include "projects/iso_project.h"

namespace Projects {

std::unique_ptr<IProject> CreateProjectOfType(int32_t type, CallBacks& callbacks) {
  switch (type) {
    case VX_PROJECT_DATA:
      return std::make_unique<ISOProject>(callbacks);
    default:
      return nullptr;
  }
}

}  // namespace Projects
