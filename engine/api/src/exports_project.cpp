// Projects and their options: the current project is made, dropped and asked for its kind, and
// its options record and options file are read and written.
#include "api/frame.h"

VX_API VxResult CreateProject(int32_t type, int32_t session) {
  return api::Locked([&](NewSDK::Pravik& e) { return e.CreateProject(type, session); });
}

VX_API VxResult DeleteProject(void) {
  return api::Locked([](NewSDK::Pravik& e) { return e.DeleteProject(); });
}

VX_API VxResult GetProjectType(int32_t* type) {
  return api::Locked([&](NewSDK::Pravik& e) {
    int32_t& out = api::Required(type);
    out = e.GetProject() ? e.GetProject()->GetProjectType() : -1;
    return VxResult{VX_OK};
  });
}

VX_API VxResult SetOptions(const PravikProjectOptions* options) {
  return api::Locked([&](NewSDK::Pravik& e) {
    const auto& record = api::Required(options);
    return e.CurrentProject().SetOptions(record);
  });
}

VX_API VxResult GetOptions(PravikProjectOptions* options) {
  return api::Locked([&](NewSDK::Pravik& e) {
    auto& record = api::Required(options);
    record = e.CurrentProject().GetOptions();
    return VxResult{VX_OK};
  });
}

VX_API VxResult SetOptionsFromFile(const vx_char* path) {
  return api::Locked([&](NewSDK::Pravik& e) {
    const KWideString file = api::Text(path);
    Projects::IProject& project = e.CurrentProject();
    e.RefuseWhileBusy();
    return project.LoadOptionsFromFile(file);
  });
}

VX_API VxResult SaveOptionsToFile(const vx_char* path) {
  return api::Locked([&](NewSDK::Pravik& e) {
    const KWideString file = api::Text(path);
    return e.CurrentProject().SaveOptionsToFile(file);
  });
}
