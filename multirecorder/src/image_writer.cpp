#include "multirecorder/image_writer.h"

#include <algorithm>

namespace multirecorder {

uint32_t PacketsForCache(uint64_t cacheBytes) {
  return static_cast<uint32_t>(std::clamp<uint64_t>(cacheBytes / kPacketSize, 1, kMaxPackets));
}

Packet MakePacket(std::span<const uint8_t> chunk) {
  Packet packet;
  packet.data.assign(BlocksFor(chunk.size()) * kBlockSize, 0);
  std::copy(chunk.begin(), chunk.end(), packet.data.begin());
  return packet;
}

PollResult PollWhileNotReady(const std::function<CommandResult()>& command,
                             const std::function<bool()>& stop) {
  auto& clock = platform::GetClock();
  const auto deadline = clock.Now() + kPollDeadline;
  for (;;) {
    const auto result = command();
    if (result.Done()) return PollResult::Ready;
    if (result.outcome == CommandResult::Outcome::NotDelivered) return PollResult::NotDelivered;
    if (!result.NotReady() && !result.Busy()) return PollResult::Failed;
    if (stop && stop()) return PollResult::Stopped;
    if (clock.Now() + kPollInterval > deadline) return PollResult::TimedOut;
    clock.SleepFor(kPollInterval);
  }
}

}  // namespace multirecorder
