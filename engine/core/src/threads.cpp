#include "core/threads.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <system_error>

#include "core/exception.h"
#include "core/sleep.h"
#include "platform/thread_priority.h"
#include "vxdata.h"

// ---- KThread ----------------------------------------------------------------------------

KThread::~KThread() {
  {
    std::lock_guard guard(wakeLock_);
    stopRequested_.store(true, std::memory_order_release);
    woken_ = true;
  }
  wakeCondition_.notify_all();
  Join();
}

bool KThread::Start(const KThreadAttributes& attributes) {
  if (thread_.joinable()) return false;
  {
    std::lock_guard guard(wakeLock_);
    stopRequested_.store(false, std::memory_order_release);
    woken_ = false;
  }
  // Running from here on, so that an owner that starts and at once asks IsRunning is not
  // told that the thread has already ended.
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread(&KThread::Body, this, attributes.Priority());
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void KThread::Body(KThreadPriority priority) {
  id_.store(std::this_thread::get_id(), std::memory_order_release);
  if (priority == KThreadPriority::High) platform::RaiseCurrentThreadPriority();
  // Nothing that goes wrong on an engine thread may end the caller's process: an escaping
  // exception ends this thread alone, which its owner sees as IsRunning turning false.
  try {
    Run();
  } catch (...) {
  }
  running_.store(false, std::memory_order_release);
}

void KThread::RequestStop() {
  {
    std::lock_guard guard(wakeLock_);
    stopRequested_.store(true, std::memory_order_release);
    woken_ = true;
  }
  wakeCondition_.notify_all();
  OnStopRequested();
}

void KThread::Join() {
  if (!thread_.joinable() || IsCurrent()) return;
  thread_.join();
  // Thread ids are reused; an ended thread must not make another one look like it.
  id_.store(std::thread::id{}, std::memory_order_release);
}

bool KThread::IsCurrent() const {
  return id_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void KThread::Wake() {
  {
    std::lock_guard guard(wakeLock_);
    // A wake-up already pending ends the next wait as it is; a thread that does not wait
    // finds the flag when it does.
    if (woken_) return;
    woken_ = true;
    if (!waiting_) return;
  }
  wakeCondition_.notify_all();
}

bool KThread::WaitForWake(platform::TimePoint deadline) {
  std::unique_lock lock(wakeLock_);
  waiting_ = true;
  const bool woken =
      platform::GetClock().WaitUntil(wakeCondition_, lock, deadline, [this] { return woken_; });
  waiting_ = false;
  woken_ = false;
  return woken;
}

void KThread::Sleep(uint32_t milliseconds) { KUSleep(uint64_t{milliseconds} * 1000); }

// ---- Locks ------------------------------------------------------------------------------

KCriticalSection::KCriticalSection(Type type)
    : mutex_(type == Type::Normal ? decltype(mutex_)(std::in_place_index<0>)
                                  : decltype(mutex_)(std::in_place_index<1>)) {}

void KCriticalSection::Lock() {
  std::visit([](auto& m) { m.lock(); }, mutex_);
}

void KCriticalSection::Unlock() {
  std::visit([](auto& m) { m.unlock(); }, mutex_);
}

bool KCriticalSection::TryLock() {
  return std::visit([](auto& m) { return m.try_lock(); }, mutex_);
}

// ---- KBarrier ---------------------------------------------------------------------------

KBarrier::KBarrier(int count) : count_(std::max(count, 1)), remaining_(count_) {}

void KBarrier::Wait() {
  std::unique_lock lock(lock_);
  if (--remaining_ == 0) {
    remaining_ = count_;
    ++cycle_;
    allArrived_.notify_all();
    return;
  }
  // The cycle counter tells a wake-up for this cycle from a spurious one.
  const uint64_t arrivedIn = cycle_;
  allArrived_.wait(lock, [&] { return cycle_ != arrivedIn; });
}

// ---- Events -----------------------------------------------------------------------------

void KCondition::NotifyAll() {
  std::lock_guard guard(lock_);
  changed_.notify_all();
}

bool KEvent::IsSet() { return State(); }

bool KEvent::State() {
  std::lock_guard guard(lock_);
  return set_;
}

void KEvent::SetState(bool set) {
  std::lock_guard guard(lock_);
  set_ = set;
}

void KEvent::Set() {
  SetState(true);
  NotifyConditions();
}

void KEvent::Reset() { SetState(false); }

void KEvent::AddCondition(KCondition& condition) {
  std::lock_guard guard(conditionsLock_);
  conditions_.push_back(&condition);
}

void KEvent::NotifyConditions() {
  std::lock_guard guard(conditionsLock_);
  for (KCondition* condition : conditions_) condition->NotifyAll();
}

KSemaphore::KSemaphore(uint32_t initialCount, uint32_t maximum)
    : KEvent(std::min(initialCount, maximum) != 0),
      count_(std::min(initialCount, maximum)),
      maximum_(maximum) {}

bool KSemaphore::IsSet() {
  std::lock_guard guard(lock_);
  if (count_ == 0) return State();
  if (--count_ == 0) SetState(false);
  return true;
}

bool KSemaphore::Release(uint32_t n) {
  {
    std::lock_guard guard(lock_);
    if (uint64_t{count_} + n > maximum_) return false;
    count_ += n;
    if (count_ == 0) return true;
    SetState(true);
  }
  NotifyConditions();
  return true;
}

size_t KWaitForAnyEvent(std::initializer_list<KEvent*> events, KCondition& condition) {
  std::unique_lock lock(condition.lock_);
  for (;;) {
    size_t index = 0;
    for (KEvent* event : events) {
      if (event->IsSet()) return index;
      ++index;
    }
    condition.changed_.wait(lock);
  }
}

// ---- KCircularBuffer --------------------------------------------------------------------

void KCircularBuffer::Allocate(size_t size) {
  if (size < 2) throw KException(VX_BAD_PARAMETER);
  std::vector<uint8_t> area(size);
  std::lock_guard guard(lock_);
  data_ = std::move(area);
  read_ = write_ = 0;
  endOfData_ = false;
  spaceAvailable_.notify_all();
}

template <typename Copy>
size_t KCircularBuffer::Wrapped(size_t position, size_t count, Copy copy) const {
  // At most two block copies: up to the end of the area, then from its start.
  for (size_t done = 0; done < count;) {
    const size_t run = std::min(count - done, data_.size() - position);
    copy(position, done, run);
    position = (position + run) % data_.size();
    done += run;
  }
  return position;
}

size_t KCircularBuffer::Available() const {
  return write_ >= read_ ? write_ - read_ : write_ + data_.size() - read_;
}

size_t KCircularBuffer::Free() const {
  if (data_.empty()) return 0;
  return write_ < read_ ? read_ - write_ - 1 : data_.size() + read_ - write_ - 1;
}

bool KCircularBuffer::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t sum = 0;
  std::unique_lock lock(lock_);
  if (aborted_) return false;
  while (sum < size) {
    // A writer that waits for room waits for a quarter of the area (or for what it still
    // has), not for a byte: woken for every small read, it would hand the thread back and
    // forth for every file that a reader takes.
    const size_t need = std::max<size_t>(1, std::min(size - sum, data_.size() / 4));
    if (!aborted_ && !endOfData_ && Free() < need) {
      writerNeeds_ = need;
      spaceAvailable_.wait(lock, [&] { return aborted_ || Free() >= need || endOfData_; });
      writerNeeds_ = 0;
    }
    if (aborted_) return false;
    const size_t free = Free();
    if (free == 0) return true;  // the end of data was set: the rest is not wanted
    const size_t m = std::min(free, size - sum);
    write_ = Wrapped(write_, m, [&](size_t at, size_t done, size_t run) {
      std::memcpy(data_.data() + at, bytes + sum + done, run);
    });
    totalWritten_ += m;
    sum += m;
    dataAvailable_.notify_all();
  }
  return true;
}

int32_t KCircularBuffer::Read(void* buffer, size_t size, bool waitForAll) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  const size_t wanted = std::min<size_t>(size, INT32_MAX);
  size_t sum = 0;
  std::unique_lock lock(lock_);
  if (aborted_) return -1;
  while (sum < wanted) {
    dataAvailable_.wait(lock, [&] { return aborted_ || Available() > 0 || endOfData_; });
    if (aborted_) return -1;
    const size_t available = Available();
    if (available == 0) return -1;  // the data ended
    const size_t m = std::min(available, wanted - sum);
    read_ = Wrapped(read_, m, [&](size_t at, size_t done, size_t run) {
      std::memcpy(bytes + sum + done, data_.data() + at, run);
    });
    sum += m;
    if (writerNeeds_ != 0 && Free() >= writerNeeds_) spaceAvailable_.notify_all();
    if (!waitForAll) break;
  }
  return static_cast<int32_t>(sum);
}

void KCircularBuffer::SetEndOfData() {
  std::lock_guard guard(lock_);
  endOfData_ = true;
  WakeBothSides();
}

bool KCircularBuffer::IsEndOfData() const {
  std::lock_guard guard(lock_);
  return endOfData_;
}

void KCircularBuffer::Abort() {
  std::lock_guard guard(lock_);
  aborted_ = true;
  read_ = write_ = 0;
  endOfData_ = false;
  WakeBothSides();
}

void KCircularBuffer::WakeBothSides() {
  spaceAvailable_.notify_all();
  dataAvailable_.notify_all();
}

uint64_t KCircularBuffer::TotalWritten() const {
  std::lock_guard guard(lock_);
  return totalWritten_;
}
