#pragma once
// ICacher: reads a compilation's burn items ahead, on a thread of its own, into a ring of
// 64 KiB blocks that the write task empties at the recorder's pace.
#include <cstdint>
#include <memory>

class BurnItemList;
class CallBacks;

namespace Projects {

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
  // Begins filling; `address` is the sector of the first item.
  virtual void Start(uint32_t address) = 0;
  // Stops filling, waits for the worker, frees the cache.
  virtual void Stop() = 0;
  // The byte size of the whole data stream, as given at construction.
  virtual uint64_t GetTotalSize() const = 0;
  // Filled bytes over capacity, 0..1.
  virtual float GetFillRatio() const = 0;
  // The oldest cached block; the consumer may use its bytes until it releases them.
  virtual CacheBlock GetBlock() = 0;
  // Gives back as many units from the front of the block last handed out as `block` holds.
  virtual void ReleaseBlock(const CacheBlock& block) = 0;
  // The worker's wait when the cache is full.
  virtual void SetPollInterval(uint32_t milliseconds) = 0;
  // The worker has ended: all items read, aborted, a read error, or no memory.
  virtual bool IsFinished() const = 0;
  // A reader failed so that the data stream could not go on: the task ends with
  // VX_UNRECOVERED_READ_ERROR.
  virtual bool HasReadError() const = 0;
  // The first fault of a source that the stream carried over by padding it to its declared
  // length (a file that could not be opened, or that shrank): the result code the task ends
  // with once the disc is finished, 0 when there was none.
  virtual int32_t GetDataError() const = 0;
};

// `cacheBytes` is the project's CacheSize; the ring gets cacheBytes / 65536 blocks. Nothing is
// allocated and no thread runs until Start. Neither `items` nor `callbacks` is owned.
std::unique_ptr<ICacher> CreateDataProjectCacher(uint64_t cacheBytes, uint64_t totalBytes,
                                                 const BurnItemList& items, CallBacks& callbacks);

}  // namespace Projects
