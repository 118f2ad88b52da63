#include "multirecorder/burner.h"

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
      state_.aborted = true;
      queue_->Stop();
    }
  }
  ReapJob();
  std::lock_guard drive(deviceMutex_);  // an eject in progress
  device_.CloseDevice();
}

void RecorderBurner::ReapJob() {
  // The writer joins the reader before it reports; the reader alone is left only by a burn
  // stopped before writing, which joined it already.
  if (writeThread_) writeThread_->Join();
  if (cacheThread_) cacheThread_->Join();
  if (eraseThread_) eraseThread_->Join();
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
  eraseThread_ =
      std::make_unique<EraseThread>(state_, device_, deviceMutex_, quick, [this](bool failed) {
        if (OnEraseDone) OnEraseDone(failed);
      });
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
  if (stopRequested && stopRequested()) AbortOperation();
  state_.totalImageSize = static_cast<uint32_t>(BlocksFor(*bytes));
  {
    std::lock_guard drive(deviceMutex_);
    // The job opens the drive afresh, so that it meets the drive and the disc as they are now,
    // and keeps it open to its end. The drive may still be busy or spinning up.
    device_.CloseDevice();
    device_.SetCloseAfterEachCommand(false);
    DeviceCommands commands(device_);
    PollWhileNotReady([&] { return commands.TestUnitReady(); },
                      [this] { return state_.aborted.load(); });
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
      device_.CloseDevice();
    }
    state_.componentStatus = ComponentStatus::Idle;
    if (OnWriteDone) OnWriteDone(true);
    return BurnStart::AbortedBeforeWriting;
  }
  {
    std::lock_guard job(jobMutex_);
    writeThread_ = std::make_unique<WriteThread>(state_, *queue_, *cacheThread_, device_,
                                                 deviceMutex_, [this](bool failed) {
                                                   if (OnWriteDone) OnWriteDone(failed);
                                                 });
    writeThread_->Start();
  }
  return BurnStart::Started;
}

void RecorderBurner::AbortOperation() {
  std::lock_guard job(jobMutex_);
  state_.errorNumber = ErrorNumber::Aborted;
  state_.componentStatus = ComponentStatus::AbortRequested;
  state_.aborted = true;
  if (queue_) queue_->Stop();
}

}  // namespace multirecorder
