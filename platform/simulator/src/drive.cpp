/*
 * Keeps one Drive for each folder in the process and carries its disc from loading to saving.
 * Drive::Get finds or makes the Drive and counts leases; the last lease to go stores tray and
 * speeds and destroys it. LoadState takes the disc from the state file if that was made from the
 * same drive.ini settings, else builds a new one. Long operations carry their finished result with
 * them: Perform either waits and commits it or leaves it to Begin, and Poll commits it later.
 */
#include "drive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "mount_rainier.h"
#include "platform/files.h"
#include "simulator/simulator.h"

namespace platform::simulator {
namespace {

constexpr const char* kStateFile = "/state";
constexpr uint64_t kMaxStateBytes = 64ull << 20;
// State is saved at least this often while a track is written.
constexpr int kWritesPerSave = 64;

struct Registered {
  std::unique_ptr<Drive> drive;
  int leases = 0;
};

// Guards both maps and the lease counts; what happens inside a drive is guarded by the drive's own
// mutex.
std::mutex registryMutex;
std::map<std::string, Registered>& Registry() {
  static std::map<std::string, Registered> drives;
  return drives;
}

// What a drive keeps while it has power, besides its disc: whether its tray is open and the
// speeds it was set to. The process is the drive's time with power: a device opened again
// finds them as the last one left them, a new process finds the tray closed and the speeds
// at their highest. Guarded by registryMutex.
struct Powered {
  std::string origin;  // the disc they go with: a new disc in drive.ini was loaded
  bool trayOpen = false;
  uint16_t readSpeed = 0xFFFF, writeSpeed = 0xFFFF;
};
std::map<std::string, Powered>& PoweredDrives() {
  static std::map<std::string, Powered> drives;
  return drives;
}

// Different spellings of a path, such as one through a symbolic link, must lead to the same
// registry key, or one folder would get two Drives that overwrite each other's state.
std::optional<std::string> Canonical(const std::string& folder) {
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

}  // namespace

Drive::Drive(std::string f, DriveConfig c) : folder(std::move(f)), config(std::move(c)) {
  // Set once for each Drive: closing the tray does not start the BUSY answers again.
  busyLeft = config.faults.busy;
}

// Stores the writes that NoteWrite has counted since the last save.
Drive::~Drive() { Save(); }

DriveLease::~DriveLease() {
  if (!drive_) return;
  std::lock_guard lock(registryMutex);
  const auto found = Registry().find(drive_->folder);
  if (--found->second.leases == 0) {
    const Drive& d = *found->second.drive;
    // Read out before the erase, which destroys the drive that d refers to.
    PoweredDrives()[d.folder] = Powered{d.Origin(), d.trayOpen, d.readSpeed, d.writeSpeed};
    // Destroys the Drive, whose destructor saves. registryMutex is still held, so a Get for the
    // same folder waits until the state file is written.
    Registry().erase(found);
  }
}

// Forgets drives without leases. One that is still open keeps its tray and speeds and is entered
// again when its last lease goes.
void PowerOffDrives() {
  std::lock_guard lock(registryMutex);
  PoweredDrives().clear();
}

DriveLease Drive::Get(const std::string& requested, std::string* error) {
  const auto folder = Canonical(requested);
  if (!folder || !files::IsFolder(*folder)) {
    if (error) *error = "no drive folder " + requested;
    return DriveLease{};
  }
  std::lock_guard lock(registryMutex);
  if (const auto found = Registry().find(*folder); found != Registry().end()) {
    // An open drive is shared as it is; drive.ini is not read again here.
    ++found->second.leases;
    return DriveLease(found->second.drive.get());
  }
  const auto ini = files::ReadFile(*folder + "/drive.ini", 1 << 20);
  if (!ini) {
    if (error) *error = "cannot read " + *folder + "/drive.ini";
    return DriveLease{};
  }
  auto config = ParseDriveIni(*ini, *folder, error);
  if (!config) return DriveLease{};
  std::unique_ptr<Drive> drive(new Drive(*folder, std::move(*config)));
  // The store has to be open first, because LoadState may clear it or load an image into it.
  if (!drive->store.Open(*folder, error) || !drive->LoadState(error)) return DriveLease{};
  // Waits for LoadState, since the default depends on the disc that was loaded.
  drive->writeParameters.flags = DefaultWriteType(drive->disc.type);
  if (const auto powered = PoweredDrives().find(*folder); powered != PoweredDrives().end()) {
    drive->readSpeed = powered->second.readSpeed;
    drive->writeSpeed = powered->second.writeSpeed;
    // The speeds are kept in any case, but the tray stays open only for the same disc: another
    // origin means that a disc was put in and the tray closed.
    drive->trayOpen = powered->second.trayOpen && powered->second.origin == drive->Origin();
  }
  auto& entry = Registry()[*folder];
  entry.drive = std::move(drive);
  entry.leases = 1;
  return DriveLease(entry.drive.get());
}

// The drive.ini settings the state was made from: a different disc there means a new disc.
std::string Drive::Origin() const {
  // Size and modification time are part of the text, so an image replaced under the same path
  // counts as another disc. Faults and timing are left out: changing them keeps the recorded
  // state.
  std::string origin = "origin " + std::string(Info(config.type).name);
  if (config.capacity > 0) origin += " capacity " + std::to_string(config.capacity);
  if (config.mountRainier) origin += " mount-rainier";
  if (!config.image.empty()) {
    const auto status = files::GetStatus(config.image);
    origin += " " + std::to_string(status ? status->size : 0) + " " +
              std::to_string(status ? status->modificationTime : 0) + " " + config.image;
  }
  return origin;
}

bool Drive::LoadState(std::string* error) {
  const auto origin = Origin();
  if (const auto text = files::ReadFile(folder + kStateFile, kMaxStateBytes)) {
    const auto eol = text->find('\n');
    // The first line of the file is the origin and the rest is what Serialize wrote. With another
    // origin the file is ignored and the disc is built anew below.
    if (eol != std::string::npos && text->substr(0, eol) == origin) {
      auto state = Deserialize(text->substr(eol + 1));
      if (!state) {
        if (error) *error = "damaged state file in " + folder;
        return false;
      }
      disc = std::move(*state);
      // Remembers what the file holds, so that a Save without changes writes nothing.
      saved_ = *text;
      return true;
    }
  }
  if (config.mountRainier) {
    auto formatted = LoadMountRainierDisc(store, config, error);
    if (!formatted) return false;
    disc = std::move(*formatted);
  } else if (config.image.empty()) {
    if (Info(config.type).recording == Recording::ReadOnly && config.type != MediumType::None) {
      if (error) *error = std::string(Info(config.type).name) + " needs an image in " + folder;
      return false;
    }
    // Blocks of the disc that was here before must not show up on the new one.
    if (!store.Clear()) return false;
    disc = NewDisc(config.type);
    // The setting can only make a disc smaller; a value above the capacity of its kind has no
    // effect.
    if (config.capacity > 0) disc.capacity = std::min(disc.capacity, config.capacity);
  } else {
    int64_t blocks = 0;
    if (!store.LoadImage(config.image, &blocks, error)) return false;
    // The size is known only once the image has been loaded.
    if (blocks > Info(config.type).capacity) {
      if (error) *error = "the image is larger than a " + std::string(Info(config.type).name);
      return false;
    }
    disc = ClosedDisc(config.type, blocks);
  }
  Save();
  return true;
}

void Drive::Save() {
  const std::string text = Origin() + "\n" + Serialize(disc);
  unsavedWrites_ = 0;
  if (text == saved_) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // saved_ changes only when the write succeeded, so after a failure the next Save tries again,
  // even with the same text.
  if (files::WriteFileAtomically(folder + kStateFile, std::span(bytes, text.size()))) saved_ = text;
}

void Drive::NoteWrite() {
  if (++unsavedWrites_ >= kWritesPerSave) Save();
}

Sense Drive::NoMedium() const {
  if (trayOpen) return sense::kNoMediumTrayOpen;
  return sense::kNoMediumTrayClosed;
}

// Both must hold: on a medium without test writing, the bit has no effect and the writes go to the
// real disc.
bool Drive::Testing() const { return writeParameters.TestWrite() && disc.Medium().testWrite; }

Disc& Drive::Target() {
  if (!Testing()) return disc;
  // The copy is made at the first test write and then kept, so that later commands see what the
  // test has "recorded" so far.
  if (!simulation) simulation = disc;
  return *simulation;
}

Writing Drive::MakeWriting(bool withStore) {
  const bool testing = Testing();
  // A test write gets no store, so the user data stays untouched while the copy of the disc moves
  // on.
  return Writing{Target(), withStore && !testing ? &store : nullptr, writeParameters,
                 config.faults};
}

// Ends the test once it has closed something. Closed sessions are counted, plus one for a complete
// disc: a real disc with 1 and a copy with 2 differ, and the copy is dropped.
void Drive::EndSimulationIfClosed() {
  if (!simulation) return;
  const auto closed = [](const Disc& d) {
    size_t n = 0;
    for (const auto& s : d.sessions) n += s.closed;
    return n + (d.complete ? 1 : 0);
  };
  if (closed(*simulation) != closed(disc)) simulation.reset();
}

Duration Drive::OperationLength() const { return config.timing.operation; }

void Drive::Begin(Operation op) {
  op.start = GetClock().Now();
  operation = std::move(op);
}

void Drive::Poll() {
  // An operation whose time is up still waits until InProgress has told the host of it, so even
  // one of length zero is seen running at least once.
  if (!operation || !operation->reported) return;
  if (GetClock().Now() < operation->start + operation->length) return;
  auto op = std::move(*operation);
  operation.reset();
  if (op.failure) {
    // The host got its good status long ago, so the failure is kept for a later command, and the
    // result is not committed.
    deferred = op.failure;
    deferred->deferred = true;
    return;
  }
  Commit(op);
}

// The result is already in op; only the moment at which it counts differs. An immediate call
// returns success at once, and a failure then comes out through Poll. Otherwise the call sleeps
// for the whole length first and returns the failure itself.
Outcome Drive::Perform(bool immediate, Operation op) {
  if (immediate) {
    Begin(std::move(op));
    return std::nullopt;
  }
  GetClock().SleepFor(op.length);
  if (op.failure) return op.failure;
  Commit(op);
  return std::nullopt;
}

void Drive::Commit(Operation& op) {
  if (op.clearStore) store.Clear();
  if (op.simulated) {
    simulation = std::move(op.result);
    EndSimulationIfClosed();
  } else {
    disc = std::move(op.result);
    Save();
  }
}

Sense Drive::InProgress() {
  Sense s = operation->format ? sense::kFormatInProgress : sense::kInProgress;
  const auto elapsed = GetClock().Now() - operation->start;
  // A length of zero would divide by zero; one tick takes its place.
  const auto length = operation->length.count() > 0 ? operation->length : Duration(1);
  const double part =
      std::min(1.0, static_cast<double>(elapsed.count()) / static_cast<double>(length.count()));
  // Progress is in parts of 65536: half the time gives 32768. The end would give 65536, which does
  // not fit 16 bits, hence the limit of 65535.
  s.progress = static_cast<uint16_t>(std::min(65535.0, part * 65536.0));
  // Allows Poll to finish the operation. InProgress may be called only while there is one.
  operation->reported = true;
  return s;
}

void Drive::TakeIntoBuffer(int64_t bytes) {
  constexpr int64_t kRecordFrom = kBufferBytes * 7 / 10;
  // No whole number of the usual transfers, so that a host that asks after every n of them
  // sees the fill at every point of its cycle.
  constexpr int64_t kRecordedAtOnce = 1'000'000;
  // A transfer cannot fill more than the buffer holds. Once 70 percent is reached, the loop takes
  // out a million bytes at a time until the fill is below that mark.
  buffered = std::min(buffered + bytes, kBufferBytes);
  while (buffered >= kRecordFrom) buffered -= kRecordedAtOnce;
}

void Drive::Eject() {
  buffered = 0;
  trayOpen = true;
  // A test does not outlive the removal, but disc stays: closing the tray again brings the same
  // one back unless drive.ini names another.
  simulation.reset();
  ++events;
  lastEvent = MediaEvent::MediaRemoval;
}

void Drive::Load() {
  if (!trayOpen) return;
  trayOpen = false;
  // Comes before the test for a disc, because it may put one in or take it away.
  TakeNewDisc();
  if (!disc.Present()) return;
  writeParameters = WriteParametersPage{};
  writeParameters.flags = DefaultWriteType(disc.type);
  // Each device compares this count with its own and reports the changed medium once. Closing the
  // tray on no disc returns earlier and raises neither count.
  ++loads;
  ++events;
  lastEvent = MediaEvent::NewMedia;
}

// A disc put on the open tray: drive.ini naming another disc than the state was made from.
// A drive.ini that cannot be read or parsed leaves the disc that was there.
void Drive::TakeNewDisc() {
  const auto ini = files::ReadFile(folder + "/drive.ini", 1 << 20);
  if (!ini) return;
  auto next = ParseDriveIni(*ini, folder, nullptr);
  if (!next) return;
  const std::string before = Origin();
  DriveConfig previous = std::move(config);
  // Origin and LoadState read the member, so the new settings have to be in place for both; the
  // old ones are kept aside to be put back.
  config = std::move(*next);
  if (Origin() == before) {
    // The same disc puts back all the old settings, so faults or timing edited in drive.ini do not
    // take effect by closing the tray.
    config = std::move(previous);
    return;
  }
  std::string error;
  if (!LoadState(&error)) config = std::move(previous);
}

}  // namespace platform::simulator
