#include "api/pravik.h"

#include <memory>

#include "api/dialogs.h"
#include "devices/aspi_driver.h"
#include "devices/mrw_device.h"
#include "devices/multi_device.h"
#include "devices/sg_driver.h"
#include "jobs/audio_decoder.h"
#include "jobs/audio_track_tasks.h"
#include "platform/files.h"
#include "vxdata.h"

namespace NewSDK {
namespace {

// Owns the engine: an engine still present when the library is unloaded (or the process
// ends) is shut down and freed here.
struct EngineSlot {
  ~EngineSlot() {
    // As DeInitialize: the engine's threads may still call exports while they are stopped.
    if (owner) owner->Shutdown();
    engine.store(nullptr, std::memory_order_release);
  }
  std::unique_ptr<Pravik> owner;
  std::atomic<Pravik*> engine{nullptr};
};

EngineSlot& Slot() {
  // The engine writes to the log while it shuts down, so the log must outlive it: made first,
  // it is destroyed after the slot.
  KLogger::Instance();
  static EngineSlot slot;
  return slot;
}

std::mutex gTmpPathLock;
KWideString gTmpPath;

// The ways the engine reaches drives. The ASPI layer is a module of its own; where it is not
// installed, or finds no drive, its kinds make no driver and the system's own access serves
// instead.
DriverFactories Drivers(ILogger& log, const LanguageManager& texts) {
  using DrvLib::InterfaceKind;
  DriverFactories factories;
  factories.system = [&log] { return DrvLib::SGDriver::Create(log); };
  factories.winAspi = [&log, &texts] {
    return DrvLib::MakeASPIDriver(log, texts, InterfaceKind::kWinAspi);
  };
  factories.frogAspi = [&log, &texts] {
    return DrvLib::MakeASPIDriver(log, texts, InterfaceKind::kFrogAspi);
  };
  return factories;
}

// The views of the device layer: a Mount Rainier CD is read through its address mapping, and
// several burn devices are written as one.
DeviceViews Views(ILogger& log) {
  DeviceViews views;
  views.isMountRainier = [](DrvLib::MMDevice& device) {
    return DrvLib::MRWDeviceDecorator::IsMRWMedium(device);
  };
  views.mountRainier = [](std::unique_ptr<DrvLib::MMDevice> device) {
    return std::unique_ptr<DrvLib::MMDevice>(
        std::make_unique<DrvLib::MRWDeviceDecorator>(std::move(device)));
  };
  views.multiDevice = [&log](std::vector<std::unique_ptr<DrvLib::MMDevice>> recorders) {
    auto multi = std::make_unique<DrvLib::MultiDevice>(log);
    for (auto& recorder : recorders) multi->AddDevice(std::move(recorder));
    return std::unique_ptr<DrvLib::MMDevice>(std::move(multi));
  };
  return views;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "VIDEO_TS.IFO|VOB|BUP", or "VTS_nn_n" followed by ".IFO", ".VOB" or ".BUP".
bool IsVideoTsName(const KWideString& name) {
  const KWideString upper = name.ToUpper();
  if (upper == u"VIDEO_TS.IFO" || upper == u"VIDEO_TS.VOB" || upper == u"VIDEO_TS.BUP") {
    return true;
  }
  if (upper.GetLength() != 12 || !upper.StartsWith(u"VTS_")) return false;
  if (!IsDigit(upper[4]) || !IsDigit(upper[5]) || upper[6] != u'_' || !IsDigit(upper[7])) {
    return false;
  }
  const KWideString extension = upper.Mid(8);
  return extension == u".VOB" || extension == u".BUP" || extension == u".IFO";
}

}  // namespace

Pravik::Pravik()
    : lock_(KCriticalSection::Type::Recursive),
      callbacks_(KLogger::Instance()),
      devices_(callbacks_.GetLogger(), Drivers(callbacks_.GetLogger(), callbacks_.Texts()),
               Views(callbacks_.GetLogger())),
      cdText_(CreateCDTextReader(*this)) {}

Pravik::~Pravik() {
  Shutdown();
  KScopedLock lock(lock_);
  devices_.ReleaseDriver();
  cdText_.reset();
}

bool Pravik::IsEngineThread() const {
  KScopedLock lock(lock_);
  return callbacks_.IsDeliveryThread() || (job_ && job_->IsCurrent()) ||
         (ended_ && ended_->IsCurrent());
}

int32_t Pravik::Initialize(int32_t interfaceKind, bool imageDevice) {
  KScopedLock lock(lock_);
  if (initialised_) return VX_NOT_ALLOWED;
  initialised_ = true;
  Logger().Line(u"Initializing");
  KLogger::Instance().WriteSystemInformation();
  devices_.Init(imageDevice, this);
  if (!callbacks_.Start()) return VX_GENERAL_ERROR;
  // Without a driver the engine still works with projects; GetASPI then tells.
  SetASPI(interfaceKind);
  // The first project is a data compilation; its result is the result of Initialize.
  return CreateProject(VX_PROJECT_DATA, -1);
}

int32_t Pravik::Shutdown() {
  std::unique_ptr<Projects::ThreadedJob> job;
  std::unique_ptr<Projects::ThreadedJob> ended;
  {
    KScopedLock lock(lock_);
    if (!initialised_ || IsEngineThread()) return VX_NOT_ALLOWED;
    initialised_ = false;  // from here on no job can start
    Logger().Line(u"Shutting down");
    job = std::move(job_);
    ended = std::move(ended_);
  }
  // The job and the callback thread take the engine lock themselves (a job at its end, a
  // callback through an export), so the lock is not held while they are joined.
  if (job) job->Stop();
  if (ended) ended->Join();
  {
    // No job reads it any more; it goes before the dispatcher it reports to stops.
    KScopedLock lock(lock_);
    sessions_.Clear();
    project_.reset();
  }
  callbacks_.Stop();
  // Nothing of the engine keeps a drive turning or a file playing after its end.
  Projects::CancelSpinDown();
  gBassLib::StopPlayback();
  KScopedLock lock(lock_);
  jobDrives_ = {};
  callbacks_.ResetCallbacks();
  return VX_OK;
}

Pravik* GetEngineInstance() { return Slot().engine.load(std::memory_order_acquire); }

int32_t CreateEngine(int32_t interfaceKind, bool imageDevice) {
  EngineSlot& slot = Slot();
  if (slot.engine.load()) return VX_NOT_ALLOWED;
  api::SetDialogsInitialized();
  api::NextEngineGeneration();
  slot.owner = std::make_unique<Pravik>();
  slot.engine.store(slot.owner.get(), std::memory_order_release);
  return slot.owner->Initialize(interfaceKind, imageDevice);
}

int32_t DestroyEngine() {
  EngineSlot& slot = Slot();
  Pravik* engine = slot.engine.load();
  if (!engine) return VX_NOT_ALLOWED;
  // A thread of the engine cannot wait for itself to end.
  if (engine->IsEngineThread()) return VX_NOT_ALLOWED;
  const int32_t result = engine->Shutdown();
  slot.engine.store(nullptr, std::memory_order_release);
  slot.owner.reset();
  return result;
}

KWideString GetTmpPath() {
  std::lock_guard lock(gTmpPathLock);
  return gTmpPath;
}

void SetTmpPath(const KWideString& path) {
  std::lock_guard lock(gTmpPathLock);
  gTmpPath = path;
}

bool IsValidVideoTsFolder(const KWideString& folder) {
  const auto entries = platform::files::ListFolder(folder.GetHost());
  if (!entries) return false;
  for (const auto& entry : *entries) {
    if (entry.status.kind == platform::files::Kind::Folder) return false;
    if (!IsVideoTsName(KWideString::FromHost(entry.name))) return false;
  }
  return true;
}

}  // namespace NewSDK
