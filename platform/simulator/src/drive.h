#pragma once
// One simulated drive: its folder, the disc in it, the mode pages, the tray and whatever
// operation it is busy with. Every device of the process that opens the same folder shares
// one Drive, and its mutex serialises their commands.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "config.h"
#include "disc.h"
#include "mode_pages.h"
#include "platform/clock.h"
#include "recorder.h"
#include "sense.h"
#include "storage.h"

namespace platform::simulator {

// A command given the immediate bit: the drive has already worked out the disc it leaves and
// shows it once the operation's time is up and someone has seen it in progress.
struct Operation {
  bool format = false;  // reported as FORMAT IN PROGRESS
  TimePoint start{};
  Duration length{};
  bool reported = false;
  bool simulated = false;  // the result belongs to the test-write disc
  bool clearStore = false;
  Disc result;
  Outcome failure;  // shown as a deferred error when the operation ends
};

// GET EVENT STATUS NOTIFICATION media event codes (MMC-5 Table 152).
enum class MediaEvent : uint8_t { None = 0, EjectRequest = 1, NewMedia = 2, MediaRemoval = 3 };

class Drive;

// A device's share of a drive. The last one to go saves the disc and frees the drive while
// the registry of drives is locked, so that a device opened meanwhile finds the saved state.
class DriveLease {
 public:
  explicit DriveLease(Drive* drive = nullptr) : drive_(drive) {}
  ~DriveLease();
  DriveLease(DriveLease&& other) noexcept : drive_(other.drive_) { other.drive_ = nullptr; }
  DriveLease& operator=(DriveLease&&) = delete;
  DriveLease(const DriveLease&) = delete;
  Drive* operator->() const { return drive_; }
  Drive& operator*() const { return *drive_; }
  explicit operator bool() const { return drive_ != nullptr; }

 private:
  Drive* drive_;
};

class Drive {
 public:
  // The drive kept in `folder`, shared with every other device of the process that has it.
  static DriveLease Get(const std::string& folder, std::string* error);
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  std::mutex mutex;  // guards everything below

  const std::string folder;
  DriveConfig config;
  Disc disc;
  std::optional<Disc> simulation;  // the disc of a test write, discarded when it closes
  SectorStore store;
  WriteParametersPage writeParameters;
  ErrorRecoveryPage errorRecovery;
  bool trayOpen = false;
  int busyLeft = 0;
  int writes = 0;
  uint64_t loads = 0;   // media brought in: each makes a unit attention
  uint64_t events = 0;  // media events, with the last one's code
  MediaEvent lastEvent = MediaEvent::None;
  int preventers = 0;
  // START STOP UNIT stopped the spindle; the next command that reaches the medium, or a
  // start, sets it turning again (MMC-5 6.6.2.3 reports it as the power status).
  bool stopped = false;
  std::optional<Operation> operation;
  std::optional<Sense> deferred;
  int64_t position = 0;  // the last block read, for READ SUB-CHANNEL
  uint16_t readSpeed = 0xFFFF, writeSpeed = 0xFFFF;
  // The recorder's buffer (MMC-5 6.25): data that WRITE handed over waits there until the
  // drive has recorded it. The drive records a million bytes at a time once the buffer is 70% full,
  // and all of it at SYNCHRONIZE CACHE, CLOSE TRACK/SESSION or an eject; so a burn shows its
  // buffer fill and drain, below the fill at which a host holds back its data.
  static constexpr int64_t kBufferBytes = 4 << 20;
  int64_t buffered = 0;
  void TakeIntoBuffer(int64_t bytes);

  bool MediumPresent() const { return disc.Present() && !trayOpen; }
  // The sense that says why there is no medium.
  Sense NoMedium() const;
  // Writing with the test bit works on a copy of the disc that is thrown away.
  bool Testing() const;
  Disc& Target();
  // The disc as queries report it: the test-write copy while one runs.
  const Disc& Shown() const { return simulation ? *simulation : disc; }
  Writing MakeWriting(bool withStore);
  // Ends the test write once its session is closed.
  void EndSimulationIfClosed();

  // Ends a finished immediate operation; call before each command.
  void Poll();
  // The in-progress sense of the running operation, marking it seen.
  Sense InProgress();
  void Begin(Operation op);
  // Runs a long command: with the immediate bit in the background, else taking its time now.
  Outcome Perform(bool immediate, Operation op);
  Duration OperationLength() const;

  // Writes the state file when the disc has changed.
  void Save();
  // WRITE saves only every so many commands; anything else saves at once.
  void NoteWrite();
  void Eject();
  void Load();
  // The drive.ini settings the disc was made from.
  std::string Origin() const;

 private:
  Drive(std::string folder, DriveConfig config);
  bool LoadState(std::string* error);
  void TakeNewDisc();
  void Commit(Operation& op);

  std::string saved_;
  int unsavedWrites_ = 0;
};

}  // namespace platform::simulator
