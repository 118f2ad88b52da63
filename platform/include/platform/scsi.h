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
  std::span<uint8_t> data;  // In: filled by the drive; Out: sent to it
  std::chrono::milliseconds timeout{120'000};
};

// What happened to one command. A transport failure never looks like sense 00/00: `transport`
// says whether the command reached the drive and came back at all.
struct Reply {
  enum class Transport {
    Ok,           // the command completed; `status` and `sense` tell how
    Refused,      // not sent: bad length, transfer above kMaxTransfer, device closed
    SystemError,  // the system call failed (`osError`)
    HostError,    // the host adapter reported an error (`hostStatus`)
    DriverError,  // the kernel driver reported an error (`driverStatus`)
    Timeout,      // no answer within the command's time-out
  };
  Transport transport = Transport::Refused;
  uint8_t status = 0;  // SCSI status: 0 GOOD, 2 CHECK CONDITION, 8 BUSY, ...
  uint16_t hostStatus = 0;
  uint16_t driverStatus = 0;
  int osError = 0;
  std::array<uint8_t, 252> sense{};  // as the drive returned it, fixed or descriptor format
  uint8_t senseLength = 0;
  size_t transferred = 0;  // bytes actually moved

  bool Good() const { return transport == Transport::Ok && status == 0; }
  bool CheckCondition() const { return transport == Transport::Ok && status == 2; }
};

// Sense key, ASC and ASCQ read from fixed (70h/71h) or descriptor (72h/73h) sense data.
struct SenseCode {
  uint8_t key = 0, asc = 0, ascq = 0;
};
SenseCode ParseSense(std::span<const uint8_t> sense);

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

// The machine's drives: the sub-folders of $QUILLMERE_DRIVES in name order when that is set
// (and then no real drive), else /dev/sr* in numeric order.
std::vector<DriveInfo> ListDrives();

// Opens a drive: O_RDWR | O_NONBLOCK, else read-only. Null, with a reason, when it cannot.
std::unique_ptr<Device> Open(const DriveInfo& drive, std::string* error = nullptr);

// The entry point that the simulated-recorder module exports, looked up by this name.
inline constexpr const char* kSimulatorEntry = "QuillmereOpenSimulatedDrive";
inline constexpr const char* kSimulatorModule = "libquillmere_simulator.so";
// The entry's type: opens the simulated drive kept in `folder`, or null with a reason.
using SimulatorEntry = Device* (*)(const DriveInfo& drive, std::string* error);

}  // namespace platform::scsi
