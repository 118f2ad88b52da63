#pragma once
// The thread of a job's worker (the cache, write and erase threads): started once by its
// owner and joined, never detached.
#include <functional>
#include <thread>

namespace multirecorder {

class JoinedThread {
 public:
  JoinedThread() = default;
  ~JoinedThread() { Join(); }
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;

  void Start(std::function<void()> body) { thread_ = std::thread(std::move(body)); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Whether the caller runs on this thread (an end event does).
  bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

 private:
  std::thread thread_;
};

}  // namespace multirecorder
