/*
 * Runs the bounded queue between a reading thread and a popping one: `Push` waits for room,
 * `WaitPrimed` comes before the first `Pop`, and `Finish` or `Stop` ends the flow.
 */
#include "multirecorder/packet_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace multirecorder {
namespace {

Packet Numbered(uint8_t n) { return Packet{std::vector<uint8_t>(kBlockSize, n)}; }

TEST(PacketQueue, HandsEveryPacketOverInOrderThroughABoundedQueue) {
  PacketQueue queue(2);
  std::thread reader([&] {
    for (uint8_t n = 0; n < 50; ++n) ASSERT_TRUE(queue.Push(Numbered(n)));
    queue.Finish();
  });
  ASSERT_TRUE(queue.WaitPrimed());
  for (uint8_t n = 0; n < 50; ++n) {
    auto packet = queue.Pop();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->data[0], n);
    EXPECT_LE(queue.Size(), queue.Capacity());
  }
  EXPECT_FALSE(queue.Pop());  // the end of the image
  EXPECT_FALSE(queue.Stopped());
  reader.join();
}

TEST(PacketQueue, AStopWakesBothSidesAndDropsWhatIsQueued) {
  PacketQueue queue(1);
  ASSERT_TRUE(queue.Push(Numbered(1)));
  // The one place is taken, so this push fails whether `Stop` comes before its wait or during it.
  std::thread reader([&] { EXPECT_FALSE(queue.Push(Numbered(2))); });  // waits for room
  queue.Stop();
  reader.join();
  EXPECT_TRUE(queue.Stopped());
  EXPECT_FALSE(queue.Pop());
  EXPECT_FALSE(queue.WaitPrimed());
  EXPECT_EQ(queue.Size(), 0u);
}

// One packet never fills 512 places; unless `Finish` counted as primed, `WaitPrimed` would have
// nothing to end it.
TEST(PacketQueue, AnImageSmallerThanTheCacheIsPrimedWhenItIsRead) {
  PacketQueue queue(512);
  ASSERT_TRUE(queue.Push(Numbered(7)));
  queue.Finish();
  EXPECT_TRUE(queue.WaitPrimed());
  EXPECT_TRUE(queue.Pop());
  EXPECT_FALSE(queue.Pop());
}

}  // namespace
}  // namespace multirecorder
