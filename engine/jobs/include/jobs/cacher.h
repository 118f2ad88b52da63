#pragma once
// ICacher: reads a compilation's burn items ahead, on a thread of its own, into a ring of
// 64 KiB blocks that the write task empties at the recorder's pace.
//
// The consumer's side, on one thread (the write task's):
//   Start once; WaitForFill / GetFillRatio / IsFinished while pre-filling; then repeatedly
//   GetBlock (or WaitForData first), write, ReleaseBlock; HasReadError between blocks;
//   SetPollInterval at will; Stop once at the end, whatever happened; GetDataError after the
//   disc is closed.
// End of data: check IsFinished first, then GetBlock. Once IsFinished has answered true,
// GetBlock hands out every block that still holds units, the last partial one included, and
// answers a block of 0 units only when nothing is left. (The other order may miss a block
// that the worker committed between the two calls.)
//
// Hand-out rules: a block is handed out only once the worker no longer writes into it. 2048-byte
// units go out as whole blocks of 32 units (64 KiB), except where the stream changes to
// another unit size and at the very end; blocks of other units (2352 and the like) go out as
// soon as the worker has moved on from them, which it does at its next commit when the
// consumer asked for such a block and found only the one being filled.
#include <cstdint>
#include <memory>

#include "core/exception.h"
#include "platform/clock.h"
#include "vxdata.h"

class BurnItemList;
class CallBacks;

namespace Projects {

// What a reader throws when its source answered with a result code of its own (the caller's
// data callback): the write task ends with that code instead of a read error.
class SourceRefused : public KException {
 public:
  using KException::KException;
};

// A run of units of one size in the cache; a count of 0 means nothing is available now.
struct CacheBlock {
  uint8_t* data = nullptr;
  uint64_t units = 0;
  uint64_t unitSize = 0;
};

class ICacher {
 public:
  static constexpr uint32_t kBlockBytes = 65536;

  virtual ~ICacher() = default;
  // Begins filling; `address` is the sector of the first item. Allocates the cache, halving
  // it down to two blocks while memory cannot be had: with less, KException VX_GENERAL_ERROR
  // and nothing runs.
  virtual void Start(uint32_t address) = 0;
  // Stops filling, waits for the worker, frees the cache.
  virtual void Stop() = 0;
  // The byte size of the whole data stream, as given at construction.
  virtual uint64_t GetTotalSize() const = 0;
  // Filled bytes over capacity, 0..1.
  virtual float GetFillRatio() const = 0;
  // The oldest cached block that may be handed out; the consumer may use its bytes until it
  // releases them. Never waits.
  virtual CacheBlock GetBlock() = 0;
  // Gives back as many units from the front of the block last handed out as `block` holds.
  // Units left over stay at the front of the block, which is handed out again.
  virtual void ReleaseBlock(const CacheBlock& block) = 0;
  // The longest the worker waits, when the cache is full, before it looks again; a release
  // or Stop wakes it at once.
  virtual void SetPollInterval(uint32_t milliseconds) = 0;
  // The worker has ended: all items read, aborted, or a read error.
  virtual bool IsFinished() const = 0;
  // A reader failed so that the data stream could not go on: the task ends with
  // VX_UNRECOVERED_READ_ERROR.
  virtual bool HasReadError() const = 0;
  // The result of a read error: VX_UNRECOVERED_READ_ERROR, or the code a source refused with.
  virtual int32_t GetReadErrorCode() const { return VX_UNRECOVERED_READ_ERROR; }
  // The first fault of a source that the stream carried over by padding it to its declared
  // length with zeros (VX_CANNOT_OPEN_FILE: a file that could not be opened;
  // VX_UNRECOVERED_READ_ERROR: one that ended early or could not be read whole): the result
  // code the task ends with once the disc is finished, 0 when there was none. Each such fault
  // is also posted as an InfoText naming the item and logged.
  virtual int32_t GetDataError() const = 0;

  // ---- Waits for the consumer, through the clock in force. The data cacher's end early on a
  // commit or when its worker finishes, so a burn loop need not sleep in steps. (The base, for
  // cachers without a condition to wait on, sleeps the timeout unless finished and answers
  // true: look again.)
  // Until GetBlock would hand out a block or the worker has finished; true if either holds.
  virtual bool WaitForData(platform::Duration timeout) { return SleepUnlessFinished(timeout); }
  // Until the fill ratio reaches `ratio` or the worker has finished; true if either holds.
  virtual bool WaitForFill(float ratio, platform::Duration timeout) {
    (void)ratio;
    return SleepUnlessFinished(timeout);
  }

 private:
  bool SleepUnlessFinished(platform::Duration timeout) {
    if (!IsFinished()) platform::GetClock().SleepFor(timeout);
    return true;
  }
};

// `cacheBytes` is the project's CacheSize; the ring gets cacheBytes / 65536 blocks. Nothing is
// allocated and no thread runs until Start. Neither `items` nor `callbacks` is owned.
std::unique_ptr<ICacher> CreateDataProjectCacher(uint64_t cacheBytes, uint64_t totalBytes,
                                                 const BurnItemList& items, CallBacks& callbacks);

}  // namespace Projects
