#pragma once
// The burner: one recorder, driven by the burning stack of this library alone. It lists the
// drives, works on the one selected, burns one ISO image to it, quick-erases it and ejects
// it. The multi-recorder tool holds one per slot; the burners share nothing but the ASPI
// module when that is the way to the drives.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "multirecorder/burn_state.h"
#include "multirecorder/device.h"

namespace multirecorder {

class PacketQueue;
class CacheThread;
class WriteThread;
class EraseThread;

// The read-ahead cache, in MiB: at least 2, and at most what the packet table holds
// (kMaxPackets packets of 64 KiB, 625 MiB). A value out of range is brought into it.
inline constexpr uint32_t kMinCacheMiB = 2;
inline constexpr uint32_t kMaxCacheMiB = 625;
inline constexpr uint32_t kDefaultCacheMiB = 32;
constexpr uint32_t ClampCacheMiB(uint32_t mib) {
  return mib < kMinCacheMiB ? kMinCacheMiB : mib > kMaxCacheMiB ? kMaxCacheMiB : mib;
}

// How BurnISOImage ended. `Started`: exactly one write-done event follows, on the write
// thread. `AbortedBeforeWriting`: its one write-done event (a failure) has already come, on
// the caller's thread, before BurnISOImage returns. `Refused` (an image that cannot be opened
// or holds no data, nothing sent to the drive): no event, so the caller ends the slot itself.
enum class BurnStart { Started, AbortedBeforeWriting, Refused };

class RecorderBurner {
 public:
  // Each called once per job, after ComponentStatus is Idle again and the job's threads have
  // let go of the drive and the queue: on the job's thread, or for a burn stopped before
  // writing on the caller of BurnISOImage. A job calls the handler that OnWriteDone or
  // OnEraseDone held when it started; changing them later concerns the next job. The next job
  // may be started from inside the event: the thread that calls it is kept and joined by the
  // next job's start or by the destructor, on another thread. The burner must not be freed
  // from inside its own event: its thread cannot be joined by itself, and the process is
  // ended with a message saying so.
  using WriteDoneEvent = std::function<void(bool writeFailed)>;
  using EraseDoneEvent = std::function<void(bool eraseFailed)>;

  RecorderBurner();
  // Stops a burn whose threads run, waits for the job's end and for an eject in progress,
  // then closes the drive. It cannot wait for a BurnISOImage still running on another thread
  // (the cache filling) or a start on another thread: the caller joins the threads that use
  // the burner first.
  ~RecorderBurner();
  RecorderBurner(const RecorderBurner&) = delete;
  RecorderBurner& operator=(const RecorderBurner&) = delete;

  // Lists the drives: with `noInternalAspi`, through the ASPI module (`aspiLibrary`, its own
  // name when empty) at once; else through the pass-through, and through the ASPI module when
  // that finds none. True when a transport is ready. Resets TestWrite; forgets the selection.
  bool InitializeASPI(bool noInternalAspi, const std::string& aspiLibrary = {});
  // The display name of drive `index`; empty when `index` is not below DeviceCount().
  std::string GetDeviceName(uint8_t index) const;
  // Works on drive `index` from now on; false when it is out of range or does not identify.
  bool SelectDevice(uint8_t index);
  // START STOP UNIT, eject; true when the drive took it. Serialised with the burner's other
  // uses of the drive.
  bool EjectMedium(bool immediate);
  // Starts the erase thread and returns; the end comes as OnEraseDone (the handler it holds
  // now).
  bool Blankora(bool quick);
  // Opens the image and refuses one that holds no data (or is no plain file), clears the stop
  // request and the verdict, takes the handler OnWriteDone holds now, waits for a drive that
  // is still busy or becoming ready, detects the medium, then starts the cache thread and
  // waits, honouring a stop, until the cache is primed; then starts the write thread. Blocks
  // the caller while the cache fills.
  // A stop asked for before the request is cleared would be lost with it: `stopRequested`,
  // when given, is asked right after the clearing and a true answer stops the burn as
  // AbortOperation does. A caller that sets its own flag before it calls AbortOperation, and
  // passes a test of that flag here, loses no stop whatever the order of the two.
  BurnStart BurnISOImage(const std::string& fileName,
                         const std::function<bool()>& stopRequested = {});
  // Asks the burn in hand to stop and returns at once; the end comes as OnWriteDone, a
  // failure. An erase runs to its end.
  void AbortOperation();

  uint32_t CacheSize() const { return cacheMiB_; }  // MiB
  void SetCacheSize(uint32_t mib) { cacheMiB_ = ClampCacheMiB(mib); }
  bool BurnProof() const { return device_.burnProof; }
  void SetBurnProof(bool on) { device_.burnProof = on; }
  bool TestWrite() const { return device_.testWrite; }
  void SetTestWrite(bool on) { device_.testWrite = on; }
  // False leaves CD and DVD+R discs open for a further session.
  bool FinalizeDisc() const { return device_.finalizeDisc; }
  void SetFinalizeDisc(bool on) { device_.finalizeDisc = on; }
  uint16_t DeviceCount() const { return device_.DeviceCount(); }
  multirecorder::ComponentStatus ComponentStatus() const { return state_.componentStatus; }
  uint32_t ImageSize() const { return state_.totalImageSize; }  // blocks
  uint32_t BlocksWritten() const { return state_.blocksWritten; }
  multirecorder::ErrorNumber ErrorNumber() const { return state_.errorNumber; }

  WriteDoneEvent OnWriteDone;
  EraseDoneEvent OnEraseDone;

 private:
  // Joins the threads of the last job, which have all reported. A job thread that calls it
  // from its own end event is kept aside instead, and joined by the next call on another
  // thread.
  void ReapJob();

  ScsiDevice device_;
  BurnState state_;
  uint32_t cacheMiB_ = kDefaultCacheMiB;
  std::mutex deviceMutex_;  // one user of the drive at a time: a job, or an eject
  std::mutex jobMutex_;     // the job's queue and threads, between a stop and a job's start or end
  std::unique_ptr<PacketQueue> queue_;
  std::unique_ptr<CacheThread> cacheThread_;
  std::unique_ptr<WriteThread> writeThread_;
  std::unique_ptr<EraseThread> eraseThread_;
  // A job thread that started the next job, or asked for a reap, from its own end event.
  std::unique_ptr<WriteThread> endedWriter_;
  std::unique_ptr<EraseThread> endedEraser_;
};

}  // namespace multirecorder
