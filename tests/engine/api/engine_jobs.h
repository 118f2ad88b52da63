#pragma once
// Jobs that the test programs which link the engine in start on it, as its burn and erase
// operations do: a task list on a device that the engine opens, run by a Projects::ThreadedJob.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "../jobs/scripted_tasks.h"
#include "api/pravik.h"
#include "core/exception.h"
#include "jobs/task_list.h"
#include "jobs/threaded_job.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace enginejobs {

// The job's device is the device of `choice`, opened under the engine lock; it holds the drives
// of `held` (by default those of `choice`).
inline int32_t StartJob(NewSDK::Pravik& engine, std::unique_ptr<Projects::TaskList> tasks,
                        const NewSDK::DeviceChoice& choice = NewSDK::DeviceChoice::Index(-1),
                        const NewSDK::DeviceChoice* held = nullptr) {
  KScopedLock lock(engine.Lock());
  try {
    return engine.StartJob(engine.OpenDevice(choice), std::move(tasks), held ? *held : choice);
  } catch (const KException& e) {
    return e.Code();
  }
}

// A job of one task that neither ejects nor verifies.
inline int32_t StartTaskJob(NewSDK::Pravik& engine, std::unique_ptr<Projects::ITask> task,
                            const NewSDK::DeviceChoice& choice = NewSDK::DeviceChoice::Index(-1),
                            const NewSDK::DeviceChoice* held = nullptr) {
  auto tasks = std::make_unique<Projects::TaskList>(false, false, engine.Callbacks());
  tasks->AddTask(std::move(task));
  return StartJob(engine, std::move(tasks), choice, held);
}

// A task that runs until its job is aborted; `during` runs every millisecond meanwhile.
inline std::unique_ptr<jobtest::ScriptedTask> UntilAborted(
    std::shared_ptr<jobtest::Probe> probe = std::make_shared<jobtest::Probe>(),
    std::function<void()> during = nullptr) {
  jobtest::TaskScript script;
  script.waitForAbort = true;
  script.during = std::move(during);
  return std::make_unique<jobtest::ScriptedTask>("until aborted", std::move(script), nullptr,
                                                 std::move(probe));
}

// The engine's time, running a thousand times faster than the wall clock: a drive's wait of
// five seconds passes in five milliseconds, and deadlines still come in the order of the waits
// before them, whatever the engine's other threads wait for meanwhile.
class FastClock final : public platform::Clock {
 public:
  platform::TimePoint Now() override {
    return start_ + (std::chrono::steady_clock::now() - start_) * kFactor;
  }
  void SleepFor(platform::Duration d) override { std::this_thread::sleep_for(d / kFactor); }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 platform::TimePoint deadline, const std::function<bool()>& done) override {
    const auto left = std::min<platform::Duration>(deadline - Now(), std::chrono::hours(24));
    return cv.wait_for(lock, left / kFactor, done);
  }

 private:
  static constexpr int kFactor = 1000;
  const platform::TimePoint start_ = std::chrono::steady_clock::now();
};

// Counts the JobDone events of the engine, from its registration on; since JobDone comes once
// the engine is free, a test that has seen it may start the next job. Destroy it only after
// the engine is gone, or once every JobDone it waits for has come.
class JobEnds {
 public:
  JobEnds() { SetJobDoneEventCallback(&JobEnds::OnJobDone, this); }
  JobEnds(const JobEnds&) = delete;
  JobEnds& operator=(const JobEnds&) = delete;

  void WaitFor(int count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return count_ >= count; });
  }
  int Count() {
    std::lock_guard guard(lock_);
    return count_;
  }

 private:
  static void OnJobDone(void* user) {
    auto& self = *static_cast<JobEnds*>(user);
    std::lock_guard guard(self.lock_);
    ++self.count_;
    self.changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
};

}  // namespace enginejobs
