/*
 * Wraps the disc engine's C function table in a Qt object: engine codes become a stored last error
 * plus a bool or value result, engine records become Qt types, and engine callbacks become queued
 * signals. Activation claims a process-wide slot, binds and initializes the engine, registers the
 * callbacks and lists the drives; RequireActive throws while that has not happened. Settings live
 * in the object and are pushed when a project is created, or when a setting changes while one
 * exists. Long operations go through StartJob, whose running flag is cleared by the engine's
 * job-done callback, so that deactivation can abort a job and wait for its end. Directory listing
 * and file import work on the session opened by SetDiskSession, which also remembers the drive it
 * came from.
 */
#include "framework/sdk/yarrowkin_sdk.h"

#include <QMetaObject>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine_binding.h"

namespace framework::sdk {
namespace {

// The one active component of the process: the engine is one object per process.
std::atomic<const TYarrowkinSDK*> activeComponent{nullptr};

// Negative selectors address the engine's current burn or read device, so a call follows the
// device set last instead of a slot number.
constexpr int kSelectorBurnDevice = -1;
constexpr int kSelectorReadDevice = -2;
constexpr int kErrorDeviceUnits = 100;
constexpr int kTextUnits = 1024;
// The engine's cache size field is 32-bit and counts whole 2048-byte sectors.
constexpr int64_t kMaxCacheSize = (std::numeric_limits<int32_t>::max() / 2048) * 2048;

// The pointer belongs to the QString and is valid only while that string lives unchanged. Records
// filled through it must therefore not outlive the strings they were built from.
const vx_char* W(const QString& text) { return reinterpret_cast<const vx_char*>(text.utf16()); }

// Copies text into a fixed field, cut to leave room for the terminator.
template <size_t N>
void CopyText(vx_char (&field)[N], const QString& text) {
  // One unit is held back for the terminator: with N = 9, a text of 12 units is cut to 8, and a
  // text of 5 is copied whole.
  const size_t units = std::min(static_cast<size_t>(text.size()), N - 1);
  std::memcpy(field, text.utf16(), units * sizeof(vx_char));
  // The whole rest of the field is zeroed, not one unit alone, because the records often arrive
  // filled by the engine and a shorter text would otherwise leave the tail of the old one behind
  // it.
  std::fill(field + units, field + N, vx_char{0});
}

// A fixed field that may fill its whole width without a terminator.
template <size_t N>
QString FieldText(const vx_char (&field)[N]) {
  // The width is tested before the unit is read, so a full field of 5 units ends with units = 5
  // and field[5] is not touched.
  size_t units = 0;
  while (units < N && field[units] != 0) ++units;
  return QString::fromUtf16(field, static_cast<qsizetype>(units));
}

// The read error correction as the copy and image records carry it; the counts are bytes.
TReadErrorCorrectionData ReadErrorRecord(const TReadErrorCorrectionParams& p) {
  // Clamping comes before the narrowing cast: 300 becomes 255 and -1 becomes 0, while a bare cast
  // would turn 300 into 44.
  const auto byte = [](int count) { return static_cast<uint8_t>(std::clamp(count, 0, 255)); };
  TReadErrorCorrectionData record{};
  record.ErrorCorrection = p.ErrorCorrection ? 1 : 0;
  record.BlankBadSectors = p.BlankBadSectors ? 1 : 0;
  record.HardwareRetryCount = byte(p.HardwareRetryCount);
  record.SoftwareRetryCount = byte(p.SoftwareRetryCount);
  return record;
}

// Makes an owned copy of the engine's text, and a null string from a null pointer. The callbacks
// need the copy because their signals are delivered after the engine's call has returned.
QString EngineText(const vx_char* text) { return text ? QString::fromUtf16(text) : QString(); }

// Converts to local time first, since the record carries no zone. Fractions of a second are
// dropped.
TPackedDateTime Packed(const QDateTime& moment) {
  TPackedDateTime packed{};
  const QDateTime local = moment.toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  // The year is one byte counted from 1900: 2024 is stored as 124. The byte covers 1900 to 2155;
  // 2156 would wrap to 0 and read back as 1900.
  packed.Year = static_cast<uint8_t>((date.year() - 1900) & 0xFF);
  packed.Month = static_cast<uint8_t>(date.month());
  packed.Day = static_cast<uint8_t>(date.day());
  packed.Hour = static_cast<uint8_t>(time.hour());
  packed.Minute = static_cast<uint8_t>(time.minute());
  packed.Second = static_cast<uint8_t>(time.second());
  return packed;
}

// The reverse of Packed: a year byte of 124 gives 2024, taken as local time.
QDateTime Unpacked(const TPackedDateTime& packed) {
  const QDate date(1900 + packed.Year, packed.Month, packed.Day);
  const QTime time(packed.Hour, packed.Minute, packed.Second);
  // A record that was never filled has month 0 and day 0, which is no date. It comes back as a
  // null QDateTime, so callers can tell a missing time from a real one.
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

// Turns an engine directory record into the component's own entry. Both the directory reader and
// the arrangement callback use it, so a change here also changes what a compare function sees.
TFileEntry EntryOf(const TFileEntryData& data) {
  TFileEntry entry;
  entry.FileName = FieldText(data.FileName);
  entry.FilePath = FieldText(data.FilePath);
  entry.FileOrigin = FieldText(data.FileOrigin);
  entry.Address = data.Address;
  entry.FileSize = data.FileSize;
  // The 64-bit size is also given as two halves: 5368709120 bytes (5 GiB) is High 1 and Low
  // 1073741824. The cast to unsigned before the shift keeps the sign bit from being copied into
  // the high half.
  entry.FileSizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(data.FileSize) >> 32);
  entry.FileSizeLow = static_cast<uint32_t>(data.FileSize);
  entry.DateTime = Unpacked(data.DateTime);
  entry.CreationTime = Unpacked(data.CreationTime);
  entry.AccessTime = Unpacked(data.AccessTime);
  entry.Attrib = AttributesOfMask(data.Attrib);
  entry.UserParam = data.UserParam;
  entry.Unreadable = data.Unreadable != 0;
  return entry;
}

// Each capability flag of a drive with the engine's id of it.
struct CapabilityFlag {
  // Pairs an engine id with a pointer to a bool member, so that one loop in RefreshDeviceInfo can
  // fill the capability flags without a branch for each.
  uint64_t id;
  bool TDeviceCapabilities::*flag;
};
// RefreshDeviceInfo walks these rows in order and stops at the first engine failure. A further
// capability needs a row here and a bool member, nothing else.
constexpr CapabilityFlag kCapabilityFlags[] = {
    {VX_CAP_READ_CD_R, &TDeviceCapabilities::ReadCDR},
    {VX_CAP_READ_CD_RW, &TDeviceCapabilities::ReadCDRW},
    {VX_CAP_READ_DVD, &TDeviceCapabilities::ReadDVD},
    {VX_CAP_READ_DVD_R, &TDeviceCapabilities::ReadDVDR},
    {VX_CAP_READ_DVD_RW, &TDeviceCapabilities::ReadDVDRW},
    {VX_CAP_READ_DVD_RAM, &TDeviceCapabilities::ReadDVDRAM},
    {VX_CAP_READ_DVD_PLUS_R, &TDeviceCapabilities::ReadDVDRPlus},
    {VX_CAP_READ_DVD_PLUS_RW, &TDeviceCapabilities::ReadDVDRWPlus},
    {VX_CAP_READ_DVD_DL, &TDeviceCapabilities::ReadDVDDL},
    {VX_CAP_READ_DVD_MRDL, &TDeviceCapabilities::ReadDVDMRDL},
    {VX_CAP_READ_BD_R, &TDeviceCapabilities::ReadBlurayR},
    {VX_CAP_READ_BD_RE, &TDeviceCapabilities::ReadBlurayRE},
    {VX_CAP_READ_BD_ROM, &TDeviceCapabilities::ReadBlurayROM},
    {VX_CAP_READ_BD_R_XL, &TDeviceCapabilities::ReadBlurayRXL},
    {VX_CAP_READ_BD_RE_XL, &TDeviceCapabilities::ReadBlurayREXL},
    {VX_CAP_READ_DVD_PLUS_R_DL, &TDeviceCapabilities::ReadDVDRDLPlus},
    {VX_CAP_READ_DVD_PLUS_RW_DL, &TDeviceCapabilities::ReadDVDRWDLPlus},
    {VX_CAP_WRITE_CD_R, &TDeviceCapabilities::WriteCDR},
    {VX_CAP_WRITE_CD_RW, &TDeviceCapabilities::WriteCDRW},
    {VX_CAP_WRITE_DVD_R, &TDeviceCapabilities::WriteDVDR},
    {VX_CAP_WRITE_DVD_RW, &TDeviceCapabilities::WriteDVDRW},
    {VX_CAP_WRITE_DVD_RAM, &TDeviceCapabilities::WriteDVDRAM},
    {VX_CAP_WRITE_DVD_PLUS_R, &TDeviceCapabilities::WriteDVDRPlus},
    {VX_CAP_WRITE_DVD_PLUS_RW, &TDeviceCapabilities::WriteDVDRWPlus},
    {VX_CAP_WRITE_DVD_DL, &TDeviceCapabilities::WriteDVDDL},
    {VX_CAP_WRITE_DVD_MRDL, &TDeviceCapabilities::WriteDVDMRDL},
    {VX_CAP_WRITE_BD_R, &TDeviceCapabilities::WriteBlurayR},
    {VX_CAP_WRITE_BD_RE, &TDeviceCapabilities::WriteBlurayRE},
    {VX_CAP_WRITE_BD_R_XL, &TDeviceCapabilities::WriteBlurayRXL},
    {VX_CAP_WRITE_BD_RE_XL, &TDeviceCapabilities::WriteBlurayREXL},
    {VX_CAP_WRITE_DVD_PLUS_R_DL, &TDeviceCapabilities::WriteDVDRDLPlus},
    {VX_CAP_WRITE_DVD_PLUS_RW_DL, &TDeviceCapabilities::WriteDVDRWDLPlus},
    {VX_CAP_WRITE_TEST, &TDeviceCapabilities::WriteTest},
    {VX_CAP_UNDERRUN_PROTECTION, &TDeviceCapabilities::UnderrunProtection},
};

// The identity strings of GetDeviceInformation: fixed widths, blanks kept.
template <size_t N>
QString Trimmed(const vx_char (&field)[N]) {
  // FieldText handles a field without a terminator, then the padding goes: "DVD-RW  " becomes
  // "DVD-RW".
  return FieldText(field).trimmed();
}

// Indexed by the numeric value of the UDF version setting in PushUDFOptions, so the order must
// follow that enum: value 2 picks VX_UDF_200.
constexpr int32_t kUdfVersions[] = {VX_UDF_102, VX_UDF_150, VX_UDF_200,
                                    VX_UDF_201, VX_UDF_250, VX_UDF_260};

}  // namespace

// Priorities compare as signed 32-bit numbers, so 0xFFFFFFFF counts as -1 and comes after 0. Two
// equal priorities answer false in both directions, as a sort predicate must.
bool HigherPriorityFirst(const TFileEntry& first, const TFileEntry& second) {
  return static_cast<int32_t>(first.UserParam) > static_cast<int32_t>(second.UserParam);
}

// The engine's attribute bits: bits 0-2 read-only, hidden, system; 4-6 folder, archive and
// the advanced hidden bit. ftAll stands for all of them.
int32_t AttributeMask(TFileAttributes attributes) {
  // 127 sets bits 0 to 6, including bit 3, which the two loops below leave out. Asking for ftAll
  // is therefore not the same as naming the six attributes one by one, which gives 119.
  constexpr int32_t kAll = 127;
  if (attributes.Contains(TFileAttribute::ftAll)) return kAll;
  int32_t mask = 0;
  for (int i = 0; i < 3; ++i) {
    if (attributes.Contains(static_cast<TFileAttribute>(i))) mask |= 1 << i;
  }
  // Values 3 to 5 move up one place to step over bit 3: value 4 becomes bit 5, that is 32.
  for (int i = 3; i < 6; ++i) {
    if (attributes.Contains(static_cast<TFileAttribute>(i))) mask |= 1 << (i + 1);
  }
  return mask;
}

// The reverse of AttributeMask for the six single attributes: a mask of 33 has bits 0 and 5 and
// gives the values 0 and 4. Bit 3 is ignored, and a mask of 127 yields the six members rather than
// ftAll.
TFileAttributes AttributesOfMask(int32_t mask) {
  TFileAttributes attributes;
  for (int i = 0; i < 3; ++i) {
    if (mask & (1 << i)) attributes.Include(static_cast<TFileAttribute>(i));
  }
  for (int i = 3; i < 6; ++i) {
    if (mask & (1 << (i + 1))) attributes.Include(static_cast<TFileAttribute>(i));
  }
  return attributes;
}

// Construction binds nothing; the engine is loaded by SetActive(true), so the library name,
// temporary path and other settings can be given first.
TYarrowkinSDK::TYarrowkinSDK(QObject* parent) : QObject(parent) {}

TYarrowkinSDK::~TYarrowkinSDK() {
  // The engine holds this object as the context of its callbacks, so it must be shut down before
  // the object goes. With a job running, destruction blocks until that job has ended.
  if (Active()) SetActive(false);
}

// Callers use engine_ right after this without a null check of their own, so it has to come before
// the first engine call. The code is stored before the throw, so LastErrorText can still explain
// the failure to whoever catches it.
void TYarrowkinSDK::RequireActive() const {
  if (!Active()) {
    lastError_ = kSdkNotInitialized;
    throw EYarrowkinSDK("internal module must be active for this function");
  }
}

// Records the outcome of an engine call and answers whether it succeeded, which lets callers write
// it straight into a condition.
bool TYarrowkinSDK::Store(int code) {
  lastError_ = code;
  // Cleared on success as well as failure, so a device name never outlives the error it belongs
  // to. If the lookup below fails, the name stays empty and the original code is kept.
  lastErrorDevice_.clear();
  if (code != VX_OK && engine_) {
    vx_char name[kErrorDeviceUnits] = {};
    if (engine_->call.GetErrorDeviceName(name, kErrorDeviceUnits) == VX_OK) {
      lastErrorDevice_ = FieldText(name);
    }
  }
  return code == VX_OK;
}

QString TYarrowkinSDK::LastErrorText() const {
  // These three codes come from the component, not the engine, and two of them arise when no
  // engine could be bound. They are answered here before engine_ is needed.
  switch (lastError_) {
    case kSdkNotInitialized:
      return QStringLiteral("SDK DLL is not initialized");
    case kSdkLibraryNotFound:
      return QStringLiteral("SDK DLL file not found");
    case kSdkFunctionsMissing:
      return QStringLiteral("Structure error in SDK DLL: functions not found");
    default:
      break;
  }
  if (!engine_) return {};
  vx_char text[kTextUnits] = {};
  // Passed in as the room in the buffer, in units.
  int32_t length = kTextUnits;
  if (engine_->call.GetText(lastError_, text, &length) != VX_OK) return {};
  return FieldText(text);
}

// Does nothing when the state already matches. A second component raises an exception, but a
// failed load or initialization does not: the object stays inactive and the last error holds the
// reason.
void TYarrowkinSDK::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    // The lock is held from the test of the flag until the wait gives it up, so a job that ends in
    // between cannot have its notification missed.
    std::unique_lock lock(jobMutex_);
    if (jobRunning_) {
      engine_->call.Abort();
      // Waiting releases the mutex, which the job-done callback needs in order to clear the flag.
      // Shutting the engine down without this wait would pull it away from under a running job.
      jobEnded_.wait(lock, [this] { return !jobRunning_; });
    }
    lock.unlock();
    if (audioPlaying_) engine_->call.AudioFileStop();
    audioPlaying_ = false;
    // The session handle belongs to the engine and has to be closed while the engine is still
    // initialized.
    if (listedSession_ != 0) engine_->call.CloseDiskSession(listedSession_);
    listedSession_ = 0;
    listedDevice_.clear();
    readsImage_ = false;
    directoryContents_.clear();
    // The callbacks carry this object as their context, so they are withdrawn before the engine is
    // shut down and the object can go away.
    engine_->call.ResetCallbacks();
    engine_->call.DeInitialize();
    engine_.reset();
    // Released after the engine is shut down and unbound, so another component cannot start
    // initializing it while this one is still using it.
    activeComponent = nullptr;
    devices_.clear();
    readDevice_ = 0;
    // SetProjectType ignores a type equal to the current one. Without this reset, choosing the
    // same type after a new activation would create no project.
    projectType_ = TProjectType::ptNone;
    return;
  }
  const TYarrowkinSDK* none = nullptr;
  // Succeeds only if the slot is empty, and claims it in the same atomic step, so two threads
  // activating two components cannot both get through. The throw happens before any member has
  // changed.
  if (!activeComponent.compare_exchange_strong(none, this)) {
    throw EYarrowkinSDK("Only one instance of internal module can be active at a time");
  }
  BindFailure failure = BindFailure::None;
  engine_ = BindEngine(dllName_.toStdString(), failure);
  if (!engine_) {
    // Each failed activation has to give the slot back, otherwise no component of the process
    // could be activated again.
    activeComponent = nullptr;
    // A library that could not be loaded is told apart from one that was loaded but did not bind.
    lastError_ = failure == BindFailure::NotLoaded ? kSdkLibraryNotFound : kSdkFunctionsMissing;
    return;
  }
  const int initialized = engine_->call.Initialize(static_cast<int32_t>(aspiType_), imageDevice_);
  if (initialized != VX_OK) {
    // The engine is unbound here, so the code is written directly instead of through Store,
    // leaving the object inactive with the engine's own reason.
    engine_.reset();
    activeComponent = nullptr;
    lastError_ = initialized;
    return;
  }
  // A path given before activation was only remembered by SetTempPath; this is where it reaches
  // the engine. An empty one is skipped and the engine keeps its own choice.
  if (!tempPath_.isEmpty()) engine_->call.SetTmpPath(W(tempPath_));
  engine_->call.EnableImageDevice(imageDevice_);
  RegisterCallbacks();
  ReadDeviceList(false);
  // Reading the device list is not a condition of activation: whatever code it left is replaced,
  // and a list that could not be read shows as empty.
  Store(VX_OK);
}

// The lambdas capture nothing so that they convert to plain C function pointers; the object
// travels as the self argument. Apart from the comparison at the end, they copy what they were
// given and post the signal to the object's own thread, so slots do not run inside the engine's
// call. Qt drops posted calls whose receiver has been destroyed. It may be called again while
// active to replace the registrations.
void TYarrowkinSDK::RegisterCallbacks() {
  auto& call = engine_->call;
  call.SetProcessEventCallback(
      [](float percent, float buffer, float cache, double written, double size, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnProcess(percent, buffer, cache, written, size); },
            Qt::QueuedConnection);
      },
      this);
  call.SetFinalizeEventCallback(
      [](void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnFinalize(); }, Qt::QueuedConnection);
      },
      this);
  call.SetBurnDoneEventCallback(
      [](const vx_char* error, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        // Copied now, because the posted lambda runs after this callback has returned and the
        // pointer may no longer be good then.
        const QString text = EngineText(error);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnBurnDone(text); }, Qt::QueuedConnection);
      },
      this);
  call.SetEraseDoneEventCallback(
      [](const vx_char* error, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        const QString text = EngineText(error);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnEraseDone(text); }, Qt::QueuedConnection);
      },
      this);
  call.SetJobDoneEventCallback(
      [](void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        {
          // The flag is cleared here and not in the posted lambda: SetActive(false) may be
          // blocking the very thread that would deliver it, and would then wait forever.
          std::lock_guard lock(sdk->jobMutex_);
          sdk->jobRunning_ = false;
        }
        // Notified after the mutex is released, so the woken thread can take it at once.
        sdk->jobEnded_.notify_all();
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnJobDone(); }, Qt::QueuedConnection);
      },
      this);
  call.SetInfoTextEventCallback(
      [](const vx_char* text, int32_t level, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        const QString line = EngineText(text);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnInfoText(line, level); }, Qt::QueuedConnection);
      },
      0, this);
  call.SetBurnFileEventCallback(
      [](const vx_char* file, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        const QString name = EngineText(file);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnBurnFile(name); }, Qt::QueuedConnection);
      },
      this);
  call.SetStartVerifyEventCallback(
      [](void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnStartVerify(); }, Qt::QueuedConnection);
      },
      this);
  call.SetVerifyFileEventCallback(
      [](const vx_char* file, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        const QString name = EngineText(file);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnVerifyFile(name); }, Qt::QueuedConnection);
      },
      this);
  call.SetVerifyErrorEventCallback(
      [](const vx_char* file, const vx_char* error, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        const QString name = EngineText(file), text = EngineText(error);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnVerifyError(name, text); }, Qt::QueuedConnection);
      },
      this);
  call.SetVerifyDoneEventCallback(
      [](int32_t errors, void* self) {
        auto* sdk = static_cast<TYarrowkinSDK*>(self);
        QMetaObject::invokeMethod(
            sdk, [=] { emit sdk->OnVerifyDone(errors); }, Qt::QueuedConnection);
      },
      this);
  // Unlike the events, this one needs an answer before it returns, so it cannot be queued:
  // compare_ runs directly on the thread from which the engine calls.
  const VxCompareFilesForArrangementEventCallback compare =
      [](const TFileEntryData* first, const TFileEntryData* second, void* self) -> uint8_t {
    auto* sdk = static_cast<TYarrowkinSDK*>(self);
    return sdk->compare_(EntryOf(*first), EntryOf(*second)) ? 1 : 0;
  };
  // With no compare function set, null is registered, so the lambda is never reached with an empty
  // compare_.
  call.SetCompareFilesForArrangementEventCallback(compare_ ? compare : nullptr, this);
}

// Whether the engine gets a function or null is decided at registration, so a change while active
// has to register again. Before activation the function is merely kept until SetActive does it.
void TYarrowkinSDK::SetOnCompareFilesForArrangement(CompareFiles compare) {
  compare_ = std::move(compare);
  if (Active()) RegisterCallbacks();
}

// The path is remembered even while inactive and sent at the next activation.
void TYarrowkinSDK::SetTempPath(const QString& path) {
  tempPath_ = path;
  if (Active()) Store(engine_->call.SetTmpPath(W(path)));
}

// The list is emptied first, so a failed read leaves no devices rather than stale ones. Its
// outcome stays in lastError_, which GetDevices reads afterwards.
void TYarrowkinSDK::ReadDeviceList(bool rescan) {
  devices_.clear();
  if (rescan) engine_->call.RescanDevices();
  TDeviceList list{};
  int32_t count = 0;
  if (!Store(engine_->call.GetDevices(&list, &count, burningDevicesOnly_))) return;
  // The count comes from the engine, while the record has kMaxDevices name slots; the smaller of
  // the two bounds the loop.
  for (int32_t i = 0; i < std::min<int32_t>(count, kMaxDevices); ++i) {
    devices_.append(FieldText(list.Names[i]));
  }
}

// Asks the engine to look for drives again, unlike the reading done at activation, which takes the
// list as it stands.
bool TYarrowkinSDK::GetDevices() {
  RequireActive();
  ReadDeviceList(true);
  return lastError_ == VX_OK;
}

// Slots are counted from 1: entry 1 is devices_[0], and 0 is out of bounds.
QString TYarrowkinSDK::GetDevicesEntry(int index) const {
  if (index < 1 || index > DeviceCount()) throw EYarrowkinSDK("Devices index out of bounds");
  return devices_[index - 1];
}

// The name in a device slot; a slot past the list is empty, which the engine refuses.
QString TYarrowkinSDK::DeviceSlot(int index, const char* what) const {
  if (index < 1 || index > kMaxDevices) {
    throw EYarrowkinSDK(std::string(what) + " index out of bounds");
  }
  return index <= DeviceCount() ? devices_[index - 1] : QString();
}

// The slot is checked before the active state, so a bad index is reported as such even on an
// inactive component.
void TYarrowkinSDK::SetBurnDevice(int index) {
  const QString name = DeviceSlot(index, "BurnDevice");
  lastError_ = VX_OK;
  RequireActive();
  Store(engine_->call.SetBurnDevice(W(name)));
}

// Translates the engine's device name back to a slot of the list. The answer 0 means either that
// the call failed or that the device is not listed; the last error tells them apart.
int TYarrowkinSDK::BurnDevice() {
  RequireActive();
  vx_char name[VX_DEVICE_NAME_UNITS] = {};
  int32_t length = VX_DEVICE_NAME_UNITS;
  if (!Store(engine_->call.GetBurnDevice(name, &length))) return 0;
  // Only the first two units are compared, so a name that starts with "E:" matches the first
  // listed device starting with "E:", even if the rest of the text differs.
  const QString letter = FieldText(name).left(2);
  for (int i = 0; i < DeviceCount(); ++i) {
    if (devices_[i].startsWith(letter)) return i + 1;
  }
  return 0;
}

void TYarrowkinSDK::SetReadDevice(int index) {
  const QString name = DeviceSlot(index, "ReadDevice");
  RequireActive();
  // Choosing the current slot again makes no engine call and leaves the last error as it was.
  if (index == readDevice_) return;
  // The slot is remembered only once the engine has accepted it, so RestoreReadDevice does not
  // return to a device that was refused.
  if (Store(engine_->call.SetReadDevice(W(name)))) {
    readDevice_ = index;
    readsImage_ = false;
  }
}

bool TYarrowkinSDK::SetReadImage(const QString& imagePath) {
  RequireActive();
  // The image path goes in before the image reader is selected. If either step fails, readDevice_
  // and readsImage_ keep their former values.
  if (!Store(engine_->call.SetImageFilePath(W(imagePath)))) return false;
  if (!Store(engine_->call.SetReadDevice(kImageReaderName))) return false;
  // Slots begin at 1, so 0 matches none of them and a later SetReadDevice is not skipped as
  // unchanged, even for the drive used before the image.
  readDevice_ = 0;
  readsImage_ = true;
  return true;
}

// The engine's read device back to the component's own after another drive was read through.
void TYarrowkinSDK::RestoreReadDevice() {
  // The codes of these calls are deliberately not stored, which keeps the error of the operation
  // that borrowed the device. With neither an image nor a slot chosen there is nothing to go back
  // to, and the engine's device stays as it is.
  if (readsImage_) {
    engine_->call.SetReadDevice(kImageReaderName);
  } else if (readDevice_ > 0) {
    engine_->call.SetReadDevice(W(devices_.value(readDevice_ - 1)));
  }
}

// The engine's selector of the read device, never a slot of the component's list: a slot
// number would address a burn device of the engine's own list.
void TYarrowkinSDK::SetReadSpeed(int speed) {
  RequireActive();
  Store(engine_->call.SetReadSpeed(kSelectorReadDevice, speed));
}

// A result of -1 means failure, with the reason in the last error.
int TYarrowkinSDK::ReadSpeed() {
  RequireActive();
  int32_t speed = -1;
  if (!Store(engine_->call.GetReadSpeed(kSelectorReadDevice, &speed))) return -1;
  // The engine answers 0 while the maximum is asked for.
  return speed == 0 ? MaxReadSpeed() : speed;
}

int TYarrowkinSDK::MaxReadSpeed() {
  RequireActive();
  int32_t speed = -1;
  return Store(engine_->call.GetMaxReadSpeed(kSelectorReadDevice, &speed)) ? speed : -1;
}

// Lends the engine's read device to one call: selects the drive in the slot, runs the call, then
// puts the component's own device back. If the drive cannot be selected, the call does not run.
bool TYarrowkinSDK::WithReadDevice(int index, const std::function<int()>& call) {
  const QString name = DeviceSlot(index, "Devices");
  RequireActive();
  if (!Store(engine_->call.SetReadDevice(W(name)))) return false;
  // Held back until the device is restored, so the code that ends up in lastError_ is that of the
  // action itself.
  const int result = call();
  RestoreReadDevice();
  return Store(result);
}

// The drive of the given slot is the read device while the lambda runs, which is why the read
// selector addresses it. CloseDevice and UnlockDevice work the same way.
bool TYarrowkinSDK::EjectDevice(int index) {
  return WithReadDevice(index, [&] { return engine_->call.EjectDevice(kSelectorReadDevice); });
}

bool TYarrowkinSDK::CloseDevice(int index) {
  return WithReadDevice(index, [&] { return engine_->call.CloseDevice(kSelectorReadDevice); });
}

bool TYarrowkinSDK::UnlockDevice(int index) {
  // The second argument is the wanted lock state: 0 releases the medium.
  return WithReadDevice(index, [&] { return engine_->call.LockMedium(kSelectorReadDevice, 0); });
}

// Fills mediumInformation_ from the engine's record. When the engine fails, the function returns
// before touching it, so the values of the previous successful read remain.
bool TYarrowkinSDK::GetMediumInformation(int selector) {
  RequireActive();
  TMediumInfoData data{};
  if (!Store(engine_->call.GetMediumInformation(selector, &data))) return false;
  TMediumInfo& info = mediumInformation_;
  info.MediumType = FieldText(data.MediumType);
  // Packed fields are copied before they are compared: a reference to one may be misaligned.
  const uint32_t status = data.MediumStatus, sessionStatus = data.LastSessionStatus;
  const uint16_t typeCode = data.MediumTypeCode;
  const int16_t extended = data.ExtendedMediumType;
  // Values from the engine are limited before they become enum members: a status of 7 ends as 3,
  // so a switch over the enum meets no unknown value.
  info.MediumStatus = static_cast<TMediumStatus>(std::min<uint32_t>(status, 3));
  info.MediumSize = data.MediumSize;
  info.MediumUsedSize = data.MediumUsedSize;
  info.MediumFreeSize = data.MediumFreeSize;
  info.FirstSession = data.FirstSession;
  info.LastSession = data.LastSession;
  info.FirstTrack = data.FirstTrack;
  info.LastTrack = data.LastTrack;
  info.LastSessionStatus = static_cast<TSessionStatus>(std::min<uint32_t>(sessionStatus, 3));
  // A type code past the last known one becomes mtcUnknown instead of being pulled down to a
  // neighbouring real type.
  info.MediumTypeCode = typeCode <= VX_MEDIUM_HD_DVD_RW_DL ? static_cast<TMediumTypeCode>(typeCode)
                                                           : TMediumTypeCode::mtcUnknown;
  // Limited at both ends, since the field is signed: -1 gives 0 and 12 gives 8.
  info.ExtendedMediumType = static_cast<TExtendedMediumType>(std::clamp<int16_t>(extended, 0, 8));
  info.UPCEANCode = FieldText(data.UPCEANCode);
  return true;
}

// Replaces the engine's project with an empty one of the new type and pushes the kept settings to
// it. Setting the type it already has does nothing, so it cannot be used to empty a project;
// ClearAll does that.
void TYarrowkinSDK::SetProjectType(TProjectType type) {
  if (type == projectType_) return;
  projectType_ = type;
  // The raw tracks describe the former project, and AddRawTrack would otherwise send them along
  // with the first track of the new one.
  rawTracks_.clear();
  lastError_ = VX_OK;
  if (!Active()) return;
  if (type == TProjectType::ptNone) {
    Store(engine_->call.DeleteProject());
    return;
  }
  if (!Store(engine_->call.CreateProject(static_cast<int32_t>(type), sessionToContinue_))) {
    const int failed = lastError_;
    engine_->call.DeleteProject();
    // Back to no type, so that the same type can be tried again; left as it was, the comparison at
    // the top would make the second attempt do nothing.
    projectType_ = TProjectType::ptNone;
    lastError_ = failed;
    return;
  }
  PushAllOptions();
}

void TYarrowkinSDK::PushAllOptions() {
  // The four pushes share one signature and report through lastError_. Stopping at the first
  // failure keeps its code from being overwritten by a later success.
  for (auto push : {&TYarrowkinSDK::PushOptions, &TYarrowkinSDK::PushISOInfo,
                    &TYarrowkinSDK::PushBootInfo, &TYarrowkinSDK::PushUDFOptions}) {
    (this->*push)();
    if (lastError_ != VX_OK) return;
  }
}

// A project kind without a record answers VX_NOT_FOR_BURNER for it: nothing to push, and no
// failure of the push.
bool TYarrowkinSDK::Applies(int code) {
  if (code == VX_NOT_FOR_BURNER) {
    // The code is replaced with success so that PushAllOptions goes on to the next record, while
    // the false result tells the caller to skip its own Set call.
    Store(VX_OK);
    return false;
  }
  return Store(code);
}

// The engine's current record is read first and then changed, so fields that are not assigned here
// go back with the values the engine had. The ISO, boot and UDF pushes follow the same pattern.
void TYarrowkinSDK::PushOptions() {
  PravikProjectOptions record{};
  if (!Applies(engine_->call.GetOptions(&record))) return;
  const TBurningOptions& o = options_;
  CopyText(record.VolumeLabel, o.VolumeLabel);
  // The default method means no wish of the caller: the method in the engine's record stays.
  if (o.WriteMethod != TWriteMethod::wmDefault) {
    record.WriteMethod = static_cast<int32_t>(o.WriteMethod);
  }
  const auto on = [&](TBurningOptionSwitch s) -> uint8_t { return o.Switches.Contains(s); };
  using S = TBurningOptionSwitch;
  record.JolietFileSystem = on(S::osJolietFileSystem);
  record.Bootable = on(S::osBootable);
  record.Finalize = on(S::osFinalize);
  record.TestBurn = on(S::osTestBurn);
  record.PerformOPC = on(S::osPerformOPC);
  record.VerifyAfterBurn = on(S::osVerifyAfterBurn);
  record.UnderrunProtection = on(S::osUnderrunProtection);
  record.EjectAfterBurn = on(S::osEjectAfterBurn);
  record.AutoErase = on(S::osAutoErase);
  record.RockRidgeFileSystem = on(S::osRockRidgeFileSystem);
  record.PadDataTracks = on(S::osPadDataTracks);
  CopyText(record.BootImage, o.BootImage);
  // Zero or less keeps the engine's cache size. Larger requests are capped at 1048575 sectors of
  // 2048 bytes, so 4 GiB is sent as 2147481600, which still fits the 32-bit field.
  if (o.CacheSize > 0) {
    record.CacheSize = static_cast<int32_t>(std::min(o.CacheSize, kMaxCacheSize));
  }
  record.NCopies = o.Copies;
  Store(engine_->call.SetOptions(&record));
}

void TYarrowkinSDK::PushISOInfo() {
  TISOInfoExData record{};
  if (!Applies(engine_->call.GetISOInfoEx(&record))) return;
  const TISOInfo& i = isoInfo_;
  // The enum counts from 0 and the engine's levels from 1, so the first member is sent as level 1.
  record.Level = static_cast<int32_t>(i.Level) + 1;
  record.AddSuffix = i.AddSuffix;
  record.AllowManyDirectories = i.AllowManyDirectories;
  record.AllowLowercaseNames = i.AllowLowercaseNames;
  record.AllowLongISO9660Names = i.AllowLongISO9660Names;
  CopyText(record.AbstractFileIdentifier, i.AbstractFileIdentifier);
  CopyText(record.ApplicationIdentifier, i.ApplicationIdentifier);
  CopyText(record.BiblioIdentifier, i.BiblioIdentifier);
  CopyText(record.CopyrightFileIdentifier, i.CopyrightFileIdentifier);
  CopyText(record.DataPreparerIdentifier, i.DataPreparerIdentifier);
  CopyText(record.PublisherIdentifier, i.PublisherIdentifier);
  CopyText(record.SetIdentifier, i.SetIdentifier);
  CopyText(record.SystemIdentifier, i.SystemIdentifier);
  Store(engine_->call.SetISOInfoEx(&record));
}

void TYarrowkinSDK::PushBootInfo() {
  TBootInfoExData record{};
  if (!Applies(engine_->call.GetBootInfoEx(&record))) return;
  const TBootInfo& b = bootInfo_;
  record.BootIndicator = b.BootIndicator ? 1 : 0;
  CopyText(record.DeveloperID, b.DeveloperID);
  // A negative segment is sent as 0, and below, a sector count under 1 is sent as 1.
  record.LoadSegment = std::max(b.LoadSegment, 0);
  record.PlatformID = static_cast<int32_t>(b.PlatformID);
  record.SectorCount = std::max(b.SectorCount, 1);
  record.Emulation = static_cast<int32_t>(b.Emulation);
  Store(engine_->call.SetBootInfoEx(&record));
}

void TYarrowkinSDK::PushUDFOptions() {
  TUDFOptionsData record{};
  if (!Applies(engine_->call.GetUDFOptions(&record))) return;
  // The version is used as an index without a check, so its value must lie between 0 and 5.
  record.Version = kUdfVersions[static_cast<int>(udfOptions_.Version)];
  record.PartitionType = static_cast<int32_t>(udfOptions_.PartitionType);
  record.IsAvchdDisc = udfOptions_.IsAvchdDisc;
  Store(engine_->call.SetUDFOptions(&record));
}

// The values are kept in any case. Without a project they wait for SetProjectType, which pushes
// them once it has created one; the three setters below behave alike.
void TYarrowkinSDK::SetOptions(const TBurningOptions& options) {
  options_ = options;
  if (Active() && projectType_ != TProjectType::ptNone) PushOptions();
}

void TYarrowkinSDK::SetISOInfo(const TISOInfo& info) {
  isoInfo_ = info;
  if (Active() && projectType_ != TProjectType::ptNone) PushISOInfo();
}

void TYarrowkinSDK::SetBootInfo(const TBootInfo& info) {
  bootInfo_ = info;
  if (Active() && projectType_ != TProjectType::ptNone) PushBootInfo();
}

void TYarrowkinSDK::SetUDFOptions(const TUDFOptions& options) {
  udfOptions_ = options;
  if (Active() && projectType_ != TProjectType::ptNone) PushUDFOptions();
}

bool TYarrowkinSDK::ClearAll() {
  RequireActive();
  return Store(engine_->call.ClearAll());
}

bool TYarrowkinSDK::AddFile(const QString& sourceFilePath, const QString& destinationPath,
                            const QString& fileName, bool videoFile, TSavePath savePath) {
  RequireActive();
  TAddFileData data{};
  // The record holds pointers into the caller's strings, not copies; they outlive the engine call
  // because the strings are parameters of this function.
  data.SourceFilePath = W(sourceFilePath);
  data.DestinationPath = W(destinationPath);
  data.FileName = W(fileName);
  data.VideoFile = videoFile;
  data.SavePath = static_cast<int32_t>(savePath);
  return Store(engine_->call.AddFile(&data));
}

bool TYarrowkinSDK::IsValidVideoTSFolder(const QString& path) {
  RequireActive();
  // Just the answer 1 counts as valid. Other codes read as false and are not stored, so the last
  // error does not change.
  return engine_->call.IsValidVideoTsFolder(W(path)) == 1;
}

bool TYarrowkinSDK::AddDir(const QString& sourceDirPath, const QString& destinationPath,
                           const QString& fileSpecification, TFileAttributes attributes,
                           bool recursive, TSavePath savePath) {
  RequireActive();
  TAddDirData data{};
  data.SourceDirPath = W(sourceDirPath);
  data.DestinationPath = W(destinationPath);
  data.FileSpecification = W(fileSpecification);
  data.FileAttributes = AttributeMask(attributes);
  data.Recursive = recursive;
  data.SavePath = static_cast<int32_t>(savePath);
  return Store(engine_->call.AddDir(&data));
}

bool TYarrowkinSDK::CreateDir(const QString& dir, const QString& destinationPath) {
  RequireActive();
  const TPathPairData data{W(dir), W(destinationPath)};
  return Store(engine_->call.CreateDir(&data));
}

bool TYarrowkinSDK::SetFileAttr(const QString& filePath, TFileAttributes attributes) {
  RequireActive();
  return Store(engine_->call.SetFileAttr(W(filePath), AttributeMask(attributes)));
}

bool TYarrowkinSDK::SetFileUserParam(const QString& filePath, int64_t userParam) {
  RequireActive();
  return Store(engine_->call.SetFileUserParam(W(filePath), userParam));
}

bool TYarrowkinSDK::SetFileTimes(const QString& filePath, const QDateTime& creation,
                                 const QDateTime& modification, const QDateTime& access) {
  RequireActive();
  // Packed copies are made as named variables because the engine takes their addresses.
  const TPackedDateTime c = Packed(creation), m = Packed(modification), a = Packed(access);
  return Store(engine_->call.SetFileTimes(W(filePath), &c, &m, &a));
}

bool TYarrowkinSDK::SetImageFilePath(const QString& path) {
  RequireActive();
  return Store(engine_->call.SetImageFilePath(W(path)));
}

bool TYarrowkinSDK::SetRawDataFile(const QString& path) {
  RequireActive();
  // Only the path counts: a raw project takes the file as its data, whatever else is named.
  TAddFileData data{};
  data.SourceFilePath = W(path);
  return Store(engine_->call.AddFile(&data));
}

// The engine takes the raw structure as a whole, so the tracks are collected in rawTracks_ and the
// complete list is sent each time: the third call sends three records. The list begins anew when
// the project type changes.
bool TYarrowkinSDK::AddRawTrack(int number, int index, TRawwriteTrackFormat format,
                                TRawwriteDataTypeFlags dataTypeMask,
                                TRawwriteDataTypeFlags ignoreDataMask, int startAddress, int length,
                                int64_t offset) {
  RequireActive();
  rawTracks_.push_back(
      {number, index, format, dataTypeMask, ignoreDataMask, startAddress, length, offset});
  std::vector<TRawTrackToAdd> records;
  for (const TRawTrack& t : rawTracks_) {
    TRawTrackToAdd r{};
    r.Number = t.Number;
    r.Index = t.Index;
    r.Format = static_cast<int32_t>(t.Format);
    r.DataTypeMask = static_cast<int32_t>(t.DataTypeMask.Bits());
    r.IgnoreDataMask = static_cast<int32_t>(t.IgnoreDataMask.Bits());
    r.StartAddress = t.StartAddress;
    r.Length = t.Length;
    r.Offset = t.Offset;
    records.push_back(r);
  }
  return Store(engine_->call.SetRAWStructure(records.data(), static_cast<int32_t>(records.size())));
}

// Reads the track layout of an image into records. Both outputs are emptied first, so after a
// failure records is empty and reason holds the engine's explanation.
bool TYarrowkinSDK::GetImageRawLayout(const QString& imagePath, std::vector<TRawTrack>& records,
                                      QString& reason) {
  RequireActive();
  records.clear();
  reason.clear();
  // A CD holds at most 99 tracks, each with a pre-gap record besides its own.
  std::vector<TRawTrackToAdd> found(2 * 99);
  // Goes in as the room available, 198 records, and comes back as the number the engine filled.
  auto count = static_cast<int32_t>(found.size());
  vx_char why[512] = {};
  if (!Store(engine_->call.GetImageRawLayout(W(imagePath), found.data(), &count, why,
                                             static_cast<int32_t>(std::size(why))))) {
    reason = QString::fromUtf16(why);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const TRawTrackToAdd& r = found[static_cast<size_t>(i)];
    records.push_back({r.Number, r.Index, static_cast<TRawwriteTrackFormat>(r.Format),
                       TRawwriteDataTypeFlags::FromBits(static_cast<uint32_t>(r.DataTypeMask)),
                       TRawwriteDataTypeFlags::FromBits(static_cast<uint32_t>(r.IgnoreDataMask)),
                       r.StartAddress, r.Length, r.Offset});
  }
  return true;
}

bool TYarrowkinSDK::Prepare() {
  RequireActive();
  return Store(engine_->call.Prepare());
}

int TYarrowkinSDK::GetPossibleImageFormats(int index) {
  RequireActive();
  const QString name = DeviceSlot(index, "Devices");
  uint16_t formats = 0;
  // The device is named directly in this call, so the engine's read device needs no switching and
  // no restoring.
  if (!Store(engine_->call.DAGetPossibleImageFormats(W(name), &formats))) return 0;
  return formats;
}

// Fills the copy record from the arguments and the component's read error correction. The lambda
// may capture the record by reference because StartJob runs it before returning.
bool TYarrowkinSDK::CopyDisk(TWriteMethod writeMethod, TReadMode readMode, bool verifyAfterBurn,
                             bool ejectAfterBurn, int verifySectorBuffer, bool fullCapacity) {
  RequireActive();
  TDiscCopyData data{};
  data.WriteMethod = static_cast<uint8_t>(writeMethod);
  data.ReadMode = static_cast<uint8_t>(readMode);
  data.VerifyAfterBurn = verifyAfterBurn ? 1 : 0;
  data.ReadErrorCorrection = ReadErrorRecord(readErrorCorrection_);
  data.EjectAfterBurn = ejectAfterBurn ? 1 : 0;
  data.VerifySectorBuffer = verifySectorBuffer;
  data.FullCapacity = fullCapacity ? 1 : 0;
  return StartJob([&] { return engine_->call.CopyDisk(&data); });
}

// The job is counted as running before it starts: its JobDone may come before the start
// returns.
bool TYarrowkinSDK::StartJob(const std::function<int()>& start) {
  RequireActive();
  {
    std::lock_guard lock(jobMutex_);
    jobRunning_ = true;
  }
  // Called without the mutex held: the job-done callback takes the same mutex and may arrive
  // before the start returns.
  const int started = start();
  // A job that was refused will not report its end, so the flag is taken back here; otherwise
  // SetActive(false) would wait for something that never began.
  if (started != VX_OK) {
    std::lock_guard lock(jobMutex_);
    jobRunning_ = false;
  }
  return Store(started);
}

bool TYarrowkinSDK::Burn() {
  // StartJob checks the active state before it runs the lambda, so engine_ is not touched on an
  // inactive component.
  return StartJob([this] { return engine_->call.Burn(); });
}

bool TYarrowkinSDK::BurnISO(const QString& imagePath) {
  RequireActive();
  PravikProjectOptions options{};
  // The code is compared directly and not stored, because a missing project is an expected case
  // here and not an error of the burn.
  if (engine_->call.GetOptions(&options) != VX_OK) {
    // Without a project there is no record to take: every field then leaves the engine's own
    // choice unchanged (255 bytes, -1 numbers, "BS_NDEF" texts).
    std::memset(&options, 0xFF, sizeof options);
    // The texts have to follow the fill, which would overwrite them.
    CopyText(options.VolumeLabel, QStringLiteral("BS_NDEF"));
    CopyText(options.BootImage, QStringLiteral("BS_NDEF"));
  }
  return StartJob([&] { return engine_->call.BurnISO(W(imagePath), &options); });
}

// GrabAudioTrack and SaveTrackToFile pass these enums to the engine as plain numbers. Each
// assertion ties one member to its engine constant, so the build stops if that member moves.
static_assert(static_cast<int>(TBitrateType::btConstant) == VX_BITRATE_CONSTANT);
static_assert(static_cast<int>(TEncoderType::etFLAC) == VX_ENCODER_FLAC);
static_assert(static_cast<int>(TTagExtraction::teNetworkCDText) == VX_TAGS_NETWORK_CD_TEXT);
static_assert(static_cast<int>(TFileFormat::FFMPEG) == VX_FILE_MPEG);

bool TYarrowkinSDK::GrabAudioTrack(int trackNumber, int bitRate, int minBitRate, int maxBitRate,
                                   int quality, const QString& savePath, TBitrateType bitrateType,
                                   TEncoderType encoderType, TTagExtraction tagExtraction) {
  RequireActive();
  TGrabAudioTrackData data{};
  data.BitRate = bitRate;
  data.MinBitRate = minBitRate;
  data.MaxBitRate = maxBitRate;
  data.Quality = quality;
  data.BitrateType = static_cast<uint8_t>(bitrateType);
  data.EncoderType = static_cast<uint8_t>(encoderType);
  data.TagExtraction = static_cast<uint8_t>(tagExtraction);
  data.NetworkTagsHandle = -1;
  return StartJob([&] { return engine_->call.GrabAudioTrack(&data, trackNumber, W(savePath)); });
}

bool TYarrowkinSDK::SaveTrackToFile(int selector, int trackNumber, const QString& fileName,
                                    TFileFormat format) {
  RequireActive();
  return StartJob([&] {
    return engine_->call.SaveTrackToFile(selector, trackNumber, W(fileName),
                                         static_cast<int32_t>(format));
  });
}

bool TYarrowkinSDK::Erase(bool fast, bool ejectAfterErase) {
  return StartJob([&] { return engine_->call.Erase(fast ? 1 : 0, ejectAfterErase ? 1 : 0); });
}

// The record's text fields hold at most N - 1 units and a terminator.
template <size_t N>
bool FitsField(const vx_char (&)[N], const QString& text) {
  // A text of N - 1 units still fits, one of N units does not, because the terminator needs the
  // last place.
  return static_cast<size_t>(text.size()) < N;
}

bool TYarrowkinSDK::CreateImage(const QString& imageFile, const QString& secondFile,
                                int imageFormat, TImageTasks tasks, int sectorCount,
                                bool fullCapacity) {
  RequireActive();
  auto record = std::make_unique<TImageCreateData>();
  std::memset(record.get(), 0, sizeof *record);
  // Paths that are too long are refused instead of being left to CopyText, which would cut them
  // without notice and so name a different file.
  if (!FitsField(record->ImageFile, imageFile) || !FitsField(record->SecondPath, secondFile)) {
    return Store(VX_BAD_PARAMETER);
  }
  CopyText(record->ImageFile, imageFile);
  CopyText(record->SecondPath, secondFile);
  record->ImageFormat = static_cast<int16_t>(imageFormat);
  record->SectorsPerRead = sectorCount;
  record->FullCapacity = fullCapacity ? 1 : 0;
  record->ReadErrorCorrection = ReadErrorRecord(readErrorCorrection_);
  // The tasks combine as bits: creating and verifying together set both, and an empty set sends 0.
  int32_t mode = 0;
  if (tasks.Contains(TImageTask::itCreate)) mode |= VX_IMAGE_CREATE_COPY;
  if (tasks.Contains(TImageTask::itVerify)) mode |= VX_IMAGE_CREATE_VERIFY;
  return StartJob([&] { return engine_->call.CreateImage(record.get(), mode); });
}

int TYarrowkinSDK::GetPossibleImageFormats() {
  RequireActive();
  uint16_t formats = 0;
  if (!Store(engine_->call.GetPossibleImageFormats(&formats))) return 0;
  return formats;
}

// Reads one drive into its deviceInfo_ record, in steps. It returns the code instead of storing it
// and leaves that drive as the engine's read device, so the caller has to put the device back and
// store the result. If a later step fails, the fields filled before it already hold new values.
int TYarrowkinSDK::RefreshDeviceInfo(int index) {
  const QString name = DeviceSlot(index, "DeviceInfo");
  auto& call = engine_->call;
  if (const int set = call.SetReadDevice(W(name)); set != VX_OK) return set;
  TDeviceInfo& info = deviceInfo_[index - 1];
  // The standard inquiry widths of 8, 16 and 4 characters, each with one more unit for a
  // terminator.
  vx_char vendor[9] = {}, product[17] = {}, revision[5] = {};
  if (const int r = call.GetDeviceInformation(kSelectorReadDevice, vendor, product, revision)) {
    return r;
  }
  info.VendorID = Trimmed(vendor);
  info.ProductID = Trimmed(product);
  info.ProductRevision = Trimmed(revision);
  auto ex = std::make_unique<TDeviceInfoExData>();
  if (const int r = call.GetDeviceInformationEx(kSelectorReadDevice, ex.get())) return r;
  info.Name = FieldText(ex->Name);
  info.Revision = FieldText(ex->Revision);
  info.RegionCode = ex->RegionCode;
  info.RegionCodeChangesLeft = ex->RegionCodeChangesLeft;
  info.LoaderType = FieldText(ex->LoaderType);
  info.ConnectionInterface = FieldText(ex->ConnectionInterface);
  info.PhysicalInterface = FieldText(ex->PhysicalInterface);
  info.NumberOfVolumeLevels = ex->NumberOfVolumeLevels;
  info.BufferSize = ex->BufferSize;
  info.SerialNumber = FieldText(ex->SerialNumber);
  info.ReadRetryCount = ex->ReadRetryCount;
  int32_t handle = -1;
  if (const int r = call.GetDeviceCapabilitiesHandle(kSelectorReadDevice, &handle)) return r;
  int result = VX_OK;
  for (const auto& [id, flag] : kCapabilityFlags) {
    uint8_t present = 0;
    result = call.AnalyseDeviceCapability(handle, id, &present);
    // Leaves the loop and not the function, so that the capabilities handle is released below on
    // failure too.
    if (result != VX_OK) break;
    info.Capabilities.*flag = present != 0;
  }
  call.ReleaseDeviceCapabilities(handle);
  return result;
}

bool TYarrowkinSDK::GetDeviceInfo(int index) {
  RequireActive();
  if (index < 0 || index > kMaxDevices) throw EYarrowkinSDK("DeviceInfo index out of bounds");
  // Index 0 stands for the whole list: with three drives the loop runs from 1 to 3. With none it
  // does not run at all, and the result is success.
  const int first = index == 0 ? 1 : index;
  const int last = index == 0 ? DeviceCount() : index;
  int result = VX_OK;
  // Ends at the first drive that fails; drives after it keep the information they had.
  for (int i = first; i <= last && result == VX_OK; ++i) result = RefreshDeviceInfo(i);
  if (readDevice_ > 0) engine_->call.SetReadDevice(W(devices_.value(readDevice_ - 1)));
  return Store(result);
}

// Returns what the last GetDeviceInfo stored and asks the drive nothing. Slots up to kMaxDevices
// are accepted, so one that was never read gives a record no call has filled.
const TDeviceInfo& TYarrowkinSDK::DeviceInfo(int index) const {
  if (index < 1 || index > kMaxDevices) throw EYarrowkinSDK("DeviceInfo index out of bounds");
  return deviceInfo_[index - 1];
}

int TYarrowkinSDK::BurnSpeed() {
  RequireActive();
  int32_t speed = -1;
  if (!Store(engine_->call.GetBurnSpeed(kSelectorBurnDevice, &speed))) return -1;
  // The engine answers 0 while the maximum is asked for; the caller gets that speed itself.
  if (speed == 0 && !Store(engine_->call.GetMaxBurnSpeed(kSelectorBurnDevice, &speed))) return -1;
  return speed;
}

void TYarrowkinSDK::SetBurnSpeed(int speed) {
  RequireActive();
  Store(engine_->call.SetBurnSpeed(kSelectorBurnDevice, speed));
}

QString TYarrowkinSDK::SpeedToText(int speed) {
  RequireActive();
  float factor = 0;
  if (!Store(engine_->call.ConvertSpeedFromKBPerSec(speed, &factor))) return {};
  // Rounded to a whole factor: 7.98 is shown as 8x.
  return QString::number(std::lround(factor)) + QLatin1Char('x');
}

bool TYarrowkinSDK::GetSessionInformation(int selector, int session) {
  RequireActive();
  ::TSessionInfo data{};
  // Emptied before the engine is asked, so a failed call leaves no values from another session.
  // GetTrackInformation treats its record the same way.
  sessionInformation_ = {};
  if (!Store(engine_->call.GetSessionInformation(selector, session, &data))) return false;
  sessionInformation_.SessionSize = data.SessionSize;
  sessionInformation_.LastSession = data.LastSession != 0;
  sessionInformation_.StartLBA = data.StartLBA;
  sessionInformation_.FirstTrack = data.FirstTrack;
  sessionInformation_.LastTrack = data.LastTrack;
  return true;
}

bool TYarrowkinSDK::GetTrackInformation(int selector, int track) {
  RequireActive();
  TTrackInfoData data{};
  trackInformation_ = {};
  if (!Store(engine_->call.GetTrackInformation(selector, track, &data))) return false;
  TTrackInfo& info = trackInformation_;
  info.TrackNumber = data.TrackNumber;
  info.SessionNumber = data.SessionNumber;
  info.StartLBA = data.StartLBA;
  info.Size = data.Size;
  const uint8_t format = data.Format, fileSystem = data.FileSystem;
  // A format above the last known one is lowered to it, which keeps the cast inside the enum.
  info.Format = static_cast<TTrackFormatType>(std::min<uint8_t>(format, VX_TRACK_MODE2));
  constexpr std::pair<uint8_t, TFileSystemType> kBits[] = {
      {VX_TRACK_FS_ISO9660, TFileSystemType::fstISO9660},
      {VX_TRACK_FS_JOLIET, TFileSystemType::fstJoliet},
      {VX_TRACK_FS_UDF, TFileSystemType::fstUDF},
      {VX_TRACK_FS_BOOTABLE, TFileSystemType::fstBootable}};
  // Several bits can be set at once, so each file system is tested separately; a disc with both
  // ISO 9660 and Joliet gets two members.
  for (const auto& [bit, member] : kBits) info.FileSystem.Set(member, (fileSystem & bit) != 0);
  uint8_t formatEx = 0;
  if (Store(engine_->call.GetTrackFormatEx(selector, track, &formatEx))) {
    info.FormatEx =
        static_cast<TRawwriteTrackFormat>(std::min<uint8_t>(formatEx, VX_RAW_TRACK_MODE2_FORM2));
  }
  // The track itself was read: a sector form the drive cannot tell is no failure of it.
  Store(VX_OK);
  return true;
}

// Reads the CD-Text of the disc and of its tracks into cdText_. The list is either complete or
// empty, never partly filled.
bool TYarrowkinSDK::GetCDTextTags(int selector) {
  RequireActive();
  cdText_.clear();
  auto& call = engine_->call;
  int32_t handle = -1;
  if (!Store(call.ReadCDText(selector, &handle))) return false;
  const auto item = [&](int track, int tag) {
    int32_t length = 0;
    // Asked first without a buffer to learn the length. A length of 1 leaves room for the
    // terminator alone, so it counts as no text, as does 0.
    call.GetCDTextTrackTagString(handle, track, tag, nullptr, &length);
    if (length <= 1) return QString();
    std::vector<vx_char> text(static_cast<size_t>(length), 0);
    if (call.GetCDTextTrackTagString(handle, track, tag, text.data(), &length) != VX_OK) {
      return QString();
    }
    return QString::fromUtf16(text.data());
  };
  const auto entry = [&](int track) {
    // The values are matched to the members of TCDTextTags by position, so this order has to
    // change together with that struct.
    return TCDTextTags{item(track, VX_CD_TEXT_ARRANGER),  item(track, VX_CD_TEXT_COMPOSER),
                       item(track, VX_CD_TEXT_TITLE),     item(track, VX_CD_TEXT_MESSAGE),
                       item(track, VX_CD_TEXT_PERFORMER), item(track, VX_CD_TEXT_SONGWRITER)};
  };
  // Track 0 carries the texts of the whole disc and always takes index 0. The tracks follow from
  // index 1, so on a disc whose first track is 5, that track is at index 1.
  cdText_.push_back(entry(0));
  TMediumInfoData medium{};
  const int result = call.GetMediumInformation(selector, &medium);
  if (result == VX_OK) {
    for (int32_t t = medium.FirstTrack; t <= medium.LastTrack; ++t) cdText_.push_back(entry(t));
  } else {
    cdText_.clear();
  }
  // Reached on success and on failure, so the handle is not leaked when the medium cannot be read.
  call.CloseCDTextHandle(handle);
  return Store(result);
}

const TCDTextTags& TYarrowkinSDK::CDTextTags(int index) const {
  // Counted from 0, unlike the device slots and directory entries, because index 0 is the disc
  // itself.
  if (index < 0 || index >= CDTextTagsCount()) {
    throw EYarrowkinSDK("CDTextTags index out of bounds");
  }
  return cdText_[static_cast<size_t>(index)];
}

QString TYarrowkinSDK::BurnDeviceName() {
  vx_char name[VX_DEVICE_NAME_UNITS] = {};
  int32_t length = VX_DEVICE_NAME_UNITS;
  // A failure is not stored: the empty name goes into the caller's own engine call, whose code is
  // the one recorded.
  if (engine_->call.GetBurnDevice(name, &length) != VX_OK) return {};
  return FieldText(name);
}

// Opens a session on the burn device. The handle belongs to the caller, who has to give it back
// through CloseDiskSession; 0 means that opening failed.
uint64_t TYarrowkinSDK::OpenDiskSession(int session, TSessionFileSystems fileSystems) {
  RequireActive();
  const QString device = BurnDeviceName();
  uint64_t handle = 0;
  if (!Store(engine_->call.DAOpenDiskSession(W(device), session, &handle,
                                             static_cast<int32_t>(fileSystems.Bits())))) {
    return 0;
  }
  return handle;
}

void TYarrowkinSDK::CloseDiskSession(uint64_t session) {
  RequireActive();
  // 0 is skipped, so the result of a failed OpenDiskSession can be passed on unchecked.
  if (session != 0) engine_->call.CloseDiskSession(session);
}

bool TYarrowkinSDK::ReadDirectory(uint64_t session, const QString& path,
                                  std::vector<TFileEntry>& entries) {
  RequireActive();
  entries.clear();
  auto& call = engine_->call;
  uint64_t folder = 0;
  if (!Store(call.OpenDirectory(session, W(path), &folder))) return false;
  auto data = std::make_unique<TFileEntryData>();
  int result = VX_OK;
  for (int32_t i = 0;; ++i) {
    // The number of entries is not known beforehand, so the index rises until the engine refuses
    // it. A folder of three entries is read at 0, 1 and 2, and index 3 ends the loop.
    result = call.ReadDirectory(folder, i, data.get());
    if (result != VX_OK) break;
    entries.push_back(EntryOf(*data));
  }
  call.CloseDirectory(folder);
  // The refusal of the index past the end is the normal finish and counts as success. With any
  // other code the entries read so far stay in the vector, so a caller must look at the result.
  return Store(result == VX_INVALID_DIRECTORY_INDEX ? VX_OK : result);
}

// Neither lookup is stored, so a session without a readable label gives an empty text and leaves
// the last error alone.
QString TYarrowkinSDK::VolumeLabel(uint64_t session) {
  RequireActive();
  if (session == 0) return {};
  // A session with a UDF volume is named by it, even when its label is blank; the ISO 9660
  // label names only a session without one.
  auto udf = std::make_unique<TUDFVolumeInfoData>();
  if (engine_->call.GetUDFVolumeInformation(session, udf.get()) == VX_OK) {
    return FieldText(udf->VolumeLabel).trimmed();
  }
  auto iso = std::make_unique<TISOVolumeInfoData>();
  if (engine_->call.GetISOVolumeInformation(session, iso.get()) == VX_OK) {
    return FieldText(iso->VolumeLabel).trimmed();
  }
  return {};
}

int TYarrowkinSDK::ReadFileContents(uint64_t session, const QString& name, int64_t offset,
                                    char* buffer, int size) {
  RequireActive();
  // Asked anew at each read, as OpenDiskSession does. Changing the burn device while a session is
  // open would pair its handle with the name of another drive.
  const QString device = BurnDeviceName();
  int32_t read = -1;
  if (!Store(engine_->call.DAReadFileContents(W(device), session, W(name), offset, buffer, size,
                                              &read))) {
    return -1;
  }
  // The number of bytes as the engine reports it; -1 is kept for failure.
  return read;
}

bool TYarrowkinSDK::Abort() {
  RequireActive();
  // Passes the request on and does not wait. The job counts as running until its job-done callback
  // arrives.
  return Store(engine_->call.Abort());
}

bool TYarrowkinSDK::SetAudioFileProperty(const QString& sourceFilePath, const QString& title,
                                         const QString& performer, const QString& songWriter,
                                         const QString& composer, const QString& arranger,
                                         const QString& message, const QString& mcnIsrc, int pause,
                                         const std::vector<int>& indexes) {
  RequireActive();
  // The record points into this vector, so it has to live until the engine call has returned. An
  // empty list is sent as a null pointer with a count of 0.
  const std::vector<int32_t> sectors(indexes.begin(), indexes.end());
  TAudioFilePropertyData data{};
  data.SourceFilePath = W(sourceFilePath);
  data.Title = W(title);
  data.Performer = W(performer);
  data.SongWriter = W(songWriter);
  data.Composer = W(composer);
  data.Arranger = W(arranger);
  data.Message = W(message);
  data.MCN_ISRC = W(mcnIsrc);
  data.Pause = pause;
  data.Indexes = sectors.empty() ? nullptr : sectors.data();
  data.IndexCount = static_cast<int32_t>(sectors.size());
  return Store(engine_->call.SetAudioFileProperty(&data));
}

void TYarrowkinSDK::SetWriteCDTextInUnicode(bool unicode) {
  RequireActive();
  Store(engine_->call.SetWriteCDTextInUnicode(unicode ? 1 : 0));
}

bool TYarrowkinSDK::LoadBassPlugin(const QString& fileName) {
  RequireActive();
  return Store(engine_->call.LoadBassPlugin(W(fileName)));
}

int TYarrowkinSDK::GetPlayTime(const QString& fileName) {
  RequireActive();
  int32_t seconds = 0;
  // 0 is also the answer for a file shorter than the engine's unit; the last error tells that from
  // a failure.
  if (!Store(engine_->call.GetPlayTime(W(fileName), &seconds))) return 0;
  return seconds;
}

bool TYarrowkinSDK::PlayAudioFile(const QString& fileName) {
  RequireActive();
  // A file that is still playing is stopped first, so there is one playback at a time and
  // audioPlaying_ can describe it.
  if (audioPlaying_) engine_->call.AudioFileStop();
  audioPlaying_ = Store(engine_->call.PlayAudioFile(W(fileName)));
  return audioPlaying_;
}

bool TYarrowkinSDK::AudioFileStop() {
  RequireActive();
  // With nothing playing, the engine is not called and the last error does not change.
  if (!audioPlaying_) return false;
  audioPlaying_ = false;
  return Store(engine_->call.AudioFileStop());
}

// Switches the session that LoadDirectory, ImportFile and VerifyFile work on. The old one is
// closed before the new one is opened, so a failure leaves no session open, and -1 closes it
// without opening another.
void TYarrowkinSDK::SetDiskSession(int session) {
  RequireActive();
  directoryContents_.clear();
  if (listedSession_ != 0) engine_->call.CloseDiskSession(listedSession_);
  listedSession_ = 0;
  listedDevice_.clear();
  if (session == -1) {
    Store(VX_OK);
    return;
  }
  // Session 0 is the project's own tree and reads no device; a disc's session is read from the
  // read device.
  uint64_t handle = 0;
  if (Store(engine_->call.OpenDiskSession(kSelectorReadDevice, session, &handle, 0))) {
    listedSession_ = handle;
    // The drive is remembered by name because the read device may be changed later, while
    // SessionJob still has to read from the drive this session belongs to.
    if (session > 0) listedDevice_ = ReadDeviceName();
  }
}

QString TYarrowkinSDK::ReadDeviceName() {
  vx_char name[VX_DEVICE_NAME_UNITS] = {};
  int32_t length = VX_DEVICE_NAME_UNITS;
  if (engine_->call.GetReadDevice(name, &length) != VX_OK) return {};
  return FieldText(name);
}

// A drive is named to the engine, so that the job reads the drive the session came from. The
// image reader has no name the engine takes in its place: it is made the read device again
// for the start (the job keeps the device it started with).
bool TYarrowkinSDK::SessionJob(const std::function<int(const vx_char* device)>& named,
                               const std::function<int()>& indexed) {
  RequireActive();
  // Without an open session the request is refused here and no job is started.
  if (listedSession_ == 0) return Store(VX_BAD_REQUEST);
  // The first character of the reader's name is enough to recognize it. The remembered name then
  // decides the way: a drive goes to the named call, an empty name or the image reader to the
  // indexed one.
  const bool image = listedDevice_.startsWith(QChar(kImageReaderName[0]));
  if (!image && !listedDevice_.isEmpty()) {
    return StartJob([&] { return named(W(listedDevice_)); });
  }
  // The project's own tree reads no device.
  if (!image) return StartJob(indexed);
  engine_->call.SetReadDevice(W(listedDevice_));
  // The result is kept across the restore, which stores no code of its own, so the last error is
  // still that of the start.
  const bool started = StartJob(indexed);
  RestoreReadDevice();
  return started;
}

// Supplies both forms of the same engine request; SessionJob runs exactly one of them, or neither
// if no session is open. VerifyFile is built the same way.
bool TYarrowkinSDK::ImportFile(const QString& sourcePath, const QString& destFolderPath) {
  return SessionJob(
      [&](const vx_char* device) {
        return engine_->call.DAImportFile(device, listedSession_, W(sourcePath), W(destFolderPath));
      },
      [&] { return engine_->call.ImportFile(listedSession_, W(sourcePath), W(destFolderPath)); });
}

bool TYarrowkinSDK::VerifyFile(const QString& sourcePath) {
  return SessionJob(
      [&](const vx_char* device) {
        return engine_->call.DAVerifyFile(device, listedSession_, W(sourcePath));
      },
      [&] { return engine_->call.VerifyFile(listedSession_, W(sourcePath)); });
}

bool TYarrowkinSDK::LoadDirectory(const QString& directoryName) {
  directoryContents_.clear();
  // The component's own list is handed to the other overload, so both ways of listing share one
  // path and the same behaviour on failure.
  return LoadDirectory(directoryName, directoryContents_);
}

bool TYarrowkinSDK::LoadDirectory(const QString& directoryName, std::vector<TFileEntry>& contents) {
  RequireActive();
  contents.clear();
  if (listedSession_ == 0) return Store(VX_BAD_REQUEST);
  if (ReadDirectory(listedSession_, directoryName, contents)) return true;
  // ReadDirectory may have stopped halfway; the entries it had gathered are dropped so that a
  // failed listing is not taken for a short one.
  contents.clear();
  return false;
}

// Entries are counted from 1. The reference points into directoryContents_ and is no longer valid
// after the next LoadDirectory into that list, SetDiskSession or deactivation.
const TFileEntry& TYarrowkinSDK::GetDirectoryContents(int index) const {
  if (index < 1 || index > DirectoryCount()) {
    throw EYarrowkinSDK("DirectoryContents index out of bounds");
  }
  return directoryContents_[static_cast<size_t>(index - 1)];
}

}  // namespace framework::sdk
