#pragma once
// Burning one ISO image: a cache thread reads the image in 64 KiB packets into the job's
// packet queue, and a write thread prepares the drive, writes the packets in order from block
// 0 with WRITE (10), closes what the medium needs closed and gives the verdict. Both threads
// are joined by their owner; neither outlives the burner.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "multirecorder/burn_state.h"
#include "multirecorder/commands.h"
#include "multirecorder/device.h"
#include "multirecorder/joined_thread.h"
#include "multirecorder/packet_queue.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace multirecorder {

// A drive that answers busy or not ready is asked again after this, at most kWriteAttempts
// times, while no stop is requested.
inline constexpr auto kWriteRetryDelay = std::chrono::milliseconds(100);
inline constexpr int kWriteAttempts = 5000;
// A "not ready" poll asks every kPollInterval and gives up at kPollDeadline: a drive that
// never becomes ready fails the job instead of holding its slot for ever.
inline constexpr auto kPollInterval = std::chrono::seconds(5);
inline constexpr auto kPollDeadline = std::chrono::minutes(30);
// The packet table's bound: a cache never holds more packets than this.
inline constexpr uint32_t kMaxPackets = 10'000;

// The packets a cache of `cacheBytes` holds, between 1 and kMaxPackets.
uint32_t PacketsForCache(uint64_t cacheBytes);
// A packet of the image bytes `chunk`, padded with zeros to whole blocks.
Packet MakePacket(std::span<const uint8_t> chunk);

// How a poll for a drive that is still busy (an immediate close, format or blank) ended:
// `Ready` is a good status, anything else is a failure of the job.
enum class PollResult { Ready, Failed, NotDelivered, TimedOut, Stopped };
// Asks `command` every kPollInterval while the drive answers "not ready" or busy, until
// kPollDeadline on the platform clock. With a job's `state`, a stop requested ends the wait at
// once, the pause between two tries too.
PollResult PollWhileNotReady(const std::function<CommandResult()>& command,
                             BurnState* state = nullptr);

// Whether a disc whose last session is in `lastSessionState` (READ DISC INFORMATION, bits 3-2)
// holds a closed recording: the session was closed (an empty one follows, open for the next)
// or the disc was finalized. An incomplete session still holds the open track, and a
// reserved or damaged one no recording that can be trusted.
bool RecordingClosed(uint8_t lastSessionState);

// Reads the image into the queue, below normal priority. An image that cannot be read whole stops
// the job with ErrorNumber::ImageReadFailed; nothing stale is ever queued.
class CacheThread {
 public:
  CacheThread(BurnState& state, PacketQueue& queue, platform::files::File image,
              uint64_t imageBytes);
  ~CacheThread();  // joins
  CacheThread(const CacheThread&) = delete;
  CacheThread& operator=(const CacheThread&) = delete;

  void Join();

 private:
  void Execute();

  BurnState& state_;
  PacketQueue& queue_;
  platform::files::File image_;  // closed when the thread ends, on every path
  uint64_t imageBytes_;
  JoinedThread thread_;
};

// Writes the queue to the selected drive and closes the recording, below normal priority. It
// takes the drive for itself for the burn and lets it go before the end: the handle is then
// closed after each command again. The verdict is a failure
// when a write failed, the reader failed, a stop was requested, or the closing did not end
// well: SYNCHRONIZE CACHE, a good status at the end of each poll and a final READ DISC
// INFORMATION (RecordingClosed) decide; the closes that the sequences expect to fail stay
// tolerated.
class WriteThread {
 public:
  // The thread holds `driveMutex` while it uses the drive. `done` is called once, on this
  // thread, after the burner is idle again, the drive is let go and `reader` has ended, so
  // that nothing of the job touches the queue or the drive any more.
  WriteThread(BurnState& state, PacketQueue& queue, CacheThread& reader, ScsiDevice& device,
              std::mutex& driveMutex, std::function<void(bool failed)> done);
  ~WriteThread();  // joins
  WriteThread(const WriteThread&) = delete;
  WriteThread& operator=(const WriteThread&) = delete;

  void Start();
  void Join();
  // Whether the caller runs on this thread (a call from its end event).
  bool IsCurrentThread() const { return thread_.IsCurrent(); }

 private:
  void Execute();
  // Write parameters, speed and, by medium, streaming, time stamp and reserved track; the
  // sessions already on the disc.
  uint8_t PrepareDrive(DeviceCommands& commands);
  // One packet at `lba`, retried while the drive is busy or not ready; false on a failure.
  bool WritePacket(DeviceCommands& commands, uint32_t lba, const Packet& packet);
  // The closing sequence of the medium; false when it did not end well.
  bool CloseRecording(DeviceCommands& commands, uint8_t sessions);

  BurnState& state_;
  PacketQueue& queue_;
  CacheThread& reader_;
  ScsiDevice& device_;
  std::mutex& driveMutex_;
  std::function<void(bool)> done_;
  JoinedThread thread_;
};

}  // namespace multirecorder
