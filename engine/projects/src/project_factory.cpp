#include "projects/project_factory.h"

#include "projects/data_project.h"

namespace Projects {
namespace {

// The ISO 9660 data compilation as far as the tree goes: it takes files and options, and
// refuses to be laid out, so that nothing is ever burned from it.
class PlainDataProject final : public DataProject {
 public:
  using DataProject::DataProject;

  int32_t GetProjectType() const override { return VX_PROJECT_DATA; }
  uint16_t GetOptionMask() const override { return 0x1FF; }
  uint64_t GetImageSize() override { return 0; }
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override {
    if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
    return VX_NOT_IMPLEMENTED;
  }

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice&, TaskList&, const WriteTaskParams&) override {
    return VX_NOT_IMPLEMENTED;
  }
  int32_t CreateDAOTasks(DrvLib::MMDevice&, TaskList&, const WriteTaskParams&) override {
    return VX_NOT_IMPLEMENTED;
  }
  std::unique_ptr<IVerifier> CreateVerifier() override { return nullptr; }
};

}  // namespace

std::unique_ptr<IProject> CreateProjectOfType(int32_t type, CallBacks& callbacks) {
  switch (type) {
    case VX_PROJECT_DATA:
      return std::make_unique<PlainDataProject>(callbacks);
    default:
      return nullptr;
  }
}

}  // namespace Projects
