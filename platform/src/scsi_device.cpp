// Opening drives and sending them commands: SG_IO for the kernel's drives, the simulator
// module for simulated ones. Both pass through the same checks before a command leaves.
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/library.h"
#include "platform/scsi.h"

namespace platform::scsi {
namespace {

// Codes of sg_io_hdr that the kernel's user-space headers do not name (the kernel's
// scsi/scsi_status.h, SG_IO HOWTO).
constexpr uint8_t kStatusCheckCondition = 0x02;
constexpr uint16_t kHostTimeout = 0x03;    // DID_TIME_OUT
constexpr uint16_t kDriverMask = 0x0F;     // the high bits are obsolete "suggestions"
constexpr uint16_t kDriverTimeout = 0x06;  // DRIVER_TIMEOUT
constexpr uint16_t kDriverSense = 0x08;    // DRIVER_SENSE: sense data came back; no error

std::string SystemMessage(int error) { return std::system_category().message(error); }

// The checks every command passes before it is sent, and the clearing of what it reads into,
// so that a short or failed transfer never leaves an earlier command's bytes behind.
class CheckedDevice : public Device {
 public:
  Reply Execute(const Command& command) final {
    const bool sendable = command.cdbLength >= 1 && command.cdbLength <= command.cdb.size() &&
                          command.data.size() <= kMaxTransfer &&
                          (command.direction != Direction::None || command.data.empty()) &&
                          command.timeout.count() > 0;
    if (!sendable) return {};  // Transport::Refused
    if (command.direction == Direction::In) std::fill(command.data.begin(), command.data.end(), 0);
    return Send(command);
  }

 protected:
  virtual Reply Send(const Command& command) = 0;
};

class KernelDrive final : public CheckedDevice {
 public:
  KernelDrive(DriveInfo info, int fd, int flags) : info_(std::move(info)), fd_(fd), flags_(flags) {}
  ~KernelDrive() override {
    UnlockExclusive();
    ::close(fd_);
  }
  KernelDrive(const KernelDrive&) = delete;
  KernelDrive& operator=(const KernelDrive&) = delete;

  bool LockExclusive() override {
    if (locked_) return true;
    // flock keeps out every process that asks the same; it holds even where O_EXCL cannot.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return false;
    locked_ = true;
    // O_EXCL on a block device also keeps out mounts and other exclusive openers. It fails
    // while a file system on the disc is mounted; the flock then stands alone.
    exclusiveFd_ = ::open(info_.path.c_str(), flags_ | O_EXCL);
    return true;
  }

  void UnlockExclusive() override {
    if (!locked_) return;
    if (exclusiveFd_ >= 0) ::close(exclusiveFd_);
    exclusiveFd_ = -1;
    ::flock(fd_, LOCK_UN);
    locked_ = false;
  }

  const DriveInfo& Info() const override { return info_; }

 private:
  Reply Send(const Command& command) override;

  DriveInfo info_;
  int fd_;
  int flags_;  // those fd_ was opened with, for the exclusive open
  int exclusiveFd_ = -1;
  bool locked_ = false;
};

Reply KernelDrive::Send(const Command& command) {
  Reply reply;  // fresh: no sense of an earlier command
  sg_io_hdr_t io{};
  io.interface_id = 'S';
  io.dxfer_direction = command.data.empty()                 ? SG_DXFER_NONE
                       : command.direction == Direction::In ? SG_DXFER_FROM_DEV
                                                            : SG_DXFER_TO_DEV;
  io.cmd_len = command.cdbLength;
  // The kernel only reads the command block.
  io.cmdp = const_cast<unsigned char*>(command.cdb.data());
  io.mx_sb_len = static_cast<unsigned char>(reply.sense.size());
  io.sbp = reply.sense.data();
  io.dxfer_len = static_cast<unsigned int>(command.data.size());
  io.dxferp = command.data.data();
  io.timeout = static_cast<unsigned int>(
      std::min<long long>(command.timeout.count(), std::numeric_limits<unsigned int>::max()));

  if (::ioctl(fd_, SG_IO, &io) < 0) {
    reply.transport = Reply::Transport::SystemError;
    reply.osError = errno;
    reply.sense.fill(0);
    return reply;
  }
  reply.status = io.status;
  reply.hostStatus = io.host_status;
  reply.driverStatus = io.driver_status;
  reply.senseLength = static_cast<uint8_t>(std::min<size_t>(io.sb_len_wr, reply.sense.size()));
  const size_t resid = static_cast<size_t>(std::max(io.resid, 0));
  reply.transferred = command.data.size() - std::min(resid, command.data.size());

  const uint16_t driver = io.driver_status & kDriverMask;
  if (io.host_status == kHostTimeout || driver == kDriverTimeout) {
    reply.transport = Reply::Transport::Timeout;
  } else if (io.host_status != 0) {
    reply.transport = Reply::Transport::HostError;
  } else if (driver != 0 && driver != kDriverSense) {
    reply.transport = Reply::Transport::DriverError;
  } else if (io.status == kStatusCheckCondition && !IsSenseData(reply.Sense())) {
    reply.transport = Reply::Transport::NoSense;
  } else {
    reply.transport = Reply::Transport::Ok;
  }
  return reply;
}

// A drive of the simulator module, behind the same checks as a kernel drive.
class SimulatedDrive final : public CheckedDevice {
 public:
  explicit SimulatedDrive(std::unique_ptr<Device> drive) : drive_(std::move(drive)) {}
  bool LockExclusive() override { return drive_->LockExclusive(); }
  void UnlockExclusive() override { drive_->UnlockExclusive(); }
  const DriveInfo& Info() const override { return drive_->Info(); }

 private:
  Reply Send(const Command& command) override { return drive_->Execute(command); }

  std::unique_ptr<Device> drive_;
};

struct Simulator {
  std::unique_ptr<Library> module;
  SimulatorEntry entry = nullptr;
  std::string error;
};

// Loaded on first use and never unloaded: a drive it made may be destroyed by another static
// object at exit, after an unloaded module's code would be gone.
const Simulator& LoadSimulator() {
  static const Simulator* const simulator = [] {
    auto loaded = std::make_unique<Simulator>();
    loaded->module = Library::Load(kSimulatorModule, &loaded->error);
    if (loaded->module) {
      loaded->entry = reinterpret_cast<SimulatorEntry>(loaded->module->Symbol(kSimulatorEntry));
      if (!loaded->entry)
        loaded->error = std::string(kSimulatorModule) + " has no " + kSimulatorEntry;
    }
    return loaded.release();
  }();
  return *simulator;
}

std::unique_ptr<Device> OpenSimulated(const DriveInfo& drive, std::string* error) {
  const Simulator& simulator = LoadSimulator();
  std::string reason;
  std::unique_ptr<Device> device;
  if (simulator.entry) {
    device.reset(simulator.entry(drive, &reason));
  } else {
    reason = simulator.error;
  }
  if (!device) {
    if (error) *error = "cannot open the simulated drive " + drive.path + ": " + reason;
    return nullptr;
  }
  return std::make_unique<SimulatedDrive>(std::move(device));
}

std::unique_ptr<Device> OpenKernelDrive(const DriveInfo& drive, std::string* error) {
  // Writing needs a read-write handle; reading a pressed disc does not, so a drive that may
  // only be read still opens. O_NONBLOCK opens a drive without a disc.
  int flags = O_RDWR | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(drive.path.c_str(), flags);
  if (fd < 0) {
    flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    fd = ::open(drive.path.c_str(), flags);
  }
  if (fd < 0) {
    if (error) *error = "cannot open " + drive.path + ": " + SystemMessage(errno);
    return nullptr;
  }
  return std::make_unique<KernelDrive>(drive, fd, flags);
}

}  // namespace

std::unique_ptr<Device> Open(const DriveInfo& drive, std::string* error) {
  return drive.simulated ? OpenSimulated(drive, error) : OpenKernelDrive(drive, error);
}

}  // namespace platform::scsi
