#include "multirecorder/packet_queue.h"

#include "platform/clock.h"

namespace multirecorder {

namespace {

// A wait with no deadline of its own, in slices of the platform clock: the other side ends
// it by a notification, a fake clock by letting the slice pass.
constexpr auto kWaitSlice = std::chrono::seconds(1);

template <typename Done>
void WaitUntilDone(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Done done) {
  auto& clock = platform::GetClock();
  while (!clock.WaitFor(cv, lock, kWaitSlice, done)) {
  }
}

}  // namespace

bool PacketQueue::Push(Packet packet) {
  std::unique_lock lock(mutex_);
  WaitUntilDone(changed_, lock, [&] { return stopped_ || packets_.size() < capacity_; });
  if (stopped_) return false;
  packets_.push_back(std::move(packet));
  changed_.notify_all();
  return true;
}

void PacketQueue::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void PacketQueue::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  packets_.clear();
  changed_.notify_all();
}

std::optional<Packet> PacketQueue::Pop() {
  std::unique_lock lock(mutex_);
  WaitUntilDone(changed_, lock, [&] { return stopped_ || finished_ || !packets_.empty(); });
  if (stopped_ || packets_.empty()) return std::nullopt;
  auto packet = std::move(packets_.front());
  packets_.pop_front();
  changed_.notify_all();
  return packet;
}

bool PacketQueue::WaitPrimed() {
  std::unique_lock lock(mutex_);
  WaitUntilDone(changed_, lock, [&] { return stopped_ || Primed(); });
  return !stopped_;
}

bool PacketQueue::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

size_t PacketQueue::Size() const {
  std::lock_guard lock(mutex_);
  return packets_.size();
}

}  // namespace multirecorder
