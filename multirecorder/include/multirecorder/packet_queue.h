#pragma once
// The bounded queue of image packets between a burn's reader and its writer. It owns the
// packets and is the only thing the two threads share besides the stop request: each side
// waits on it through the platform clock and never tests the other's counters itself.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace multirecorder {

inline constexpr size_t kPacketSize = 64 * 1024;
inline constexpr size_t kBlockSize = 2048;

// One packet: whole 2048-byte blocks, the last one of an image padded with zeros.
struct Packet {
  std::vector<uint8_t> data;
  uint32_t Blocks() const { return static_cast<uint32_t>(data.size() / kBlockSize); }
};

class PacketQueue {
 public:
  explicit PacketQueue(size_t capacity) : capacity_(capacity ? capacity : 1) {}

  // Waits for room, then queues `packet`. False, with the packet dropped, once the queue was
  // stopped.
  bool Push(Packet packet);
  // The reader has queued the whole image: the writer takes what is left, then the end.
  void Finish();
  // Stops both sides: waits end, queued packets are dropped, Pop answers nothing.
  void Stop();
  // Waits for the oldest packet. Nothing at the end of the image or once stopped; Stopped()
  // tells the two apart.
  std::optional<Packet> Pop();
  // Waits until the queue is full or the image is read (writing may begin), or it was
  // stopped; true when writing may begin.
  bool WaitPrimed();

  bool Stopped() const;
  size_t Size() const;
  size_t Capacity() const { return capacity_; }

 private:
  bool Primed() const { return finished_ || packets_.size() >= capacity_; }

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Packet> packets_;
  bool finished_ = false;
  bool stopped_ = false;
};

}  // namespace multirecorder
