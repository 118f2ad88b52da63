#include "multirecorder/image_writer.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <vector>

#include "platform/thread_priority.h"

namespace multirecorder {

uint32_t PacketsForCache(uint64_t cacheBytes) {
  return static_cast<uint32_t>(std::clamp<uint64_t>(cacheBytes / kPacketSize, 1, kMaxPackets));
}

Packet MakePacket(std::span<const uint8_t> chunk) {
  Packet packet;
  packet.data.assign(BlocksFor(chunk.size()) * kBlockSize, 0);
  std::copy(chunk.begin(), chunk.end(), packet.data.begin());
  return packet;
}

bool RecordingClosed(uint8_t lastSessionState) {
  constexpr uint8_t kSessionEmpty = 0, kSessionComplete = 3;
  return lastSessionState == kSessionEmpty || lastSessionState == kSessionComplete;
}

PollResult PollWhileNotReady(const std::function<CommandResult()>& command, BurnState* state) {
  auto& clock = platform::GetClock();
  const auto deadline = clock.Now() + kPollDeadline;
  for (;;) {
    const auto result = command();
    if (result.Done()) return PollResult::Ready;
    if (result.outcome == CommandResult::Outcome::NotDelivered) return PollResult::NotDelivered;
    if (!result.NotReady() && !result.Busy()) return PollResult::Failed;
    if (state && state->aborted) return PollResult::Stopped;
    if (clock.Now() + kPollInterval > deadline) return PollResult::TimedOut;
    if (state ? state->PauseUnlessStopped(kPollInterval) : (clock.SleepFor(kPollInterval), false))
      return PollResult::Stopped;
  }
}

namespace {

bool IsOneOf(Medium medium, std::initializer_list<Medium> media) {
  return std::find(media.begin(), media.end(), medium) != media.end();
}

// The media whose drives are told the expected speed and the track's end (SET STREAMING).
bool TakesStreaming(Medium medium) {
  return IsOneOf(medium, {Medium::DvdR, Medium::DvdRwRestrictedOverwrite, Medium::DvdRwSequential,
                          Medium::DvdPlusR, Medium::DvdPlusRw, Medium::DvdPlusRDualLayer,
                          Medium::BdRSequential, Medium::BdRRandom, Medium::BdRe, Medium::HdDvdR,
                          Medium::HdDvdRam});
}

UtcTime UtcNow() {
  using namespace std::chrono;
  const sys_seconds now{seconds{platform::UnixTimeNow()}};
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  return {static_cast<int>(date.year()),
          static_cast<int>(unsigned{date.month()}),
          static_cast<int>(unsigned{date.day()}),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

// The drive's buffer is empty once the recording is being closed.
void ClearBufferFields(ScsiDevice& device) {
  device.deviceBufferPosition = 0;
  device.deviceBufferSize = 0;
}

}  // namespace

// ---- the reader ----

CacheThread::CacheThread(BurnState& state, PacketQueue& queue, platform::files::File image,
                         uint64_t imageBytes)
    : state_(state), queue_(queue), image_(std::move(image)), imageBytes_(imageBytes) {
  thread_.Start([this] { Execute(); });
}

CacheThread::~CacheThread() { Join(); }

void CacheThread::Join() { thread_.Join(); }

void CacheThread::Execute() {
  platform::LowerCurrentThreadPriority();
  std::vector<uint8_t> chunk(kPacketSize);
  uint64_t remaining = imageBytes_;
  bool whole = true;
  while (remaining > 0 && !state_.aborted) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(remaining, kPacketSize));
    // A read that fails or comes short (the image shrank) ends the job: the writer never gets
    // bytes the image did not give.
    const auto got = image_.Read(std::span(chunk).first(size));
    if (!got || *got != size) {
      whole = false;
      break;
    }
    if (!queue_.Push(MakePacket(std::span(chunk).first(size)))) break;
    remaining -= size;
  }
  image_.Close();
  if (!whole) {
    state_.errorNumber = ErrorNumber::ImageReadFailed;
    state_.aborted = true;
    queue_.Stop();
  } else if (remaining == 0) {
    queue_.Finish();
  }
}

// ---- the writer ----

WriteThread::WriteThread(BurnState& state, PacketQueue& queue, CacheThread& reader,
                         ScsiDevice& device, std::mutex& driveMutex,
                         std::function<void(bool failed)> done)
    : state_(state),
      queue_(queue),
      reader_(reader),
      device_(device),
      driveMutex_(driveMutex),
      done_(std::move(done)) {}

WriteThread::~WriteThread() { Join(); }

void WriteThread::Start() {
  thread_.Start([this] { Execute(); });
}

void WriteThread::Join() { thread_.Join(); }

void WriteThread::Execute() {
  platform::LowerCurrentThreadPriority();
  bool failed = false;
  {
    std::lock_guard drive(driveMutex_);
    // A stop that came before the writer runs leaves the drive untouched: nothing was
    // written, so there is nothing to close.
    if (state_.aborted) {
      failed = true;
    } else {
      state_.componentStatus = ComponentStatus::Writing;
      ClearBufferFields(device_);
      DeviceCommands commands(device_);
      const uint8_t sessions = PrepareDrive(commands);

      uint32_t lba = 0;
      int untilBufferQuery = 2;
      // A stop ends the loop at the next packet, whatever the queue still holds.
      while (!state_.aborted) {
        auto packet = queue_.Pop();
        if (!packet) break;
        if (!WritePacket(commands, lba, *packet)) {
          // Cancel during retries is a stop like any other; anything else failed the write.
          if (!state_.aborted) {
            failed = true;
            state_.componentStatus = ComponentStatus::WriteFailed;
          }
          state_.aborted = true;
          queue_.Stop();
          break;
        }
        if (--untilBufferQuery < 0) {
          commands.ReadBufferCapacity();
          untilBufferQuery = 5;
        }
        lba += packet->Blocks();
        state_.blocksWritten += packet->Blocks();
      }
      if (!failed) state_.componentStatus = ComponentStatus::Closing;
      if (!CloseRecording(commands, sessions)) failed = true;
    }
    // Between jobs the drive is free for others.
    device_.SetCloseAfterEachCommand(true);
    device_.CloseDevice();
  }
  // The reader stops once the queue is stopped or the image is read; it must be done with
  // the queue before the burner counts as free.
  queue_.Stop();
  reader_.Join();
  if (state_.errorNumber != ErrorNumber::None) failed = true;
  state_.componentStatus = ComponentStatus::Idle;
  if (done_) done_(failed);
}

uint8_t WriteThread::PrepareDrive(DeviceCommands& commands) {
  const Medium medium = device_.medium;
  const auto now = UtcNow();
  commands.SynchronizeCache(false);
  commands.RezeroUnit();
  commands.SetWriteParameters(device_.testWrite, device_.burnProof, false, medium);
  commands.ReadDiscStatus(kDiscInformationLength);
  commands.ReadBufferCapacity();
  const uint32_t startLba = 0;
  // A DVD+R stays open for a further session unless it is to be finalized.
  const bool multisession = medium == Medium::DvdPlusR && !device_.finalizeDisc;
  commands.SetWriteParameters(device_.testWrite, device_.burnProof, multisession, medium);
  commands.SetCDSpeed(device_.readSpeed, device_.writeSpeed);
  if (TakesStreaming(medium)) {
    const uint16_t writeSpeed = commands.CurrentWriteSpeed();
    const uint16_t readSpeed = commands.CurrentReadSpeed();
    if (!commands.ReadTrackInfo(commands.LastTrackNumber()).Done())
      commands.trackInformation.trackSize = startLba + state_.totalImageSize;
    commands.SetStreaming(commands.trackInformation.trackSize.value(), readSpeed, writeSpeed);
  }
  const uint8_t sessions = commands.SessionCount();
  if (medium == Medium::DvdR) {
    commands.SendTimestamp(now);
    commands.ReserveTrack(state_.totalImageSize);
  }
  // The preparation's answers are not the verdict: a drive that refused what it needs
  // refuses the writes that follow.
  return sessions;
}

bool WriteThread::WritePacket(DeviceCommands& commands, uint32_t lba, const Packet& packet) {
  for (int attempt = 1;; ++attempt) {
    const auto result = commands.Write10(lba, static_cast<uint16_t>(packet.Blocks()), packet.data);
    if (result.Done()) return true;
    // Only a drive's "busy" or "not ready, try later" is asked again; a command that never
    // reached the drive, any other sense, a stop or the last attempt ends the burn.
    const bool later = result.Busy() || (result.outcome == CommandResult::Outcome::Failed &&
                                         (result.sense.additionalSenseCode == kAscNotReady ||
                                          result.sense.additionalSenseCode == 0));
    if (!later || attempt >= kWriteAttempts || state_.aborted) return false;
    if (state_.PauseUnlessStopped(kWriteRetryDelay)) return false;
  }
}

bool WriteThread::CloseRecording(DeviceCommands& commands, uint8_t sessions) {
  const Medium medium = device_.medium;
  bool good = true;
  const auto require = [&good](const CommandResult& result) { good = good && result.Done(); };
  const auto pollDiscStatus = [&] {
    if (PollWhileNotReady([&] { return commands.ReadDiscStatus(kDiscStatusPollLength); }) !=
        PollResult::Ready)
      good = false;
  };
  // Track numbers go out modulo 256, as the drive's track field is read.
  const auto track = [sessions](int offset) { return static_cast<uint8_t>(sessions + offset); };

  // Only SYNCHRONIZE CACHE and the polls count here: of the closes, some are expected to be
  // refused (a second track close, a session close after the track's), and the disc's state at
  // the end tells whether the recording was closed.
  switch (medium) {
    case Medium::DvdR:
      require(commands.SynchronizeCache(false));
      ClearBufferFields(device_);
      commands.CloseTrackSession(false, kCloseTrack, track(1));
      commands.CloseTrackSession(false, kCloseTrack, track(2));
      commands.CloseTrackSession(false, kCloseSession, track(3));
      break;
    case Medium::DvdPlusR:
      require(commands.SynchronizeCache(false));
      ClearBufferFields(device_);
      commands.CloseTrackSession(false, kCloseTrack, track(1));
      commands.CloseTrackSession(false, kCloseSession, 0xFF);
      break;
    case Medium::DvdPlusRDualLayer:
      require(commands.SynchronizeCache(false));
      ClearBufferFields(device_);
      commands.CloseTrackSession(false, kCloseTrack, track(1));
      commands.CloseTrackSession(false,
                                 device_.finalizeDisc ? kCloseFinalizeDualLayer : kCloseSession, 0);
      break;
    case Medium::DvdPlusRw:
      require(commands.SynchronizeCache(false));
      ClearBufferFields(device_);
      commands.CloseTrackSession(false, kCloseFinalizeDvdPlusRw, 0xFF);
      break;
    case Medium::DvdRwRestrictedOverwrite:
    case Medium::DvdRwSequential:
      require(commands.SynchronizeCache(false));
      ClearBufferFields(device_);
      commands.CloseTrackSession(false, kCloseTrack, 1);
      commands.CloseTrackSession(true, kCloseSession, 0);
      pollDiscStatus();
      break;
    default: {
      require(commands.SynchronizeCache(true));
      if (medium != Medium::DvdRam) {
        pollDiscStatus();
        if (PollWhileNotReady([&] { return commands.TestUnitReady(); }) != PollResult::Ready)
          good = false;
      }
      ClearBufferFields(device_);
      const bool multisession = !device_.finalizeDisc;
      if (medium == Medium::CdR || medium == Medium::CdRw) {
        commands.SetWriteParameters(device_.testWrite, device_.burnProof, multisession, medium);
        if (!commands.CloseTrackOrSession(false, true).Done()) {
          // A drive that closes no session over an incomplete track has the track closed
          // first, by its number (track 0 names none), and then the session.
          commands.CloseTrackSession(true, kCloseTrack, commands.LastTrackNumber());
          pollDiscStatus();
          commands.CloseTrackOrSession(false, true);
        }
      } else {
        if (!commands.CloseTrackOrSession(true, false).Done())
          commands.CloseTrackOrSession(true, true);
        commands.SetWriteParameters(device_.testWrite, device_.burnProof, multisession, medium);
        if (!commands.CloseTrackOrSession(false, true).Done())
          commands.CloseTrackOrSession(false, false);
      }
      break;
    }
  }
  if (medium != Medium::DvdRam) pollDiscStatus();
  commands.AllowMediumRemoval();
  commands.StartStopUnit(false, true);
  commands.RezeroUnit();
  commands.TestUnitReady();

  const auto info = commands.ReadDiscStatus(kDiscInformationLength);
  if (!info.Done() || !RecordingClosed(commands.discInformation.LastSessionState())) good = false;
  return good;
}

}  // namespace multirecorder
