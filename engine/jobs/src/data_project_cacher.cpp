// Projects::DataProjectCacher: the one cacher. Its worker reads the burn items in list order into
// the block ring; the write task takes the blocks from the other end.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "cache_block_ring.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/threads.h"
#include "filesystems/burn_item.h"
#include "jobs/cacher.h"
#include "vxdata.h"

namespace Projects {

namespace {

constexpr uint64_t kDataUnit = 2048;
constexpr uint32_t kDefaultPollMs = 10;
// A worker that waits for space is woken once this part of the ring is free.
constexpr uint64_t kWakeDivisor = 4;

}  // namespace

class DataProjectCacher final : public ICacher, private KThread {
 public:
  DataProjectCacher(uint64_t cacheBytes, uint64_t totalBytes, const BurnItemList& items,
                    CallBacks& callbacks)
      : cacheBytes_(cacheBytes), totalBytes_(totalBytes), items_(items), callbacks_(callbacks) {}
  ~DataProjectCacher() override { Stop(); }

  void Start(uint32_t address) override;
  void Stop() override;
  uint64_t GetTotalSize() const override { return totalBytes_; }
  float GetFillRatio() const override;
  CacheBlock GetBlock() override;
  void ReleaseBlock(const CacheBlock& block) override;
  void SetPollInterval(uint32_t milliseconds) override { pollMs_ = milliseconds; }
  bool IsFinished() const override { return finished_; }
  bool HasReadError() const override { return readError_; }
  int32_t GetReadErrorCode() const override { return readErrorCode_; }
  int32_t GetDataError() const override { return dataError_; }
  bool WaitForData(platform::Duration timeout) override;
  bool WaitForFill(float ratio, platform::Duration timeout) override;

 private:
  void Run() override;
  void OnStopRequested() override;

  // One item: its reader from the current address until it ends, then the padding up to its
  // declared length.
  void CacheItem(IBurnItem& item);
  // Space for whole units of `unit`, waiting while the ring is full; empty on abort.
  std::span<uint8_t> WaitForSpace(uint64_t unit);
  void Commit(uint64_t units);
  // `units` zero units; false on abort.
  bool PutZeros(uint64_t units, uint64_t unit);
  void ReportDataError(const IBurnItem& item, int32_t code);
  // Under lock_: leaves the write block the consumer waits for, unless it holds 2048-byte
  // units, which go out in whole blocks.
  void MoveOnForConsumer();
  void Finish();

  // Under lock_: the read block when the consumer may have it, else an empty block.
  CacheBlock HandOut();
  // Under lock_: HandOut would give a block (it asks nothing of the worker).
  bool CanHandOut() const;
  float FillRatio() const;
  // Under lock_: what the waiting consumer waits for holds now.
  bool ConsumerSatisfied() const;
  // Under lock_: the worker waits for space and is to be woken now.
  bool WorkerMayGoOn(bool consumerWaits) const;

  // What the consumer waits for, so that the worker wakes it only once that holds.
  enum class Awaited { Nothing, Data, Fill };

  const uint64_t cacheBytes_;
  const uint64_t totalBytes_;
  const BurnItemList& items_;
  CallBacks& callbacks_;

  // Guards the ring's indexes and counts, sealRequested_ and handedOut_. The bytes of a block
  // are written by the worker only in space it was offered and read by the consumer only in a
  // block handed out, without the lock.
  mutable std::mutex lock_;
  std::condition_variable spaceFreed_;  // a release, or the abort
  std::condition_variable dataAdded_;   // a commit, or the end
  CacheBlockRing ring_;
  bool sealRequested_ = false;  // the consumer waits for the block being filled
  bool handedOut_ = false;      // GetBlock gave the read block since the last release
  Awaited awaited_ = Awaited::Nothing;
  float awaitedFill_ = 0;
  uint64_t awaitedUnit_ = 0;  // the unit the worker waits for space for; 0 while it does not

  uint32_t address_ = 0;  // the worker's
  std::atomic<uint32_t> pollMs_{kDefaultPollMs};
  std::atomic<bool> abort_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> readError_{false};
  std::atomic<int32_t> readErrorCode_{VX_UNRECOVERED_READ_ERROR};
  std::atomic<int32_t> dataError_{0};
};

void DataProjectCacher::Start(uint32_t address) {
  {
    std::lock_guard guard(lock_);
    // Once only: a second Start would free the ring under a running worker.
    if (ring_.GetBlockCount() != 0 || finished_) return;
    if (!ring_.Allocate(cacheBytes_ / CacheBlockRing::kBlockBytes)) {
      throw KException(VX_GENERAL_ERROR, u"Not enough memory for the data cache");
    }
  }
  address_ = address;
  if (!KThread::Start(KThreadAttributes().SetPriority(KThreadPriority::High))) {
    std::lock_guard guard(lock_);
    ring_.Clear();
    throw KException(VX_GENERAL_ERROR, u"The data cache thread could not be started");
  }
}

void DataProjectCacher::Stop() {
  RequestStop();
  Join();
  std::lock_guard guard(lock_);
  ring_.Clear();
  handedOut_ = false;
}

void DataProjectCacher::OnStopRequested() {
  {
    std::lock_guard guard(lock_);
    abort_ = true;
  }
  spaceFreed_.notify_all();
}

float DataProjectCacher::FillRatio() const {
  const uint64_t capacity = ring_.GetCapacityBytes();
  return capacity ? static_cast<float>(ring_.GetFilledBytes()) / static_cast<float>(capacity) : 0;
}

float DataProjectCacher::GetFillRatio() const {
  std::lock_guard guard(lock_);
  return FillRatio();
}

CacheBlock DataProjectCacher::HandOut() {
  if (ring_.GetBlockCount() == 0) return {nullptr, 0, kDataUnit};
  const CacheBlockRing::Block& block = ring_.ReadBlock();
  if (block.units == 0) return {nullptr, 0, kDataUnit};
  // A block that is not the write block was left by the worker because it was full, because
  // another unit size followed, or because the consumer asked for it (never for 2048-byte
  // units): a short block of 2048-byte units is thus the end of a run of them. The write block
  // itself goes out only when full or once the worker has ended.
  if (!ring_.IsReadBlockSealed() && !finished_) {
    if (block.unitSize != kDataUnit) sealRequested_ = true;
    return {nullptr, 0, kDataUnit};
  }
  handedOut_ = true;
  return {block.data, block.units, block.unitSize};
}

bool DataProjectCacher::CanHandOut() const {
  if (ring_.GetBlockCount() == 0 || ring_.ReadBlock().units == 0) return false;
  return ring_.IsReadBlockSealed() || finished_;
}

bool DataProjectCacher::ConsumerSatisfied() const {
  switch (awaited_) {
    case Awaited::Data:
      return CanHandOut();
    case Awaited::Fill:
      return FillRatio() >= awaitedFill_;
    case Awaited::Nothing:
      break;
  }
  return false;
}

CacheBlock DataProjectCacher::GetBlock() {
  std::lock_guard guard(lock_);
  return HandOut();
}

void DataProjectCacher::ReleaseBlock(const CacheBlock& block) {
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    if (!handedOut_ || block.units == 0) return;
    handedOut_ = false;
    ring_.Consume(std::min(block.units, ring_.ReadBlock().units));
    wake = WorkerMayGoOn(false);
  }
  if (wake) spaceFreed_.notify_all();
}

bool DataProjectCacher::WorkerMayGoOn(bool consumerWaits) const {
  // Only a worker that waits for space, and only once it has some.
  if (awaitedUnit_ == 0 || !ring_.CanOffer(awaitedUnit_)) return false;
  // A worker woken for every block that is given back reads one block at each wake-up; woken
  // once a quarter of the ring is free, it fills that quarter in one go. A consumer that is
  // about to wait for data lets it go on whatever room there is.
  const uint64_t capacity = ring_.GetCapacityBytes();
  return consumerWaits || capacity - ring_.GetFilledBytes() >= capacity / kWakeDivisor;
}

bool DataProjectCacher::WaitForData(platform::Duration timeout) {
  std::unique_lock guard(lock_);
  awaited_ = Awaited::Data;
  if (WorkerMayGoOn(true)) spaceFreed_.notify_all();
  const bool result = platform::GetClock().WaitFor(
      dataAdded_, guard, timeout, [&] { return finished_ || HandOut().units > 0; });
  awaited_ = Awaited::Nothing;
  return result;
}

bool DataProjectCacher::WaitForFill(float ratio, platform::Duration timeout) {
  std::unique_lock guard(lock_);
  awaited_ = Awaited::Fill;
  awaitedFill_ = ratio;
  const bool result = platform::GetClock().WaitFor(
      dataAdded_, guard, timeout, [&] { return finished_ || FillRatio() >= ratio; });
  awaited_ = Awaited::Nothing;
  return result;
}

// ---- The worker

void DataProjectCacher::Run() {
  callbacks_.GetLogger().Line(u"Data caching started");
  for (const auto& item : items_) {
    // Whatever a reader throws stays on this thread: it ends caching as a read error.
    try {
      CacheItem(*item);
    } catch (const SourceRefused& e) {
      callbacks_.GetLogger().Line(core::Format(u"Data caching: the source answered %d", e.Code()));
      readErrorCode_ = e.Code();
      readError_ = true;
    } catch (const KException& e) {
      callbacks_.GetLogger().Line(
          core::Format(u"Data caching: exception %d: %ls", e.Code(), e.Message()));
      readError_ = true;
    } catch (const std::exception& e) {
      callbacks_.GetLogger().Line(core::Format(u"Data caching: exception: %hs", e.what()));
      readError_ = true;
    } catch (...) {
      callbacks_.GetLogger().Line(u"Data caching: unknown exception");
      readError_ = true;
    }
    if (readError_) {
      callbacks_.GetLogger().Line(
          KWideString(u"An I/O error has occurred while reading the file ") + item->GetName());
    }
    if (abort_ || readError_) break;
  }
  Finish();
}

void DataProjectCacher::CacheItem(IBurnItem& item) {
  std::unique_ptr<IReader> reader = item.CreateReader(address_);
  if (!reader) return;
  callbacks_.PostBurnFile(item.GetName());
  const uint64_t unit = reader->GetBlockSize();
  if (unit == 0 || unit > CacheBlockRing::kBlockBytes) {
    throw KException(VX_GENERAL_ERROR, core::Format(u"Reader unit of %u bytes", unit));
  }
  uint64_t units = 0;
  for (bool first = true;; first = false) {
    const std::span<uint8_t> space = WaitForSpace(unit);
    if (space.empty()) return;
    int64_t got = reader->Read(space);
    if (got < 0) {
      readError_ = true;
      return;
    }
    got = std::min<int64_t>(got, static_cast<int64_t>(space.size()));
    if (got == 0) {
      if (!first) break;
      got = static_cast<int64_t>(unit);  // an empty item still takes one unit
      std::memset(space.data(), 0, unit);
    }
    const uint64_t whole = (static_cast<uint64_t>(got) + unit - 1) / unit;
    std::memset(space.data() + got, 0, whole * unit - static_cast<uint64_t>(got));
    Commit(whole);
    units += whole;
    if (whole * unit != space.size()) break;  // a short read ends the item
  }

  // A source that delivered less than its declared length is padded, so that every item after
  // it is written at the address the layout gave it.
  int32_t error = reader->GetError();
  const int64_t declared = item.GetSectorCount();
  if (declared != IBurnItem::kUncounted && units < static_cast<uint64_t>(declared)) {
    if (!PutZeros(static_cast<uint64_t>(declared) - units, unit)) return;
    if (error == 0) error = VX_UNRECOVERED_READ_ERROR;
  }
  if (error != 0) ReportDataError(item, error);
}

std::span<uint8_t> DataProjectCacher::WaitForSpace(uint64_t unit) {
  std::unique_lock guard(lock_);
  for (;;) {
    if (abort_) return {};
    if (sealRequested_) {
      MoveOnForConsumer();
      if (ConsumerSatisfied()) dataAdded_.notify_all();
    }
    const std::span<uint8_t> space = ring_.GetWriteSpace(unit);
    if (!space.empty()) return space;
    awaitedUnit_ = unit;
    platform::GetClock().WaitFor(spaceFreed_, guard, std::chrono::milliseconds(pollMs_.load()),
                                 [&] { return abort_ || ring_.CanOffer(unit); });
    awaitedUnit_ = 0;
  }
}

void DataProjectCacher::MoveOnForConsumer() {
  sealRequested_ = false;
  if (ring_.WriteBlock().unitSize != kDataUnit) ring_.MoveOn();
}

void DataProjectCacher::Commit(uint64_t units) {
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    ring_.Commit(units);
    address_ += static_cast<uint32_t>(units);
    if (sealRequested_) MoveOnForConsumer();
    // A commit that leaves the consumer still waiting wakes nobody.
    wake = ConsumerSatisfied();
  }
  if (wake) dataAdded_.notify_all();
}

bool DataProjectCacher::PutZeros(uint64_t units, uint64_t unit) {
  while (units > 0) {
    const std::span<uint8_t> space = WaitForSpace(unit);
    if (space.empty()) return false;
    const uint64_t n = std::min<uint64_t>(units, space.size() / unit);
    std::memset(space.data(), 0, n * unit);
    Commit(n);
    units -= n;
  }
  return true;
}

void DataProjectCacher::ReportDataError(const IBurnItem& item, int32_t code) {
  int32_t none = 0;
  dataError_.compare_exchange_strong(none, code);
  const KWideString name = item.GetName();
  callbacks_.GetLogger().Line(core::Format(
      u"An I/O error has occurred while reading the file %ls (%d): the rest of its sectors are "
      u"written as zeros",
      name, code));
  // A file that could not be opened was reported as its reader was made.
  if (code != VX_CANNOT_OPEN_FILE) {
    callbacks_.PostInfoText(callbacks_.Texts().GetText(code) + u": " + name, 0);
  }
}

void DataProjectCacher::Finish() {
  {
    std::lock_guard guard(lock_);
    finished_ = true;
  }
  dataAdded_.notify_all();
}

std::unique_ptr<ICacher> CreateDataProjectCacher(uint64_t cacheBytes, uint64_t totalBytes,
                                                 const BurnItemList& items, CallBacks& callbacks) {
  return std::make_unique<DataProjectCacher>(cacheBytes, totalBytes, items, callbacks);
}

}  // namespace Projects
