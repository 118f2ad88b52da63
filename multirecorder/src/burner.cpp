#include "multirecorder/burner.h"

#include <cstdio>
#include <cstdlib>

#include "multirecorder/commands.h"
#include "multirecorder/erase_thread.h"
#include "multirecorder/image_writer.h"
#include "multirecorder/packet_queue.h"
#include "platform/files.h"

namespace multirecorder {

RecorderBurner::RecorderBurner() = default;

RecorderBurner::~RecorderBurner() {
  {
    std::lock_guard job(jobMutex_);
    if (queue_ && !queue_->Stopped()) {
      state_.errorNumber = ErrorNumber::Aborted;
      state_.RequestStop();
      queue_->Stop();
    }
  }
  ReapJob();
  // What is still kept aside is the calling thread itself: freed from its own end event, the
  // burner would leave its thread with no one to join it.
  if (endedWriter_ || endedEraser_) {
    std::fputs(
        "RecorderBurner freed from inside its own end event: its job thread cannot be "
        "joined\n",
        stderr);
    std::abort();
  }
  std::lock_guard drive(deviceMutex_);  // an eject in progress
  device_.CloseDevice();
}

namespace {

// Joins a job thread, unless the caller runs on it (its end event): that one goes to `aside`,
// whose earlier thread, another one, has been joined already.
template <typename JobThread>
void JoinOrSetAside(std::unique_ptr<JobThread>& thread, std::unique_ptr<JobThread>& aside) {
  if (aside && !aside->IsCurrentThread()) aside.reset();  // joins
  if (!thread) return;
  if (thread->IsCurrentThread()) {
    aside = std::move(thread);
  } else {
    thread->Join();
  }
}

}  // namespace

void RecorderBurner::ReapJob() {
  // The writer joins the reader before it reports; the reader alone is left only by a burn
  // stopped before writing, which joined it already.
  JoinOrSetAside(writeThread_, endedWriter_);
  JoinOrSetAside(eraseThread_, endedEraser_);
  if (cacheThread_) cacheThread_->Join();
  std::lock_guard job(jobMutex_);
  writeThread_.reset();
  cacheThread_.reset();
  queue_.reset();
  eraseThread_.reset();
}

bool RecorderBurner::InitializeASPI(bool noInternalAspi, const std::string& aspiLibrary) {
  ReapJob();
  std::lock_guard drive(deviceMutex_);
  device_.testWrite = false;
  return device_.EnumerateDevices(noInternalAspi, aspiLibrary);
}

std::string RecorderBurner::GetDeviceName(uint8_t index) const {
  const auto* entry = device_.Entry(index);
  return entry ? entry->name : std::string{};
}

bool RecorderBurner::SelectDevice(uint8_t index) {
  std::lock_guard drive(deviceMutex_);
  return device_.SelectDeviceByIndex(index);
}

bool RecorderBurner::EjectMedium(bool immediate) {
  std::lock_guard drive(deviceMutex_);
  return DeviceCommands(device_).EjectMedium(immediate).Done();
}

bool RecorderBurner::Blankora(bool quick) {
  ReapJob();
  state_.componentStatus = ComponentStatus::Erasing;
  device_.quickErase = quick;
  std::lock_guard job(jobMutex_);
  eraseThread_ = std::make_unique<EraseThread>(state_, device_, deviceMutex_, quick, OnEraseDone);
  eraseThread_->Start();
  return true;
}

BurnStart RecorderBurner::BurnISOImage(const std::string& fileName,
                                       const std::function<bool()>& stopRequested) {
  ReapJob();
  state_.totalImageSize = 0;
  // Nothing reaches the drive for an image that cannot be burned: one that cannot be opened,
  // is no plain file, or holds nothing.
  const auto status = platform::files::GetStatus(fileName);
  auto image = status && status->kind == platform::files::Kind::File
                   ? platform::files::File::Open(fileName, platform::files::File::Mode::Read)
                   : std::nullopt;
  const auto bytes = image ? image->Size() : std::nullopt;
  if (!bytes || *bytes == 0) {
    state_.errorNumber = ErrorNumber::CannotOpenImage;
    return BurnStart::Refused;
  }

  // Once, before any thread of the job runs: a stop requested from here on is kept.
  state_.BeginJob();
  const WriteDoneEvent done = OnWriteDone;
  if (stopRequested && stopRequested()) AbortOperation();
  state_.totalImageSize = static_cast<uint32_t>(BlocksFor(*bytes));
  {
    std::lock_guard drive(deviceMutex_);
    // The job opens the drive afresh, so that it meets the drive and the disc as they are now,
    // and keeps it open to its end. The drive may still be busy or spinning up.
    device_.CloseDevice();
    device_.SetCloseAfterEachCommand(false);
    DeviceCommands commands(device_);
    PollWhileNotReady([&] { return commands.TestUnitReady(); }, &state_);
    device_.medium = commands.GetMedium();
  }

  {
    std::lock_guard job(jobMutex_);
    queue_ = std::make_unique<PacketQueue>(PacketsForCache(uint64_t{cacheMiB_} << 20));
    if (state_.aborted) queue_->Stop();
    cacheThread_ = std::make_unique<CacheThread>(state_, *queue_, std::move(*image), *bytes);
  }
  if (!queue_->WaitPrimed()) {
    // Stopped before writing began (a Cancel, or the image could not be read): the drive
    // was only asked what it holds.
    cacheThread_->Join();
    {
      std::lock_guard drive(deviceMutex_);
      device_.SetCloseAfterEachCommand(true);
      device_.CloseDevice();
    }
    state_.componentStatus = ComponentStatus::Idle;
    if (done) done(true);
    return BurnStart::AbortedBeforeWriting;
  }
  {
    std::lock_guard job(jobMutex_);
    writeThread_ =
        std::make_unique<WriteThread>(state_, *queue_, *cacheThread_, device_, deviceMutex_, done);
    writeThread_->Start();
  }
  return BurnStart::Started;
}

void RecorderBurner::AbortOperation() {
  std::lock_guard job(jobMutex_);
  state_.errorNumber = ErrorNumber::Aborted;
  state_.componentStatus = ComponentStatus::AbortRequested;
  state_.RequestStop();
  if (queue_) queue_->Stop();
}

}  // namespace multirecorder
