#include "multirecorder/erase_thread.h"

#include <vector>

#include "multirecorder/commands.h"
#include "multirecorder/image_writer.h"

namespace multirecorder {

EraseMethod EraseMethodFor(Medium medium) {
  switch (medium) {
    case Medium::BdRe:
    case Medium::DvdPlusRw:
      return EraseMethod::FormatAndZero;
    case Medium::DvdRam:
      return EraseMethod::Zero;
    default:
      return EraseMethod::Blank;
  }
}

namespace {

constexpr uint16_t kBlocksPerZeroPacket = kPacketSize / kBlockSize;

// Writes `packets` packets of zeros from block 0; false at the first that fails.
bool WriteZeros(DeviceCommands& commands, uint32_t packets) {
  const std::vector<uint8_t> zeros(kPacketSize, 0);
  for (uint32_t i = 0; i < packets; ++i) {
    if (!commands.Write10(i * kBlocksPerZeroPacket, kBlocksPerZeroPacket, zeros).Done())
      return false;
  }
  return true;
}

bool WaitUntilReady(DeviceCommands& commands) {
  return PollWhileNotReady([&] { return commands.ReadDiscStatus(kDiscStatusPollLength); }) ==
         PollResult::Ready;
}

}  // namespace

EraseThread::EraseThread(BurnState& state, ScsiDevice& device, std::mutex& driveMutex, bool quick,
                         std::function<void(bool failed)> done)
    : state_(state),
      device_(device),
      driveMutex_(driveMutex),
      quick_(quick),
      done_(std::move(done)) {}

EraseThread::~EraseThread() { Join(); }

void EraseThread::Start() {
  thread_.Start([this] { Execute(); });
}

void EraseThread::Join() { thread_.Join(); }

void EraseThread::Execute() {
  bool erased = false;
  {
    std::lock_guard drive(driveMutex_);
    // The handle stays open for the whole erase: an immediate command's progress is asked
    // of the drive that runs it. The erase opens the drive afresh and lets it go at its end.
    device_.CloseDevice();
    device_.SetCloseAfterEachCommand(false);
    DeviceCommands commands(device_);
    const Medium medium = commands.GetMedium();
    commands.SetCDSpeed(device_.readSpeed, device_.writeSpeed);
    commands.SetWriteParameters(false, false, false, medium);
    switch (EraseMethodFor(medium)) {
      case EraseMethod::FormatAndZero:
        erased = FormatAndZero(medium);
        break;
      case EraseMethod::Zero:
        erased = ZeroDvdRam();
        break;
      case EraseMethod::Blank:
        erased = BlankDisc();
        break;
    }
    // The drive must still answer for the disc once it is done with it.
    if (!commands.ReadDiscStatus(kDiscInformationLength).Done()) erased = false;
    device_.SetCloseAfterEachCommand(true);
    device_.CloseDevice();
  }
  state_.componentStatus = ComponentStatus::Idle;
  if (done_) done_(!erased);
}

bool EraseThread::FormatAndZero(Medium medium) {
  DeviceCommands commands(device_);
  const auto& list = medium == Medium::BdRe ? kBdReFormatList : kDvdPlusRwFormatList;
  bool good = true;
  // A refused format is no failure in itself: the zero writes that follow decide. A format
  // the drive took must end well.
  if (commands.FormatUnit(kFormatWithList, list).Done() && !WaitUntilReady(commands)) good = false;
  if (!WriteZeros(commands, kZeroPacketsAfterFormat)) good = false;
  if (!commands.SynchronizeCache(false).Done()) good = false;
  // Refused by drives that have nothing to close after a format (BD-RE).
  commands.CloseTrackSession(false, kCloseFinalizeDvdPlusRw, 0);
  return good;
}

bool EraseThread::ZeroDvdRam() {
  DeviceCommands commands(device_);
  bool good = WriteZeros(commands, kZeroPacketsDvdRam);
  if (!commands.SynchronizeCache(false).Done()) good = false;
  return good;
}

bool EraseThread::BlankDisc() {
  DeviceCommands commands(device_);
  if (!commands.Blank(quick_).Done()) return false;
  return WaitUntilReady(commands);
}

}  // namespace multirecorder
