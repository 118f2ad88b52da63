// The video CD entries of the current project: counted, removed, given play-list targets, and
// the analysis of an added MPEG file stopped. Each answers 1 unless the current project is a
// video CD or super video CD.
#include "api/frame.h"
#include "projects/vcd_project.h"

namespace {

VxResult OnVideoCD(NewSDK::Pravik& engine, const auto& body) {
  auto* project = dynamic_cast<Projects::VCDProjectBase*>(engine.GetProject());
  if (!project) return VX_NOT_ALLOWED;
  return body(*project);
}

template <typename F>
VxResult WithVideoCD(F&& body) noexcept {
  return api::Locked([&](NewSDK::Pravik& engine) { return OnVideoCD(engine, body); });
}

// Removing an entry changes the tree, which a running job reads: refused while one runs.
template <typename F>
VxResult WithIdleVideoCD(F&& body) noexcept {
  return api::Idle([&](NewSDK::Pravik& engine) { return OnVideoCD(engine, body); });
}

}  // namespace

VX_API VxResult GetMpegCount() {
  return WithVideoCD([](Projects::VCDProjectBase& p) { return p.GetMpegCount(); });
}
VX_API VxResult EraseMpegByIndex(int32_t entry) {
  return WithIdleVideoCD([&](Projects::VCDProjectBase& p) { return p.EraseMpegByIndex(entry); });
}
VX_API VxResult SetVCDKeyHandler(int32_t entry, int32_t key, int32_t target) {
  return WithVideoCD(
      [&](Projects::VCDProjectBase& p) { return p.SetVCDKeyHandler(entry, key, target); });
}
VX_API VxResult SetVCDTimeOutHandler(int32_t entry, int32_t time, int32_t target) {
  return WithVideoCD(
      [&](Projects::VCDProjectBase& p) { return p.SetVCDTimeOutHandler(entry, time, target); });
}
VX_API VxResult StopMpegAction() {
  return WithVideoCD([](Projects::VCDProjectBase& p) { return p.StopMpegAction(); });
}
