#pragma once
// NewSDK::Pravik: the one engine object of the process, created by Initialize and destroyed
// by DeInitialize. It owns every piece of engine state that outlives one call.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "api/device_manager.h"
#include "api/disc_sessions.h"
#include "core/callbacks.h"
#include "core/language_manager.h"
#include "core/logger.h"
#include "core/threads.h"
#include "core/wide_string.h"
#include "devices/capabilities.h"
#include "devices/cd_text_reader.h"
#include "devices/device_source.h"
#include "devices/freedb_client.h"
#include "devices/network_tags.h"
#include "jobs/threaded_job.h"
#include "projects/project.h"
#include "vxdata.h"

namespace NewSDK {

// How a per-device operation chooses its device: by a selector (-1 the burn device, -2 the read
// device, 0 and up a burn device), or by name (the DA forms).
class DeviceChoice {
 public:
  static DeviceChoice Index(int32_t selector) { return DeviceChoice(selector); }
  static DeviceChoice Name(KWideString name) { return DeviceChoice(std::move(name)); }
  const int32_t* selector() const { return std::get_if<int32_t>(&which_); }
  const KWideString* name() const { return std::get_if<KWideString>(&which_); }

 private:
  explicit DeviceChoice(std::variant<int32_t, KWideString> which) : which_(std::move(which)) {}
  std::variant<int32_t, KWideString> which_;
};

class Pravik final : public IImageDeviceFactory,
                     public DrvLib::IDeviceSource,
                     public Projects::IThreadedJobCallback {
 public:
  Pravik();
  ~Pravik() override;
  Pravik(const Pravik&) = delete;
  Pravik& operator=(const Pravik&) = delete;

  // The engine lock: recursive, so that one operation may call another.
  KCriticalSection& Lock() { return lock_; }
  // A job runs.
  bool IsBusy() const;

  int32_t Initialize(int32_t interfaceKind, bool imageDevice);
  // Stops everything the engine runs: 1 when it was not initialised, or when called on one of
  // the engine's own threads, which cannot wait for themselves.
  int32_t Shutdown();
  // The caller runs on the callback thread or on the job's thread.
  bool IsEngineThread() const;

  // ---- Jobs -------------------------------------------------------------------------------

  // Runs `job` as the engine's one running job, holding the drives of `drives` (the devices
  // the job's device stands for) so that the polling thread leaves them alone until it ends.
  // VX_BUSY_BURNING while another job runs, VX_NOT_ALLOWED when the engine is not initialised,
  // VX_GENERAL_ERROR when its thread could not be made; the job is gone then and the engine is
  // free. The job holds the engine lock only briefly, at its start and at its end. A job that
  // reads another drive as well (a copy's source) holds that one's drives too (`alsoHeld`).
  int32_t StartJob(std::unique_ptr<Projects::ThreadedJob> job, const DeviceChoice& drives,
                   const DeviceChoice* alsoHeld = nullptr);
  // The same for a job made here from its device and tasks.
  int32_t StartJob(std::unique_ptr<DrvLib::MMDevice> device,
                   std::unique_ptr<Projects::TaskList> tasks, const DeviceChoice& drives,
                   const DeviceChoice* alsoHeld = nullptr);
  // The running job's verify flag: VX_OK, or VX_NOT_ALLOWED when no job runs (the flag then
  // reads 255).
  int32_t SetVerify(bool verify);
  int32_t GetVerify(uint8_t& verify) const;

  // The job's reports, on its thread (Projects::IThreadedJobCallback). When a job is done it
  // is no longer the running job, and then JobDone is posted: a JobDone callback may start the
  // next job.
  void OnJobStarted(Projects::ThreadedJob& job) override;
  void OnJobDone(Projects::ThreadedJob& job) override;

  void SetForceFlag(bool force) { force_ = force; }

  // Asks the running job to stop, without waiting: VX_OK, or VX_NOT_ALLOWED when none runs.
  int32_t Abort();

  // ---- Devices (under the engine lock) -------------------------------------------------

  DeviceManager& Devices() { return devices_; }
  // The image recorder "#" for `path`, made for the medium that the current project names (a
  // CD while there is none).
  std::unique_ptr<DrvLib::MMDevice> CreateImageDevice(const KWideString& path) override;
  std::unique_ptr<DrvLib::MMDevice> CreateImageReader(const KWideString& path) override;
  // The devices as operations outside the engine lock reach them (the CD-Text reader): the
  // selection is read under the engine lock, which is let go before the device is used.
  std::unique_ptr<DrvLib::MMDevice> GetBurnDevice(int32_t selector) override;
  std::unique_ptr<DrvLib::MMDevice> OpenDeviceByName(const KWideString& name) override;
  // Used without the engine lock; it has a lock of its own.
  CDTextUserInterface::CDTextProvider& CDText() { return *cdText_; }
  int32_t GetASPI(int32_t& kind) const;
  int32_t SetASPI(int32_t kind);
  int32_t EnableImageDevice(bool on);
  int32_t EnableMCNDisabling(bool on);
  // The device of a choice; throws VX_NOT_ALLOWED when there is none. CheckIndex first, where
  // the operation tests the index.
  std::unique_ptr<DrvLib::MMDevice> OpenDevice(const DeviceChoice& choice);
  // Throws VX_BAD_REQUEST for a selector that names no device; names pass.
  void CheckIndex(const DeviceChoice& choice) const;
  // Throws VX_BUSY_BURNING while a job runs.
  void RefuseWhileBusy() const;

  std::vector<KWideString> GetDevices(bool burnersOnly) {
    return devices_.GetDeviceNames(burnersOnly);
  }
  std::vector<KWideString> GetBurnDevices() { return devices_.GetBurnDeviceNames(); }
  int32_t SetBurnDevice(std::u16string_view name);
  int32_t AddBurnDevice(std::u16string_view name);
  int32_t RemoveBurnDevice(std::u16string_view name);
  int32_t SetReadDevice(std::u16string_view name);
  int32_t RescanDevices();
  // The name of the device whose operation failed last; taking it empties it.
  KWideString TakeErrorDeviceName() { return std::exchange(errorDeviceName_, KWideString()); }
  void SetErrorDeviceName(KWideString name) { errorDeviceName_ = std::move(name); }

  int32_t EjectDevice(const DeviceChoice& choice);
  int32_t CloseDevice(const DeviceChoice& choice);
  int32_t LockMedium(const DeviceChoice& choice, bool lock);
  int32_t IsDeviceReady(const DeviceChoice& choice, uint8_t& ready);
  int32_t GetDeviceInformation(const DeviceChoice& choice, vx_char* vendor, vx_char* product,
                               vx_char* revision);
  int32_t GetDeviceInformationEx(const DeviceChoice& choice, TDeviceInfoExData& info);
  int32_t GetDeviceCapabilities(const DeviceChoice& choice, uint64_t& mask);
  int32_t GetDeviceCapabilitiesHandle(const DeviceChoice& choice, int32_t& handle);
  int32_t AnalyseDeviceCapability(int32_t handle, uint64_t id, uint8_t& present) const;
  int32_t ReleaseDeviceCapabilities(int32_t handle);
  int32_t SetRegionalCode(const DeviceChoice& choice, int32_t region);

  // Speeds, KB/s. Which speed of a drive an operation reads or sets.
  enum class Direction { Write, Read };
  int32_t GetSpeed(Direction direction, const DeviceChoice& choice, int32_t& speed);
  int32_t SetSpeed(Direction direction, const DeviceChoice& choice, int32_t speed);
  int32_t GetMaxSpeed(Direction direction, const DeviceChoice& choice, int32_t& speed);
  int32_t GetPossibleSpeeds(Direction direction, const DeviceChoice& choice, TSpeedEntry* entries,
                            int32_t& count);
  int32_t GetBurnSpeed(const DeviceChoice& choice, int32_t& speed) {
    return GetSpeed(Direction::Write, choice, speed);
  }
  int32_t SetBurnSpeed(const DeviceChoice& choice, int32_t speed) {
    return SetSpeed(Direction::Write, choice, speed);
  }
  int32_t GetPossibleBurnSpeeds(const DeviceChoice& choice, TSpeedEntry* entries, int32_t& count) {
    return GetPossibleSpeeds(Direction::Write, choice, entries, count);
  }
  // The first form asks all burn devices; a name asks that device.
  int32_t ConvertSpeedFromKBPerSec(const std::optional<KWideString>& name, int32_t speed,
                                   float& factor);
  // The image files that can be made of the disc in the read device, or in the named drive.
  int32_t GetPossibleImageFormats(const std::optional<KWideString>& name, uint16_t& formats);
  // ---- Medium and tracks (under the engine lock) ------------------------------------------

  int32_t GetMediumInformation(const DeviceChoice& choice, TMediumInfoData& info);
  int32_t GetSessionInformation(const DeviceChoice& choice, int32_t session, TSessionInfo& info);
  int32_t GetTrackInformation(const DeviceChoice& choice, int32_t track, TTrackInfoData& info);
  int32_t GetTrackFormatEx(const DeviceChoice& choice, int32_t track, uint8_t& format);
  // 12 units, no terminator.
  int32_t GetTrackISRC(const DeviceChoice& choice, int32_t track, vx_char* isrc);
  // Without positions, or with a count of 0, the count of indexes only.
  int32_t GetTrackIndexes(const DeviceChoice& choice, int32_t track, int32_t* positions,
                          int32_t& count);
  // 8 digits and a terminator.
  int32_t GetMediumFreedbId(const DeviceChoice& choice, vx_char* id);

  // ---- The online disc database -------------------------------------------------------------

  // The disc in the device of `selector` as a query of the database: VX_OK with the parameter,
  // else why there is none (VX_BUSY_BURNING, VX_BAD_REQUEST for a selector that names no
  // device, VX_NOT_ALLOWED without a device or for a disc of fewer than two TOC entries,
  // VX_NO_MEDIUM when it is not ready, or the TOC's result). Under the engine lock.
  int32_t CreateTOCMatchParam(int32_t selector, std::unique_ptr<CDTOCMatchParam>& param);
  // The stored answers of the database; used without the engine lock (it has its own).
  NetworkTagsStore& NetworkTags() { return networkTags_; }
  // Stores a copy of an answer: VX_OK and its handle.
  int32_t AddNetworkTagsHandle(const NetworkDiscTags& tags, int32_t& handle) {
    handle = networkTags_.Add(tags);
    return VX_OK;
  }

  // The maximum speed was asked for (a speed of 0 or -1 was set), for the engine as a whole.
  bool IsMaximumSpeed(Direction direction) const {
    return direction == Direction::Write ? maxWriteSpeed_ : maxReadSpeed_;
  }

  // ---- Projects (under the engine lock) ---------------------------------------------------

  // The current project, or null.
  Projects::IProject* GetProject() { return project_.get(); }
  // The current project; throws VX_NOT_ALLOWED when there is none.
  Projects::IProject& CurrentProject();
  // A new project of `type` continuing `session` (-1 none, 0 the last, n session n) becomes
  // the current one; on any failure the current project stays.
  int32_t CreateProject(int32_t type, int32_t session);
  int32_t DeleteProject();
  // Whether `project` can continue `session` of the disc in the burn device(s), or in the
  // named device: 0 or the reason it cannot. `conversionAllowed`: the project may still take
  // the disc's compression and encryption.
  int32_t CheckSessionCompatibility(Projects::IProject& project, int32_t session,
                                    bool conversionAllowed);
  int32_t CheckSessionCompatibility(Projects::IProject& project, int32_t session,
                                    bool conversionAllowed, const KWideString& deviceName);
  // Gives `project` the tree of `session` of the disc in the burn device(s) to continue.
  int32_t ImportSession(Projects::IProject& project, int32_t session);

  // ---- Reading discs (under the engine lock) ----------------------------------------------

  DiscSessionHandles& Sessions() { return sessions_; }
  // Session 0 (the current project), -1 (the disc's last) or n of the disc in the device of
  // the choice; `handle` 0 when there is no such tree.
  int32_t OpenDiskSession(const DeviceChoice& choice, int32_t session, uint64_t& handle,
                          int32_t fileSystem);
  int32_t OpenDiscSession(DrvLib::MMDevice& device, int32_t session, SessionTreeKind kind,
                          uint64_t& handle);
  int32_t ReadFileContents(const DeviceChoice& choice, uint64_t handle, const KWideString& name,
                           int64_t offset, void* buffer, int32_t size, int32_t* read);
  int32_t ReadSectors(const DeviceChoice& choice, int32_t start, int32_t count, int32_t mode,
                      void* buffer, int32_t bufferSize);
  // `oneBurnDevice`: refused unless exactly one burn device is selected.
  int32_t ImportFile(const DeviceChoice& choice, bool oneBurnDevice, uint64_t handle,
                     const KWideString& name, const KWideString& target,
                     const KWideString& password);
  int32_t VerifyFile(const DeviceChoice& choice, uint64_t handle, const KWideString& path);
  int32_t CheckSignature(const DeviceChoice& choice);

  // ---- Burning (under the engine lock) ---------------------------------------------------

  // Burns the current project on the burn device(s) or the named device.
  int32_t Burn(const DeviceChoice& choice);
  // Lays the current project out for the device: VX_OK also when there is none.
  int32_t Prepare(const DeviceChoice& choice);
  // Burns an image file, as a project of its own beside the current one.
  int32_t BurnISO(const DeviceChoice& choice, const KWideString& imagePath,
                  const PravikProjectOptions& options);
  // Copies the disc of the source (the read device or a named drive) onto the burn device(s),
  // as a project of its own beside the current one.
  int32_t CopyDisk(const DeviceChoice& source, const TDiscCopyData& record);
  // The layout of the current raw project.
  int32_t SetRAWStructure(const TRawTrackToAdd* records, int32_t count);
  // The raw records that write an image file as it is stored; `count` is the capacity of
  // `records` in and the number of records out; `reason` says why an image was refused.
  int32_t GetImageRawLayout(const KWideString& imagePath, TRawTrackToAdd* records, int32_t& count,
                            std::u16string& reason);
  // Bytes of the current project's image as a new image file of the image recorder.
  int32_t GetImageSize(double& size);
  int32_t Erase(const DeviceChoice& choice, bool quick, bool eject);
  int32_t CloseSession(const DeviceChoice& choice);
  // Reads the disc of the read device, or of the named one, into an image file as a job.
  int32_t CreateImage(const DeviceChoice& choice, const TImageCreateData& record, uint8_t mode);
  int32_t SetImageFilePath(const KWideString& path);

  // Audio tracks as jobs on the read device (or the named one): encoded into a file, saved as
  // a file (on the device of the choice, which is also the device whose track is checked),
  // played on the sound output.
  int32_t GrabAudioTrack(const DeviceChoice& choice, const TGrabAudioTrackData& record,
                         uint16_t track, const KWideString& file);
  int32_t SaveTrackToFile(const DeviceChoice& choice, uint16_t track, const KWideString& file,
                          int32_t format);
  int32_t PlayAudioTrack(const DeviceChoice& choice, uint16_t track);
  // Audio files, at once on the calling thread.
  int32_t PlayAudioFile(const KWideString& file);
  static int32_t AudioFileStop();
  static int32_t GetPlayTime(const KWideString& file, int32_t& seconds);
  static int32_t GetPrecisePlayTime(const KWideString& file, double& seconds);
  int32_t GetAudioFileSize(const KWideString& file, double& bytes);
  int32_t LoadBassPlugin(const KWideString& path);
  int32_t GetImageFilePath(vx_char* buffer, int32_t& length) const;
  // The checks of the device and the medium, the layout where none stands for the device, the
  // tasks of `project`, and the job that runs them: VX_OK once it runs, else why not.
  // `source`: the drive that the project reads while it burns, held with the recorder.
  int32_t StartBurn(Projects::IProject& project, const DeviceChoice& choice,
                    const DeviceChoice* source = nullptr);
  // `project` laid out for the device of `choice`: VX_OK also without such a device.
  int32_t PrepareProject(Projects::IProject& project, const DeviceChoice& choice);

  CallBacks& Callbacks() { return callbacks_; }
  // The engine's texts and language; used without the engine lock.
  LanguageManager& Texts() { return callbacks_.Texts(); }
  ILogger& Logger() { return callbacks_.GetLogger(); }

 private:
  // Opens the device of a choice for an operation that checks its index first.
  std::unique_ptr<DrvLib::MMDevice> OpenChecked(const DeviceChoice& choice);
  // OpenChecked, and the drive is ready: else VX_NO_MEDIUM, after the drive's name became the
  // error device name where `nameOnFailure` says so.
  std::unique_ptr<DrvLib::MMDevice> OpenReady(const DeviceChoice& choice, bool nameOnFailure);
  // The device of a burn, erase or layout; null when there is none.
  std::unique_ptr<DrvLib::MMDevice> OpenJobDevice(const DeviceChoice& choice);
  // The device manager's numbers of the drives a choice stands for.
  std::vector<DeviceNumber> DriveNumbers(const DeviceChoice& choice) const;
  // Whether a copy from `source` to the burn devices would write what it reads: the same
  // drive, or the image file that both the image recorder and the read source ">" stand for.
  bool IsBurnDevice(const DeviceChoice& source) const;
  // VX_NOT_ALLOWED, logged, when one of the host files `written` is a file that `device`, an
  // image file read as a disc, reads: writing it would empty the job's own source. Else VX_OK.
  int32_t RefuseWritingSource(const DrvLib::MMDevice& device,
                              const std::vector<KWideString>& written);
  // `code`, after the device became the error device name.
  int32_t FailOn(const DrvLib::MMDevice& device, int32_t code);
  // The checks of the medium for a layout, then the layout.
  int32_t PrepareOn(Projects::IProject& project, DrvLib::MMDevice& device);
  int32_t CheckSession(DrvLib::MMDevice* device, Projects::IProject& project, int32_t session,
                       bool conversionAllowed);

  mutable KCriticalSection lock_;
  bool initialised_ = false;    // guarded by lock_
  bool maxWriteSpeed_ = false;  // guarded by lock_
  bool maxReadSpeed_ = false;   // guarded by lock_
  CallBacks callbacks_;
  // Holds the dispatcher, so it goes before it.
  std::unique_ptr<Projects::IProject> project_;  // guarded by lock_
  // The project of the image file that BurnISO burns; it goes when its job ends.
  std::unique_ptr<Projects::IProject> imageProject_;  // guarded by lock_
  // The running job, and the one that ended last, whose thread is joined before the next one
  // starts.
  std::unique_ptr<Projects::ThreadedJob> job_;    // guarded by lock_
  std::unique_ptr<Projects::ThreadedJob> ended_;  // guarded by lock_
  // The sessions and folders that callers read; they hold trees of discs and point into the
  // current project, so they are told when it goes.
  DiscSessionHandles sessions_;  // guarded by lock_
  // Destroyed before the dispatcher; its polling thread ends then.
  DeviceManager devices_;
  // The drives the running job holds; let go before the manager goes.
  DeviceManager::DriveHold jobDrives_;  // guarded by lock_
  KWideString errorDeviceName_;         // guarded by lock_
  std::unique_ptr<CDTextUserInterface::CDTextProvider> cdText_;
  NetworkTagsStore networkTags_;
  // Capability records by handle; a released handle keeps its place, so none is reused.
  std::vector<std::optional<DrvLib::DeviceCapabilities>> capabilityHandles_;  // guarded by lock_
  std::atomic<bool> force_{false};
};

// The engine object, or null while the engine is not initialised.
Pravik* GetEngineInstance();

// The process-wide temporary folder; it survives DeInitialize.
KWideString GetTmpPath();
void SetTmpPath(const KWideString& path);

// Whether a host folder holds nothing but a DVD-Video file set.
bool IsValidVideoTsFolder(const KWideString& folder);

// Creates and removes the engine object (Initialize, DeInitialize). DestroyEngine answers
// VX_NOT_ALLOWED, and leaves the engine in place, when called on one of its own threads.
int32_t CreateEngine(int32_t interfaceKind, bool imageDevice);
int32_t DestroyEngine();

}  // namespace NewSDK
