#pragma once
// The engine's threads and the locks and events by which they meet. A thread is never
// cancelled and never detached: its owner asks it to stop, wakes it, and joins it. Every delay
// and deadline goes through platform::GetClock(), so that tests decide how time passes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "platform/clock.h"

enum class KThreadPriority {
  Normal,
  // Job, producer and writer threads: five steps below the highest priority of the default
  // policy, where the system allows it.
  High,
};

class KThreadAttributes {
 public:
  KThreadAttributes& SetPriority(KThreadPriority priority) {
    priority_ = priority;
    return *this;
  }
  KThreadPriority Priority() const { return priority_; }

 private:
  KThreadPriority priority_ = KThreadPriority::Normal;
};

// A thread whose body is Run. The owner starts it, may wake it, and stops it with Stop: the
// stop flag is set, OnStopRequested lets the class wake whatever else Run waits on, and the
// thread is joined. A class whose Run uses its own members calls Stop in its destructor, since
// those members are gone by the time ~KThread runs.
class KThread {
 public:
  KThread() = default;
  virtual ~KThread();
  KThread(const KThread&) = delete;
  KThread& operator=(const KThread&) = delete;

  // False when the thread could not be created, or when an earlier one was not joined yet.
  bool Start(const KThreadAttributes& attributes = {});
  // Sets the stop flag and wakes the thread; Run is expected to return soon after.
  void RequestStop();
  // Waits for the thread to end. Nothing when it was never started, or when called on the
  // thread itself (a thread cannot wait for its own end).
  void Join();
  void Stop() {
    RequestStop();
    Join();
  }

  // Between the start of Run and its return.
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  bool IsStopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
  // The caller runs on this thread.
  bool IsCurrent() const;
  // Ends the thread's current or next WaitForWake.
  void Wake();

  // Sleeps through the clock in force (KUSleep).
  static void Sleep(uint32_t milliseconds);
  static void Yield() { std::this_thread::yield(); }

 protected:
  virtual void Run() = 0;
  // Called by RequestStop on the requesting thread, after the flag is set.
  virtual void OnStopRequested() {}
  // Waits until Wake or RequestStop has been called since the last wait ended, or until the
  // deadline passes. True when woken, false at the deadline.
  bool WaitForWake(platform::TimePoint deadline);

 private:
  void Body(KThreadPriority priority);

  std::thread thread_;
  // Set by the thread itself: thread_ may still be being assigned when the thread first runs.
  std::atomic<std::thread::id> id_{};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex wakeLock_;
  std::condition_variable wakeCondition_;
  bool woken_ = false;    // guarded by wakeLock_
  bool waiting_ = false;  // in WaitForWake; guarded by wakeLock_
};

// A lock, plain or recursive. The engine lock, the dispatcher, the log and the device manager
// use the recursive kind; a plain one is for locks that never nest.
class KCriticalSection {
 public:
  enum class Type { Normal, Recursive };

  explicit KCriticalSection(Type type = Type::Recursive);
  KCriticalSection(const KCriticalSection&) = delete;
  KCriticalSection& operator=(const KCriticalSection&) = delete;

  void Lock();
  void Unlock();
  bool TryLock();

  // For std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool try_lock() { return TryLock(); }

 private:
  std::variant<std::mutex, std::recursive_mutex> mutex_;
};

class KMutex : public KCriticalSection {
 public:
  KMutex() : KCriticalSection(Type::Normal) {}
};

class KRecursiveMutex : public KCriticalSection {
 public:
  KRecursiveMutex() : KCriticalSection(Type::Recursive) {}
};

// Holds a lock for its own lifetime.
class KScopedLock {
 public:
  explicit KScopedLock(KCriticalSection& lock) : lock_(lock) { lock_.Lock(); }
  ~KScopedLock() { lock_.Unlock(); }
  KScopedLock(const KScopedLock&) = delete;
  KScopedLock& operator=(const KScopedLock&) = delete;

 private:
  KCriticalSection& lock_;
};

// Lets a fixed number of threads wait for each other, cycle after cycle.
class KBarrier {
 public:
  explicit KBarrier(int count);
  // Returns when all threads of the current cycle have arrived.
  void Wait();

 private:
  std::mutex lock_;
  std::condition_variable allArrived_;
  const int count_;
  int remaining_;
  uint64_t cycle_ = 0;
};

class KEvent;

// What a waiter in KWaitForAnyEvent sleeps on. It is registered with every event it waits for
// (KEvent::AddCondition) and must outlive them.
class KCondition {
 public:
  KCondition() = default;
  KCondition(const KCondition&) = delete;
  KCondition& operator=(const KCondition&) = delete;

  void NotifyAll();

 private:
  friend size_t KWaitForAnyEvent(std::initializer_list<KEvent*> events, KCondition& condition);
  std::mutex lock_;
  std::condition_variable changed_;
};

// A flag that threads wait for through KWaitForAnyEvent.
class KEvent {
 public:
  explicit KEvent(bool initiallySet = false) : set_(initiallySet) {}
  virtual ~KEvent() = default;
  KEvent(const KEvent&) = delete;
  KEvent& operator=(const KEvent&) = delete;

  // Whether the event is set. KSemaphore takes one unit when it answers true.
  virtual bool IsSet();
  // Sets the state, then notifies every registered condition in registration order.
  void Set();
  // Clears the state; nobody is notified.
  void Reset();
  void AddCondition(KCondition& condition);

 protected:
  // Notifies the registered conditions; called with no event lock held, so that a waiter
  // (which holds its condition's lock while it tests events) never meets locks in the
  // opposite order.
  void NotifyConditions();
  void SetState(bool set);
  bool State();

 private:
  std::mutex lock_;
  bool set_;
  std::mutex conditionsLock_;
  std::vector<KCondition*> conditions_;
};

// A counting semaphore that KWaitForAnyEvent can wait for.
class KSemaphore : public KEvent {
 public:
  // The count starts at the smaller of initialCount and maximum.
  KSemaphore(uint32_t initialCount, uint32_t maximum);

  // Takes one unit when there is one. With none, answers whether the event was set directly.
  bool IsSet() override;
  // Adds n units; false, and nothing changes, when that would pass the maximum.
  bool Release(uint32_t n = 1);

 private:
  std::mutex lock_;  // taken before the event's own lock
  uint32_t count_;
  const uint32_t maximum_;
};

// The index of the first event, in list order, whose IsSet answers true; waits on the
// condition until one does. A notification between the test and the wait is never lost: the
// condition's lock is held from before the test until the wait releases it.
size_t KWaitForAnyEvent(std::initializer_list<KEvent*> events, KCondition& condition);

// A byte ring between one producer thread and one consumer thread. Its capacity is fixed by
// Allocate; one byte always stays free, so it holds at most capacity - 1 bytes.
class KCircularBuffer {
 public:
  KCircularBuffer() = default;
  KCircularBuffer(const KCircularBuffer&) = delete;
  KCircularBuffer& operator=(const KCircularBuffer&) = delete;

  // Replaces the data area by an empty one of `size` bytes (at least 2) and clears the end of
  // data. An aborted buffer stays aborted.
  void Allocate(size_t size);
  // Stores all of data, waiting for space. False when the buffer is aborted; true once all
  // bytes are stored, or when the end of data was set meanwhile.
  bool Write(const void* data, size_t size);
  // Reads up to `size` bytes (at most INT32_MAX), waiting for data. Without waitForAll it
  // answers after the first bytes it gets; with it, once `size` bytes are read. -1 when the
  // buffer is aborted, or when the data ended before anything (or, with waitForAll, before
  // everything) was read: the remaining data is always read before the end is seen.
  int32_t Read(void* buffer, size_t size, bool waitForAll);
  // The producer has no more data.
  void SetEndOfData();
  bool IsEndOfData() const;
  // Makes every waiting and later Read answer -1 and every Write false, for good.
  void Abort();
  uint64_t TotalWritten() const;

 private:
  size_t Available() const;  // under lock_
  size_t Free() const;       // under lock_
  // Calls copy(area offset, bytes done, run) for the runs of `count` bytes from `position`,
  // wrapping at the end of the area; answers the position after them. Under lock_.
  template <typename Copy>
  size_t Wrapped(size_t position, size_t count, Copy copy) const;
  void WakeBothSides();  // under lock_

  mutable std::mutex lock_;
  std::condition_variable spaceAvailable_;
  std::condition_variable dataAvailable_;
  std::vector<uint8_t> data_;
  size_t read_ = 0;
  size_t write_ = 0;
  uint64_t totalWritten_ = 0;
  size_t writerNeeds_ = 0;  // the room a waiting writer waits for; 0 when none waits
  bool endOfData_ = false;
  bool aborted_ = false;
};
