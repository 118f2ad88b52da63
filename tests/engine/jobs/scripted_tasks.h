#pragma once
// Tasks and verifiers that do what a test tells them, for jobs run on a thread of their own.
// What they did is kept in a state that the test shares, so that it outlives the job that
// owns them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "jobs/task.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace jobtest {

// The ASCII text of an event, for comparing; null is empty.
inline std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += static_cast<char>(*text);
  return narrow;
}

// Lines in the order they were added, from any thread.
class Journal {
 public:
  void Add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  void Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
  }
  std::vector<std::string> Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

// What happened to a task or verifier, and a way to wait for it to start.
class Probe {
 public:
  void Started() {
    std::lock_guard guard(lock_);
    ++runs_;
    changed_.notify_all();
  }
  void WaitUntilStarted() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return runs_ > 0; });
  }
  void Finished() { finished_ = true; }
  void Aborted() {
    std::lock_guard guard(lock_);
    aborted_ = true;
    changed_.notify_all();
  }
  // Waits until aborted, calling `tick` every millisecond of the clock meanwhile.
  void WaitForAbort(const std::function<void()>& tick) {
    std::unique_lock guard(lock_);
    while (!aborted_) {
      if (!tick) {
        changed_.wait(guard);
        continue;
      }
      guard.unlock();
      tick();
      guard.lock();
      platform::GetClock().WaitFor(changed_, guard, std::chrono::milliseconds(1),
                                   [&] { return aborted_; });
    }
  }
  int Runs() const {
    std::lock_guard guard(lock_);
    return runs_;
  }
  bool IsAborted() const {
    std::lock_guard guard(lock_);
    return aborted_;
  }
  bool IsFinished() const { return finished_; }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int runs_ = 0;
  bool aborted_ = false;
  std::atomic<bool> finished_{false};
};

struct TaskScript {
  int32_t result = VX_OK;     // what Run answers
  bool writes = false;        // what HasWrittenMedium answers
  bool waitForAbort = false;  // Run waits to be aborted, then answers VX_ABORTED_BY_USER
  // Called as Run starts; while Run waits to be aborted, again every millisecond.
  std::function<void()> during{};
};

class ScriptedTask final : public Projects::ITask {
 public:
  ScriptedTask(std::string name, TaskScript script, std::shared_ptr<Journal> journal = nullptr,
               std::shared_ptr<Probe> probe = std::make_shared<Probe>())
      : name_(std::move(name)),
        script_(std::move(script)),
        journal_(std::move(journal)),
        probe_(std::move(probe)) {}

  int32_t Run(DrvLib::MMDevice&) override {
    if (journal_) journal_->Add("run " + name_);
    probe_->Started();
    if (script_.during) script_.during();
    int32_t result = script_.result;
    if (script_.waitForAbort) {
      probe_->WaitForAbort(script_.during);
      result = VX_ABORTED_BY_USER;
    }
    probe_->Finished();
    return result;
  }
  bool HasWrittenMedium() const override { return script_.writes; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override { probe_->Aborted(); }

  const std::shared_ptr<Probe>& GetProbe() const { return probe_; }

 private:
  std::string name_;
  TaskScript script_;
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<Probe> probe_;
};

struct VerifierScript {
  bool passes = true;
  bool waitForAbort = false;  // Run waits to be aborted, then fails
  std::function<void()> during{};
};

class ScriptedVerifier final : public Projects::IVerifier {
 public:
  ScriptedVerifier(VerifierScript script, std::shared_ptr<Journal> journal = nullptr,
                   std::shared_ptr<Probe> probe = std::make_shared<Probe>())
      : script_(std::move(script)), journal_(std::move(journal)), probe_(std::move(probe)) {}

  bool Run(DrvLib::MMDevice&) override {
    if (journal_) journal_->Add("verify");
    probe_->Started();
    if (script_.during) script_.during();
    bool passes = script_.passes;
    if (script_.waitForAbort) {
      probe_->WaitForAbort(nullptr);
      passes = false;
    }
    probe_->Finished();
    return passes;
  }
  void Abort() override { probe_->Aborted(); }

 private:
  VerifierScript script_;
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<Probe> probe_;
};

}  // namespace jobtest
