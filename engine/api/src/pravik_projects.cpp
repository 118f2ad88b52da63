// The current project: making and dropping it, and the session of a disc that it continues.
#include "api/pravik.h"

#include "core/exception.h"
#include "devices/disc_id.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"
#include "filesystems/session_content_probe.h"
#include "projects/project_factory.h"
#include "projects/support.h"
#include "projects/vcd_project.h"

namespace NewSDK {
namespace {

// The kinds that continue a session of the disc when they are made.
bool ImportsSessions(int32_t type) {
  return type == VX_PROJECT_DATA || type == VX_PROJECT_UDF_DVD || type == VX_PROJECT_ISO_UDF ||
         type == VX_PROJECT_BLURAY;
}

// A virtual partition is written once; a rewritable DVD or BD takes none.
bool HasVirtualPartition(Projects::IProject& project) {
  const auto* udf = dynamic_cast<const Projects::ISupportUDFOptions*>(&project);
  if (!udf) return false;
  TUDFOptionsExData options = Projects::DefaultUDFOptions();
  return udf->GetUDFOptions(options) == VX_OK && options.PartitionType == VX_UDF_VIRTUAL;
}

}  // namespace

Projects::IProject& Pravik::CurrentProject() {
  if (!project_) throw KException(VX_NOT_ALLOWED);
  return *project_;
}

int32_t Pravik::CreateProject(int32_t type, int32_t session) {
  KScopedLock lock(lock_);
  RefuseWhileBusy();
  std::unique_ptr<Projects::IProject> project = Projects::CreateProjectOfType(type, callbacks_);
  if (!project) return VX_BAD_PARAMETER;
  // A video CD's analysis adds its entry under the engine lock, and never while a job runs.
  if (auto* videoCD = dynamic_cast<Projects::VCDProjectBase*>(project.get())) {
    videoCD->SetTreeLock(lock_, [this] { return job_ != nullptr; });
  }
  if (const int32_t result = CheckSessionCompatibility(*project, session, false)) return result;
  if (const int32_t result = project->SetDefaultOptions()) return result;
  if (ImportsSessions(type)) {
    if (const int32_t result = ImportSession(*project, session)) return result;
  }
  // Built and checked whole before the old one goes, so a failure leaves the old one current.
  if (project_) sessions_.ForgetProject(*project_);
  project_ = std::move(project);
  return VX_OK;
}

int32_t Pravik::DeleteProject() {
  KScopedLock lock(lock_);
  RefuseWhileBusy();
  if (project_) sessions_.ForgetProject(*project_);
  project_.reset();
  return VX_OK;
}

int32_t Pravik::CheckSessionCompatibility(Projects::IProject& project, int32_t session,
                                          bool conversionAllowed) {
  KScopedLock lock(lock_);
  const auto device = devices_.GetBurnDevice(-1);
  return CheckSession(device.get(), project, session, conversionAllowed);
}

int32_t Pravik::CheckSessionCompatibility(Projects::IProject& project, int32_t session,
                                          bool conversionAllowed, const KWideString& deviceName) {
  KScopedLock lock(lock_);
  const auto device = devices_.OpenDevice(devices_.FindByName(deviceName));
  return CheckSession(device.get(), project, session, conversionAllowed);
}

int32_t Pravik::CheckSession(DrvLib::MMDevice* device, Projects::IProject& project, int32_t session,
                             bool conversionAllowed) {
  if (!device) return VX_OK;
  // The project to be written is judged, not the one in place before it. The medium is asked
  // only where the answer can matter.
  if (HasVirtualPartition(project)) {
    const uint8_t medium = device->GetMediumType();
    if ((DrvLib::IsDVD(medium) || DrvLib::IsBD(medium)) && DrvLib::IsRewritable(medium)) {
      return VX_INCOMPATIBLE_SESSION;
    }
  }
  const DrvLib::TrackFileSystems planned = Projects::GetProjectFileSystem(project);
  if (planned.kind == DrvLib::TrackFileSystems::kNone || session == -1) return VX_OK;
  const uint16_t sessions = DrvLib::GetSessionCount(*device);
  if (sessions == 0) return VX_OK;
  if (session == 0) session = sessions;

  TSessionInfo info{};
  if (const int32_t result = DrvLib::GetSessionInformation(*device, session, info)) return result;
  DrvLib::TrackFileSystems found;
  if (const int32_t result = FileSys::DetectTrackFileSystem(*device, info.FirstTrack, found)) {
    return result;
  }
  if (found.kind == DrvLib::TrackFileSystems::kNone) {
    Logger().Line(u"Unknown file system encountered.");
    return VX_INCOMPATIBLE_SESSION;
  }
  if (found.kind == DrvLib::TrackFileSystems::kBlank) return VX_OK;
  if (!project.IsMediumSupported(device->GetMediumType())) return VX_WRONG_MEDIUM;
  if (found.kind != planned.kind) return VX_INCOMPATIBLE_SESSION;
  // A compressed or encrypted session is continued only by a project that can take the disc's
  // setting over.
  const bool canTakeOver =
      !conversionAllowed && dynamic_cast<Projects::ISupportCompressEncrypt*>(&project) != nullptr;
  if (found.compressed != planned.compressed && !(found.compressed && canTakeOver)) {
    return VX_COMPRESSION_CONFLICT;
  }
  if (found.encrypted != planned.encrypted && !(found.encrypted && canTakeOver)) {
    return VX_ENCRYPTION_CONFLICT;
  }
  return VX_OK;
}

int32_t Pravik::ImportSession(Projects::IProject& project, int32_t session) {
  KScopedLock lock(lock_);
  RefuseWhileBusy();
  auto* multisession = dynamic_cast<Projects::ISupportMultisession*>(&project);
  if (!multisession || session == -1) return VX_OK;
  const auto device = devices_.GetBurnDevice(-1);
  if (!device) return VX_DEVICE_BUSY;
  const uint16_t sessions = DrvLib::GetSessionCount(*device);
  if (sessions == 0) return VX_OK;
  if (session == 0) session = sessions;
  if (session < 1 || session > sessions) return VX_GENERAL_ERROR;

  uint64_t handle = 0;
  if (const int32_t result =
          OpenDiscSession(*device, session, SessionTreeKind::kAutomatic, handle)) {
    return result;
  }
  if (handle == 0) return VX_OK;
  std::unique_ptr<DrvLib::IDiscID> disc = DrvLib::GetDiscID(*device);
  const int32_t result = multisession->ImportSession(*sessions_.FindSessionRoot(handle));
  sessions_.CloseSession(handle);
  // A disc whose session is continued is never erased.
  PravikProjectOptions options = project.GetOptions();
  options.AutoErase = 0;
  project.SetOptions(options);
  multisession->SetImportedDiscID(std::move(disc));
  return result;
}

}  // namespace NewSDK
