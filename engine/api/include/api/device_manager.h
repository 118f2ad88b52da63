#pragma once
// NewSDK::DeviceManager: the one place where the engine finds drives and opens devices. It owns
// the driver of the chosen interface kind with the drives it found, the selection of burn
// devices and of the read device, the image recorder switch and image file path, and a polling
// thread that keeps track of the drives that hold a CD and of those whose CD is Mount Rainier
// formatted. Every device it hands out is a new object, owned by the caller.
//
// Device numbers: 0 the image recorder, 1 to N the drives of the driver (driver index + 1),
// -2 the image file as read source (">"), -1 none. Selectors of the exports: -1 the burn
// device (all selected burn devices as one), -2 the read device, 0 and up a position in the
// burn device list.
//
// Locking: the manager lock guards the driver, its drive list and the medium sets, and is taken
// after the engine lock. The selection, the switches and the image path are touched only by
// callers that hold the engine lock; the polling thread never touches them.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "core/logger.h"
#include "core/threads.h"
#include "core/wide_string.h"
#include "devices/driver.h"
#include "devices/mm_device.h"

namespace NewSDK {

using DeviceNumber = int64_t;
inline constexpr DeviceNumber kNoDevice = -1;
inline constexpr DeviceNumber kImageRecorder = 0;
inline constexpr DeviceNumber kImageReader = -2;

inline constexpr int32_t kBurnDevicesSelector = -1;
inline constexpr int32_t kReadDeviceSelector = -2;

// Makes the devices that stand for an image file; the engine object is one.
class IImageDeviceFactory {
 public:
  virtual ~IImageDeviceFactory() = default;
  // The image recorder "#", writing to `path`; null when none can be made.
  virtual std::unique_ptr<DrvLib::MMDevice> CreateImageDevice(const KWideString& path) = 0;
  // A reader of the image at `path`, the read device ">"; null when it cannot be read.
  virtual std::unique_ptr<DrvLib::MMDevice> CreateImageReader(const KWideString& path) = 0;
};

// The ways of making a driver, one for each interface kind. A way that is absent, that returns
// null or that throws makes no driver.
struct DriverFactories {
  using Factory = std::function<std::shared_ptr<DrvLib::Driver>()>;
  Factory system;    // the system's drives over the SCSI transport (kind 0)
  Factory winAspi;   // an ASPI layer of kind 1
  Factory frogAspi;  // an ASPI layer of kind 2
};

// The views that the device layer puts over devices. Without `isMountRainier` and
// `mountRainier` no device is treated as Mount Rainier formatted; without `multiDevice`
// several burn devices cannot be opened as one.
struct DeviceViews {
  std::function<bool(DrvLib::MMDevice&)> isMountRainier;
  std::function<std::unique_ptr<DrvLib::MMDevice>(std::unique_ptr<DrvLib::MMDevice>)> mountRainier;
  std::function<std::unique_ptr<DrvLib::MMDevice>(std::vector<std::unique_ptr<DrvLib::MMDevice>>)>
      multiDevice;
};

class DeviceManager final : private KThread {
 public:
  DeviceManager(ILogger& log, DriverFactories drivers, DeviceViews views = {});
  // Stops the polling thread (it wakes at once), then releases the driver.
  ~DeviceManager() override;

  // Stores the switch and the factory, resets the selection (with the switch on the image
  // recorder is the burn and the read device) and starts the polling thread.
  void Init(bool imageDevice, IImageDeviceFactory* factory);
  // Replaces the driver by one of `kind` (trying the other kinds after it), scans and resets
  // the selection. VX_OK, or VX_NOT_ALLOWED when no driver could be made.
  int32_t SelectInterface(int32_t kind);
  // Scans again (not while the image recorder is on) and resets the selection. VX_NOT_ALLOWED
  // without a driver.
  int32_t Rescan();
  int32_t EnableImageDevice(bool on);
  // While on, the burn devices do not report medium changes to the system.
  void SetMCNDisabling(bool on);
  bool HasDriver() const;
  // The interface kind of the driver; VX_NOT_ALLOWED without one.
  int32_t GetInterfaceKind(int32_t& kind) const;

  // The device whose display name begins with the same two units as `name`, exactly; "#" the
  // image recorder while it is on. kNoDevice when there is none.
  DeviceNumber FindByName(std::u16string_view name) const;
  std::unique_ptr<DrvLib::MMDevice> OpenDevice(DeviceNumber number);
  // Null for a selector that names no device, or a device that cannot be opened.
  std::unique_ptr<DrvLib::MMDevice> GetBurnDevice(int32_t selector);
  std::unique_ptr<DrvLib::MMDevice> GetAllBurnDevices() { return GetBurnDevice(-1); }
  std::unique_ptr<DrvLib::MMDevice> GetReadDevice();
  // Whether a selector of the exports names a device: -1, -2 or a position in the burn list.
  bool IsValidSelector(int32_t selector) const;
  // The device numbers behind a selector.
  std::vector<DeviceNumber> SelectorNumbers(int32_t selector) const;

  int32_t BurnDeviceCount() const { return static_cast<int32_t>(burnDevices_.size()); }
  // VX_OK; VX_NOT_ALLOWED without a driver (and for removing the last burn device);
  // VX_INVALID_DEVICE for an unknown name.
  int32_t AddBurnDevice(std::u16string_view name);
  int32_t RemoveBurnDevice(std::u16string_view name);
  int32_t SetBurnDevice(std::u16string_view name);
  // ">" selects the image file as read source.
  int32_t SetReadDevice(std::u16string_view name);

  // The display names of the image recorder (while on) and of the drives that answer their
  // capabilities; with `burnersOnly`, of the drives that write some medium.
  std::vector<KWideString> GetDeviceNames(bool burnersOnly);
  std::vector<KWideString> GetBurnDeviceNames();
  // "D:  [1;0;0] ", or empty.
  KWideString GetFirstBurnDeviceName();
  // The display name, ">" for the image file, or empty.
  KWideString GetReadDeviceName();

  // Stores the path; a CUE path becomes the path of its BIN file. False for a non-empty path
  // without any ".".
  bool SetImageFilePath(const KWideString& path);
  const KWideString& GetImageFilePath() const { return imagePath_; }

  // Empties the selection and the medium sets and releases the driver.
  void ReleaseDriver();

  // Keeps the polling thread away from drives while a job uses them: it sends them nothing
  // from the moment the hold is made (a poll of them under way has ended by then) until the
  // hold goes.
  class DriveHold {
   public:
    DriveHold() = default;
    DriveHold(DriveHold&& other) noexcept;
    DriveHold& operator=(DriveHold&& other) noexcept;
    ~DriveHold();

   private:
    friend class DeviceManager;
    DriveHold(DeviceManager* manager, std::vector<size_t> drives)
        : manager_(manager), drives_(std::move(drives)) {}
    void Release();

    DeviceManager* manager_ = nullptr;
    std::vector<size_t> drives_;
  };
  DriveHold Hold(const std::vector<DeviceNumber>& numbers);

  // The drives (driver indices) known to hold a CD, and those whose CD is Mount Rainier
  // formatted, as the last polls saw them.
  std::set<size_t> DrivesWithCD() const;
  std::set<size_t> MountRainierDrives() const;

 private:
  void Run() override;
  void PollDrive(size_t index);

  // Empties the burn list; with notification disabling on, the devices report medium changes
  // to the system again.
  void ClearBurnList();
  void AppendBurnDevice(DeviceNumber number);
  void SetNotification(DeviceNumber number, bool enable);
  // OpenDevice where a device that cannot be opened, for whatever reason, is none.
  std::unique_ptr<DrvLib::MMDevice> TryOpen(DeviceNumber number);
  // Steps shared by SelectInterface and Rescan: scan, reset the selection, log the drives.
  void ScanAndSelect();
  void LogDrives();
  std::unique_ptr<DrvLib::MMDevice> OpenImageDevice(DeviceNumber number);
  std::unique_ptr<DrvLib::MMDevice> ViewMountRainier(std::unique_ptr<DrvLib::MMDevice> device);
  std::shared_ptr<DrvLib::Driver> MakeDriver(int32_t kind) const;
  // A drive's display name: "D:  [1;0;0] VENDOR PRODUCT REV", each string trimmed.
  static KWideString DisplayName(const DrvLib::DeviceIdentity& identity);

  ILogger& log_;
  const DriverFactories factories_;
  const DeviceViews views_;
  IImageDeviceFactory* imageFactory_ = nullptr;
  bool imageDevice_ = false;
  KWideString imagePath_;
  std::vector<DeviceNumber> burnDevices_;
  bool mcnDisabling_ = false;
  DeviceNumber readDevice_ = kNoDevice;

  mutable KCriticalSection lock_{KCriticalSection::Type::Recursive};
  std::shared_ptr<DrvLib::Driver> driver_;  // guarded by lock_
  std::set<size_t> cdDrives_;               // guarded by lock_
  std::set<size_t> mountRainierDrives_;     // guarded by lock_
  std::multiset<size_t> heldDrives_;        // guarded by lock_
};

}  // namespace NewSDK
