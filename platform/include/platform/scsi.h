#pragma once
// SCSI command transport to optical drives: the kernel's SG_IO for real drives, or the
// simulated recorder when QUILLMERE_DRIVES names a folder of simulated drives. The engine and
// the multi-recorder tool both sit on this; it moves command blocks and knows no MMC.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::scsi {

enum class Direction { None, In, Out };

// At most 64 KiB travel in one command; a larger transfer is refused before it is sent.
inline constexpr size_t kMaxTransfer = 64 * 1024;

struct Command {
  std::array<uint8_t, 16> cdb{};
  uint8_t cdbLength = 0;
  Direction direction = Direction::None;
  std::span<uint8_t> data;  // In: cleared, then filled by the drive; Out: sent to it
  // Passed to the kernel as it stands, never shortened: the caller picks the larger of its own
  // limit and what the command needs (a format or a close can take many minutes).
  std::chrono::milliseconds timeout{120'000};
};

// What happened to one command. A transport failure never looks like sense 00/00: `transport`
// says whether the command reached the drive and came back at all.
struct Reply {
  enum class Transport {
    Ok,           // the command completed; `status` and `sense` tell how
    Refused,      // not sent: bad CDB length, transfer above kMaxTransfer, data without a
                  // direction, a time-out that is not positive, device closed
    SystemError,  // the system call failed (`osError`)
    HostError,    // the host adapter reported an error (`hostStatus`)
    DriverError,  // the kernel driver reported an error (`driverStatus`)
    Timeout,      // no answer within the command's time-out
    NoSense,      // CHECK CONDITION came back without sense data that tells why
  };
  Transport transport = Transport::Refused;
  uint8_t status = 0;  // SCSI status: 0 GOOD, 2 CHECK CONDITION, 8 BUSY, ...
  uint16_t hostStatus = 0;
  uint16_t driverStatus = 0;
  int osError = 0;
  std::array<uint8_t, 252> sense{};  // as the drive returned it, fixed or descriptor format
  uint8_t senseLength = 0;
  size_t transferred = 0;  // bytes actually moved

  std::span<const uint8_t> Sense() const { return {sense.data(), senseLength}; }
  bool Good() const { return transport == Transport::Ok && status == 0; }
  bool CheckCondition() const { return transport == Transport::Ok && status == 2; }
};

// Sense key, ASC and ASCQ read from fixed (70h/71h) or descriptor (72h/73h) sense data.
struct SenseCode {
  uint8_t key = 0, asc = 0, ascq = 0;
  bool operator==(const SenseCode&) const = default;
};
// All zero when the bytes are no sense data (see IsSenseData). A field that the data is too
// short to hold reads as zero.
SenseCode ParseSense(std::span<const uint8_t> sense);
// Whether the bytes start as fixed or descriptor sense data and reach the sense key. Execute
// never reports CHECK CONDITION as Transport::Ok without such data.
bool IsSenseData(std::span<const uint8_t> sense);

// One drive as the system lists it.
struct DriveInfo {
  std::string path;                                // /dev/sr0, or the folder of a simulated drive
  char letter = 0;                                 // D, E, ... in the order listed
  int host = 0, channel = 0, target = 0, lun = 0;  // from sysfs; simulated drives count up
  std::string bus;  // "SCSI", "ATAPI", "USB", ... or empty when unknown
  bool simulated = false;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual Reply Execute(const Command& command) = 0;
  // Exclusive use of the drive among processes that ask for it (flock, O_EXCL where it can be
  // had). False when another holds it.
  virtual bool LockExclusive() = 0;
  virtual void UnlockExclusive() = 0;
  virtual const DriveInfo& Info() const = 0;
};

// The machine's drives: the sub-folders of $QUILLMERE_DRIVES in name order when that is set,
// even to nothing (and then no real drive), else /dev/sr* in numeric order. Letters run from D
// to Z; drives past Z are not listed, since a drive is found again by its letter.
std::vector<DriveInfo> ListDrives();
// The two halves of ListDrives, for a given folder of simulated drives, or for the real drives
// of the devices folder `dev` whose addresses are read from the sysfs tree at `sys`.
std::vector<DriveInfo> ListSimulatedDrives(const std::string& folder);
std::vector<DriveInfo> ListSystemDrives(const std::string& dev = "/dev",
                                        const std::string& sys = "/sys");

// Opens a drive: O_RDWR | O_NONBLOCK, else read-only. A simulated drive is opened by the
// simulator module, loaded on first use and kept for the life of the process. Null, with a
// reason, when it cannot.
std::unique_ptr<Device> Open(const DriveInfo& drive, std::string* error = nullptr);

// The entry point that the simulated-recorder module exports, looked up by this name.
inline constexpr const char* kSimulatorEntry = "QuillmereOpenSimulatedDrive";
inline constexpr const char* kSimulatorModule = "libquillmere_simulator.so";
// The entry's type: opens the simulated drive kept in the folder `drive.path`, or null with a
// reason. The caller owns the device.
using SimulatorEntry = Device* (*)(const DriveInfo& drive, std::string* error);

}  // namespace platform::scsi
