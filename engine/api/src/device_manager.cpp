/*
 * Keeps the drives of one driver, the list of burn devices and the read device, and polls the
 * drives for CDs on a thread of its own. A device number is the driver's index plus one; the image
 * recorder and image reader have special numbers that OpenDevice handles before it looks at the
 * driver. SelectInterface makes the driver and sets a default selection, names or selectors then
 * lead to numbers, and OpenDevice turns a number into a device. lock_ guards the driver, the drive
 * sets and the holds against the polling thread. Methods that hold it call others that take it
 * again, so it has to be re-entrant.
 */
#include "api/device_manager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "core/format.h"
#include "devices/capabilities.h"
#include "devices/medium_type.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace NewSDK {
namespace {

using DrvLib::MMDevice;

// The write bits by which a drive counts as a burner in the device list: CD-R, CD-RW, DVD-R,
// DVD-RAM, BD-R and HD DVD-R.
constexpr uint64_t kBurnerMask = DrvLib::Capability::WriteCDR | DrvLib::Capability::WriteCDRW |
                                 DrvLib::Capability::WriteDVDR | DrvLib::Capability::WriteDVDRAM |
                                 DrvLib::Capability::WriteBlurayR | DrvLib::Capability::WriteHDDVDR;
// Pins the mask, so that a changed capability bit stops the build instead of quietly changing
// which drives are listed as burners.
static_assert(kBurnerMask == 0x50B80000);

// The leading "#" matters: FindByName recognises the image recorder by that character alone.
constexpr char16_t kImageDeviceName[] = u"#: Image device";
// The pause between two rounds over all the drives, not between two drives.
constexpr std::chrono::seconds kPollInterval{1};

// The two units by which a device is found again; a shorter text stands for itself.
std::u16string_view Key(std::u16string_view name) { return name.substr(0, 2); }

KWideString Trimmed(std::string_view ansi) { return KWideString::FromAnsi(ansi).Trim(); }

// The display name comes first because FindByName compares the first two units; a listed name can
// therefore be passed back as it is. Display name "D:" on adapter 1, target 0, unit 0 gives "D:
// [1;0;0] ", and the closing space separates what DisplayName adds.
KWideString ShortName(const DrvLib::DeviceIdentity& identity) {
  return core::Format(u"%ls  [%d;%d;%d] ", identity.displayName, identity.hostAdapter,
                      identity.target, identity.lun);
}

}  // namespace

// No driver is made here: until SelectInterface succeeds, calls that need one answer
// VX_NOT_ALLOWED.
DeviceManager::DeviceManager(ILogger& log, DriverFactories drivers, DeviceViews views)
    : log_(log), factories_(std::move(drivers)), views_(std::move(views)) {}

// Polling stops first, because Run uses the driver and the drive sets that are torn down next.
DeviceManager::~DeviceManager() {
  Stop();
  ReleaseDriver();
}

// The factory is kept as a plain pointer and not owned, so it must stay alive as long as image
// devices may be opened.
void DeviceManager::Init(bool imageDevice, IImageDeviceFactory* factory) {
  imageDevice_ = imageDevice;
  imageFactory_ = factory;
  ClearBurnList();
  readDevice_ = kNoDevice;
  if (imageDevice_) {
    AppendBurnDevice(kImageRecorder);
    readDevice_ = kImageRecorder;
  }
  // The thread may start without a driver: Run then finds nothing to poll and waits for the next
  // round.
  Start();
}

// Returns the first driver that a factory delivers, which may be of another kind than asked for;
// GetInterfaceKind tells which one it became. VX_ASPI_FROGASPI, for example, tries frogAspi,
// system, winAspi, and a kind not named below starts with system. Null means that no factory
// delivered.
std::shared_ptr<DrvLib::Driver> DeviceManager::MakeDriver(int32_t kind) const {
  using Factory = DriverFactories::Factory;
  const Factory& system = factories_.system;
  const Factory& winAspi = factories_.winAspi;
  const Factory& frogAspi = factories_.frogAspi;
  // The kind asked for comes first; the others follow in an order that the kind chooses.
  std::array<const Factory*, 3> order{&system, &frogAspi, &winAspi};
  if (kind == VX_ASPI_WINASPI) order = {&winAspi, &frogAspi, &system};
  if (kind == VX_ASPI_FROGASPI) order = {&frogAspi, &system, &winAspi};
  for (const Factory* factory : order) {
    if (!*factory) continue;
    try {
      if (auto driver = (*factory)()) return driver;
    } catch (...) {
      // A layer that cannot be loaded or finds no adapter: the next kind is tried.
    }
  }
  return nullptr;
}

// The old driver and the selection go before the new driver is made. If none can be made, the
// manager is left without a driver; the old one does not come back.
int32_t DeviceManager::SelectInterface(int32_t kind) {
  KScopedLock lock(lock_);
  if (driver_) ReleaseDriver();
  driver_ = MakeDriver(kind);
  if (!driver_) return VX_NOT_ALLOWED;
  ScanAndSelect();
  return VX_OK;
}

// Besides scanning, this puts the selection back to the default, so burn and read devices chosen
// earlier have to be chosen again.
int32_t DeviceManager::Rescan() {
  KScopedLock lock(lock_);
  if (!driver_) return VX_NOT_ALLOWED;
  ScanAndSelect();
  return VX_OK;
}

// The caller holds lock_ and has checked that driver_ is set.
void DeviceManager::ScanAndSelect() {
  // The old selection is let go first, while its numbers still name the drives it chose.
  ClearBurnList();
  readDevice_ = kNoDevice;
  // While the image recorder is on, the drive list of the last scan stays.
  if (!imageDevice_) driver_->Scan();
  // The sets hold drive indexes, which may name other drives after a scan. The next polls fill
  // them again.
  cdDrives_.clear();
  mountRainierDrives_.clear();
  if (imageDevice_) {
    AppendBurnDevice(kImageRecorder);
    readDevice_ = kImageRecorder;
  } else if (driver_->GetDeviceCount() > 0) {
    // Number 1 is the driver's record 0. The first drive is taken without asking whether it can
    // write.
    AppendBurnDevice(1);
    readDevice_ = 1;
  }
  LogDrives();
}

void DeviceManager::LogDrives() {
  const size_t count = driver_->GetDeviceCount();
  KLogBlock block(log_, 1, core::Format(u"Devices found: %d", count));
  for (size_t i = 0; i < count; ++i) {
    if (const auto* identity = driver_->GetDeviceRecord(i)) log_.Line(1, identity->ToLogString());
  }
}

// The flag is kept even when Rescan answers VX_NOT_ALLOWED for want of a driver; the next
// SelectInterface then selects by it.
int32_t DeviceManager::EnableImageDevice(bool on) {
  imageDevice_ = on;
  return Rescan();
}

// Only devices on the burn list are switched. AppendBurnDevice, RemoveBurnDevice and ClearBurnList
// keep this up as the list changes, so a device that leaves the list gets its notification back.
void DeviceManager::SetMCNDisabling(bool on) {
  if (on == mcnDisabling_) return;
  mcnDisabling_ = on;
  for (const DeviceNumber number : burnDevices_) SetNotification(number, !on);
}

// A device that cannot be opened is passed over, so that one missing drive does not stop a change
// of the list.
void DeviceManager::SetNotification(DeviceNumber number, bool enable) {
  if (auto device = TryOpen(number)) device->SetMediaChangeNotification(enable);
}

// Turns a throwing open into null, which leaves callers a single failure case to handle.
std::unique_ptr<MMDevice> DeviceManager::TryOpen(DeviceNumber number) {
  try {
    return OpenDevice(number);
  } catch (...) {
    return nullptr;  // an image that cannot be read, for one
  }
}

bool DeviceManager::HasDriver() const {
  KScopedLock lock(lock_);
  return driver_ != nullptr;
}

int32_t DeviceManager::GetInterfaceKind(int32_t& kind) const {
  KScopedLock lock(lock_);
  if (!driver_) return VX_NOT_ALLOWED;
  kind = static_cast<int32_t>(driver_->GetInterfaceKind());
  return VX_OK;
}

// Compares two units, case included: "D:  [1;0;0] " is looked up as "D:", and a match at index 2
// gives number 3. The first match wins. The image recorder is recognised before the driver is
// asked for, so it is found without one.
DeviceNumber DeviceManager::FindByName(std::u16string_view name) const {
  if (name.starts_with(u'#') && imageDevice_) return kImageRecorder;
  KScopedLock lock(lock_);
  if (!driver_ || name.empty()) return kNoDevice;
  for (size_t i = 0; i < driver_->GetDeviceCount(); ++i) {
    const auto* identity = driver_->GetDeviceRecord(i);
    if (identity && Key(identity->displayName) == Key(name)) {
      return static_cast<DeviceNumber>(i) + 1;
    }
  }
  return kNoDevice;
}

// The lock covers the opening only; the caller uses the device after it is released. A number
// outside 1 to the drive count gives null.
std::unique_ptr<MMDevice> DeviceManager::OpenDevice(DeviceNumber number) {
  KScopedLock lock(lock_);
  if (number == kImageRecorder || number == kImageReader) return OpenImageDevice(number);
  // The test for numbers below 1 comes first, since a negative one would turn into a huge value in
  // the unsigned comparison.
  if (!driver_ || number < 1 || static_cast<uint64_t>(number) > driver_->GetDeviceCount()) {
    return nullptr;
  }
  const size_t index = static_cast<size_t>(number - 1);
  auto device = driver_->CreateDevice(index);
  // For real drives the answer comes from the last poll, so opening one does not repeat the Mount
  // Rainier test.
  if (device && mountRainierDrives_.contains(index) && views_.mountRainier) {
    device = views_.mountRainier(std::move(device));
  }
  return device;
}

std::unique_ptr<MMDevice> DeviceManager::OpenImageDevice(DeviceNumber number) {
  if (!imageFactory_) return nullptr;
  // The read source is always read: a recorder over an existing image could write to it.
  auto device = number == kImageReader ? imageFactory_->CreateImageReader(imagePath_)
                                       : imageFactory_->CreateImageDevice(imagePath_);
  return ViewMountRainier(std::move(device));
}

// Images are not polled, so they are tested each time they are opened. The medium type is asked
// first and only a CD goes on to the Mount Rainier test; if either view function is absent, the
// device is returned as it came.
std::unique_ptr<MMDevice> DeviceManager::ViewMountRainier(std::unique_ptr<MMDevice> device) {
  if (!device || !views_.isMountRainier || !views_.mountRainier) return device;
  if (DrvLib::IsCD(device->GetMediumType()) && views_.isMountRainier(*device)) {
    return views_.mountRainier(std::move(device));
  }
  return device;
}

// Opens through OpenDevice and not TryOpen, so an exception from opening reaches the caller. A
// single burn device is returned directly, without the multi-device view.
std::unique_ptr<MMDevice> DeviceManager::GetBurnDevice(int32_t selector) {
  if (selector == kBurnDevicesSelector) {
    if (burnDevices_.empty()) return nullptr;
    if (burnDevices_.size() == 1) return OpenDevice(burnDevices_.front());
    if (!views_.multiDevice) return nullptr;
    std::vector<std::unique_ptr<MMDevice>> recorders;
    for (const DeviceNumber number : burnDevices_) {
      auto device = OpenDevice(number);
      // One recorder that does not open fails the whole call, so a burn never runs on fewer
      // devices than were selected. Those already opened are freed with the vector.
      if (!device) return nullptr;
      recorders.push_back(std::move(device));
    }
    return views_.multiDevice(std::move(recorders));
  }
  if (selector == kReadDeviceSelector) return GetReadDevice();
  if (selector >= 0 && selector < BurnDeviceCount()) {
    return OpenDevice(burnDevices_[static_cast<size_t>(selector)]);
  }
  return nullptr;
}

std::unique_ptr<MMDevice> DeviceManager::GetReadDevice() {
  return readDevice_ == kNoDevice ? nullptr : OpenDevice(readDevice_);
}

// Checks the selector only, not whether a device stands behind it: the read selector is valid even
// while no read device is set. The ranges must agree with GetBurnDevice and SelectorNumbers.
bool DeviceManager::IsValidSelector(int32_t selector) const {
  return selector == kBurnDevicesSelector || selector == kReadDeviceSelector ||
         (selector >= 0 && selector < BurnDeviceCount());
}

// Returns a copy, in the form that Hold takes, so later changes to the burn list do not affect it.
std::vector<DeviceNumber> DeviceManager::SelectorNumbers(int32_t selector) const {
  if (selector == kBurnDevicesSelector) return burnDevices_;
  if (selector == kReadDeviceSelector) {
    return readDevice_ == kNoDevice ? std::vector<DeviceNumber>{} : std::vector{readDevice_};
  }
  if (selector >= 0 && selector < BurnDeviceCount()) {
    return {burnDevices_[static_cast<size_t>(selector)]};
  }
  return {};
}

// Switching notifications back on opens the devices by number, so this must run while the driver
// and its drive list are still those the numbers came from.
void DeviceManager::ClearBurnList() {
  if (mcnDisabling_) {
    for (const DeviceNumber number : burnDevices_) SetNotification(number, true);
  }
  burnDevices_.clear();
}

void DeviceManager::AppendBurnDevice(DeviceNumber number) {
  // A number is listed once at most; otherwise the multi-device case would open the same drive
  // twice, and RemoveBurnDevice would leave one entry behind.
  if (std::find(burnDevices_.begin(), burnDevices_.end(), number) != burnDevices_.end()) return;
  burnDevices_.push_back(number);
  if (mcnDisabling_) SetNotification(number, false);
}

// Needs a driver even for the image recorder, unlike SetBurnDevice, which accepts whatever
// FindByName finds.
int32_t DeviceManager::AddBurnDevice(std::u16string_view name) {
  if (!HasDriver()) return VX_NOT_ALLOWED;
  const DeviceNumber number = FindByName(name);
  if (number == kNoDevice) return VX_INVALID_DEVICE;
  AppendBurnDevice(number);
  return VX_OK;
}

int32_t DeviceManager::RemoveBurnDevice(std::u16string_view name) {
  if (!HasDriver()) return VX_NOT_ALLOWED;
  const DeviceNumber number = FindByName(name);
  if (number == kNoDevice) return VX_INVALID_DEVICE;
  const auto at = std::find(burnDevices_.begin(), burnDevices_.end(), number);
  // Comes before the test for the last device: with only device 1 listed, removing device 2
  // answers VX_OK and removing device 1 VX_NOT_ALLOWED.
  if (at == burnDevices_.end()) return VX_OK;
  if (burnDevices_.size() == 1) return VX_NOT_ALLOWED;  // the last burn device stays
  if (mcnDisabling_) SetNotification(number, true);
  burnDevices_.erase(at);
  return VX_OK;
}

// The name is resolved before the list is cleared, so an unknown name leaves the old selection in
// place.
int32_t DeviceManager::SetBurnDevice(std::u16string_view name) {
  const DeviceNumber number = FindByName(name);
  if (number == kNoDevice) return HasDriver() ? VX_INVALID_DEVICE : VX_NOT_ALLOWED;
  ClearBurnList();
  AppendBurnDevice(number);
  return VX_OK;
}

int32_t DeviceManager::SetReadDevice(std::u16string_view name) {
  // A leading ">" is the name GetReadDeviceName gives for the image reader. Nothing is opened
  // here, so an unreadable image shows up only when the device is opened.
  if (name.starts_with(u'>')) {
    readDevice_ = kImageReader;
    return VX_OK;
  }
  const DeviceNumber number = FindByName(name);
  if (number == kNoDevice) return HasDriver() ? VX_INVALID_DEVICE : VX_NOT_ALLOWED;
  readDevice_ = number;
  return VX_OK;
}

KWideString DeviceManager::DisplayName(const DrvLib::DeviceIdentity& identity) {
  return ShortName(identity) + Trimmed(identity.Vendor()) + u" " + Trimmed(identity.Product()) +
         u" " + Trimmed(identity.Revision());
}

// Positions in this list are not device numbers: the image recorder comes first and skipped drives
// leave no gap. The lock is held throughout, so polling waits while the drives are questioned.
std::vector<KWideString> DeviceManager::GetDeviceNames(bool burnersOnly) {
  std::vector<KWideString> names;
  if (imageDevice_) names.emplace_back(kImageDeviceName);
  KScopedLock lock(lock_);
  if (!driver_) return names;
  for (size_t i = 0; i < driver_->GetDeviceCount(); ++i) {
    const auto device = driver_->CreateDevice(i);
    if (!device) continue;
    uint64_t mask = 0;
    // A drive that does not answer is left out in both modes, not only when burners are asked for.
    if (!device->GetCapabilities(mask, kBurnerMask)) continue;
    if (burnersOnly && mask == 0) continue;
    names.push_back(DisplayName(device->GetIdentity()));
  }
  return names;
}

std::vector<KWideString> DeviceManager::GetBurnDeviceNames() {
  // A device that can no longer be opened keeps its place with an empty name, so that the
  // positions stay those of the burn device indexes.
  std::vector<KWideString> names;
  for (const DeviceNumber number : burnDevices_) {
    const auto device = TryOpen(number);
    names.push_back(device ? DisplayName(device->GetIdentity()) : KWideString());
  }
  return names;
}

KWideString DeviceManager::GetFirstBurnDeviceName() {
  if (burnDevices_.empty()) return {};
  const auto device = TryOpen(burnDevices_.front());
  return device ? ShortName(device->GetIdentity()) : KWideString();
}

KWideString DeviceManager::GetReadDeviceName() {
  if (readDevice_ == kNoDevice) return {};
  // Answered without opening the image, so the name is available even if the file cannot be read.
  if (readDevice_ == kImageReader) return KWideString(u'>');
  const auto device = TryOpen(readDevice_);
  return device ? DisplayName(device->GetIdentity()) : KWideString();
}

// An empty path is accepted and clears the setting. "C:\out\disc.cue" is stored as
// "C:\out\disc.bin"; the comparison ignores case.
bool DeviceManager::SetImageFilePath(const KWideString& path) {
  imagePath_ = path;
  if (path.IsEmpty()) return true;
  const int dot = path.ReverseFind(u'.');
  if (dot < 0) return false;
  // A cue sheet is written beside the BIN file that the recorder is given.
  if (path.Mid(dot + 1).CompareNoCase(u"cue") == 0) imagePath_ = path.Left(dot + 1) + u"bin";
  return true;
}

// The burn list is cleared while driver_ still exists, because that may switch notifications back
// on. heldDrives_ is left alone, as each DriveHold takes out its own entries.
void DeviceManager::ReleaseDriver() {
  KScopedLock lock(lock_);
  ClearBurnList();
  readDevice_ = kNoDevice;
  cdDrives_.clear();
  mountRainierDrives_.clear();
  driver_.reset();
}

// A copy made under the lock, since the polling thread changes the set. It holds the driver's
// indexes from 0, not device numbers.
std::set<size_t> DeviceManager::DrivesWithCD() const {
  KScopedLock lock(lock_);
  return cdDrives_;
}

std::set<size_t> DeviceManager::MountRainierDrives() const {
  KScopedLock lock(lock_);
  return mountRainierDrives_;
}

// ---- Holds ----------------------------------------------------------------------------------

DeviceManager::DriveHold DeviceManager::Hold(const std::vector<DeviceNumber>& numbers) {
  // Numbers below 1 name no drive of the driver and are left out: {1, 3} holds the indexes 0 and
  // 2.
  std::vector<size_t> drives;
  for (const DeviceNumber number : numbers) {
    if (number >= 1) drives.push_back(static_cast<size_t>(number - 1));
  }
  // Taking the lock waits for a poll of these drives that is under way.
  KScopedLock lock(lock_);
  heldDrives_.insert(drives.begin(), drives.end());
  return DriveHold(this, std::move(drives));
}

// The source loses its manager, so its destructor releases nothing and the drives are given back
// once.
DeviceManager::DriveHold::DriveHold(DriveHold&& other) noexcept
    : manager_(std::exchange(other.manager_, nullptr)), drives_(std::move(other.drives_)) {}

DeviceManager::DriveHold& DeviceManager::DriveHold::operator=(DriveHold&& other) noexcept {
  if (this != &other) {
    // The drives held so far are given back before the new ones are taken over.
    Release();
    manager_ = std::exchange(other.manager_, nullptr);
    drives_ = std::move(other.drives_);
  }
  return *this;
}

DeviceManager::DriveHold::~DriveHold() { Release(); }

// Clearing manager_ at the end makes a second call do nothing. The manager must outlive its holds,
// because its lock is taken here.
void DeviceManager::DriveHold::Release() {
  if (!manager_) return;
  KScopedLock lock(manager_->lock_);
  for (const size_t drive : drives_) {
    const auto at = manager_->heldDrives_.find(drive);
    // Erasing by iterator removes one entry, where erasing by value would remove all equal ones.
    if (at != manager_->heldDrives_.end()) manager_->heldDrives_.erase(at);
  }
  manager_ = nullptr;
}

// ---- Polling --------------------------------------------------------------------------------

void DeviceManager::Run() {
  while (!IsStopRequested()) {
    // The drive count is read again for every drive: a rescan may change it meanwhile.
    for (size_t i = 0; !IsStopRequested(); ++i) {
      // Taken anew for each drive, so that other callers get their turn between two drives, and
      // released before the wait.
      KScopedLock lock(lock_);
      if (!driver_ || i >= driver_->GetDeviceCount()) break;
      // A held drive is not touched and keeps the state of its last poll.
      if (!heldDrives_.contains(i)) PollDrive(i);
    }
    // A wait, not a sleep: the destructor's stop request ends it at once.
    WaitForWake(platform::GetClock().Now() + kPollInterval);
  }
}

// Runs with lock_ held by Run. If no device can be created, the known state stays; another medium
// or an exception clears it.
void DeviceManager::PollDrive(size_t index) {
  try {
    const auto device = driver_->CreateDevice(index);
    if (!device) return;
    if (DrvLib::IsCD(device->GetMediumType())) {
      // A CD is tested for Mount Rainier once, when a poll first sees it.
      if (!cdDrives_.contains(index) && views_.isMountRainier && views_.isMountRainier(*device)) {
        mountRainierDrives_.insert(index);
      }
      // Entered only after the test has returned: if the test throws, the drive is cleared below
      // and the next poll tries again.
      cdDrives_.insert(index);
      return;
    }
  } catch (...) {
    // A drive whose questions fail counts as one without a CD.
  }
  // Forgetting the drive here makes the next CD seen in it count as new and be tested.
  cdDrives_.erase(index);
  mountRainierDrives_.erase(index);
}

}  // namespace NewSDK
