// The device a caller holds: it passes each command block to its drive's table of handlers
// and turns the outcome into a reply as SG_IO would give it.
#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>

#include "commands.h"
#include "simulator/simulator.h"

namespace platform::simulator {
namespace {

constexpr uint8_t kGood = 0x00, kCheckCondition = 0x02, kBusy = 0x08;

// One caller's view of a drive. Several devices may hold leases on the same Drive; its mutex makes
// their commands run one at a time, while initiator_ and the lock descriptor belong to this device
// alone.
class SimulatedDevice final : public scsi::Device {
 public:
  SimulatedDevice(scsi::DriveInfo info, DriveLease drive)
      : info_(std::move(info)), drive_(std::move(drive)) {
    std::lock_guard lock(drive_->mutex);
    // The counters start at the drive's present values, so a new device is not told of discs
    // loaded before it was opened.
    initiator_.loadsSeen = drive_->loads;
    initiator_.eventsSeen = drive_->events;
  }

  ~SimulatedDevice() override {
    UnlockExclusive();
    std::lock_guard lock(drive_->mutex);
    // A device that goes away while it prevents removal must take back its share of the count, or
    // the drive would stay locked for the others. The mutex is released at the end of this body,
    // before drive_ is destroyed and perhaps the Drive with it.
    if (initiator_.preventing) --drive_->preventers;
  }

  scsi::Reply Execute(const scsi::Command& command) override {
    std::lock_guard lock(drive_->mutex);
    scsi::Reply reply;
    reply.transport = scsi::Reply::Transport::Ok;
    auto& d = *drive_;
    // Comes before Poll and Dispatch, so a BUSY answer changes nothing but the count. With
    // busyLeft at 2, the first two commands get BUSY and the third runs, whichever devices send
    // them.
    if (d.busyLeft > 0) {
      --d.busyLeft;
      reply.status = kBusy;
      return reply;
    }
    // Finishes an operation whose time is up before the command is looked at, so that the command
    // sees the new disc, or takes the deferred error that Poll has just left.
    d.Poll();
    Context context{d, initiator_, command.cdb, {}, 0, {}, 0};
    if (command.direction == scsi::Direction::Out) context.out = command.data;
    if (command.direction == scsi::Direction::In) context.inCapacity = command.data.size();
    Outcome outcome;
    try {
      outcome = Dispatch(context, command);
    } catch (const std::out_of_range&) {
      // An out_of_range thrown while a handler runs becomes an ordinary sense code instead of
      // leaving Execute.
      outcome = sense::kInvalidFieldInParameters;
    }
    if (outcome) {
      reply.status = kCheckCondition;
      const auto fixed = Encode(*outcome);
      std::memcpy(reply.sense.data(), &fixed, sizeof fixed);
      reply.senseLength = sizeof fixed;
    } else {
      reply.status = kGood;
    }
    if (command.direction == scsi::Direction::In) {
      // The shortest of the three limits wins: 36 bytes made, 8 allowed by the command and room
      // for 64 give 8. The copy is also made when the command failed, with whatever the handler
      // had produced.
      const size_t n = std::min({context.in.size(), context.allocation, command.data.size()});
      std::copy_n(context.in.bytes().begin(), n, command.data.begin());
      reply.transferred = n;
    } else if (command.direction == scsi::Direction::Out && !outcome) {
      reply.transferred = command.data.size();
    }
    return reply;
  }

  // Takes the lock without waiting, and a second call on the same device succeeds at once. A flock
  // belongs to the open file, and each device opens its own, so two devices in one process shut
  // each other out too.
  bool LockExclusive() override {
    if (lockFd_ >= 0) return true;
    const int fd = ::open((drive_->folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    lockFd_ = fd;
    return true;
  }

  void UnlockExclusive() override {
    if (lockFd_ < 0) return;
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    // Marks the lock as not held, so that another unlock, such as the destructor's, does not close
    // a descriptor number that may be in use again.
    lockFd_ = -1;
  }

  const scsi::DriveInfo& Info() const override { return info_; }

 private:
  // The order of the checks decides which error a host sees first: a bad command, then a deferred
  // error, a changed medium, a running operation and a missing medium. Only a command that passes
  // them all reaches its handler.
  Outcome Dispatch(Context& c, const scsi::Command& command) {
    auto& d = c.drive;
    const auto* entry = FindCommand(command.cdb[0]);
    if (!entry) return sense::kInvalidOpcode;
    if (command.cdbLength < entry->cdbLength) return sense::kInvalidFieldInCdb;
    // A deferred error goes to the next command that is not asking for sense (SPC-3 4.5.5).
    if (d.deferred && command.cdb[0] != 0x03) {
      // Copied out before the reset destroys it. The error is told once, and the command that
      // receives it is not carried out.
      const Sense s = *d.deferred;
      d.deferred.reset();
      return s;
    }
    if (!(entry->flags & command::kNoAttention) && initiator_.loadsSeen != d.loads) {
      // Takes the drive's count instead of adding one, so three loads since the last command give
      // a single attention. Commands flagged kNoAttention leave it pending.
      initiator_.loadsSeen = d.loads;
      return sense::kMediumChanged;
    }
    if (d.operation && !(entry->flags & command::kWhileBusy)) return d.InProgress();
    if ((entry->flags & command::kNeedsMedium) && !d.MediumPresent()) return d.NoMedium();
    if (entry->flags & command::kSpinsUp) d.stopped = false;
    return entry->handler(c);
  }

  scsi::DriveInfo info_;
  DriveLease drive_;
  Initiator initiator_;
  int lockFd_ = -1;
};

}  // namespace

std::unique_ptr<scsi::Device> OpenSimulatedDrive(const scsi::DriveInfo& drive, std::string* error) {
  auto lease = Drive::Get(drive.path, error);
  if (!lease) return nullptr;
  return std::make_unique<SimulatedDevice>(drive, std::move(lease));
}

}  // namespace platform::simulator
