#include "multirecorder/image_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace multirecorder {
namespace {

TEST(MakePacket, PadsAShortLastBlockWithZeros) {
  std::vector<uint8_t> chunk(36864 + 100, 0xAB);
  const auto packet = MakePacket(chunk);
  EXPECT_EQ(packet.data.size(), 36864u + 2048u);
  EXPECT_EQ(packet.Blocks(), 19u);
  EXPECT_EQ(packet.data[36864 + 99], 0xAB);
  for (size_t i = chunk.size(); i < packet.data.size(); ++i) ASSERT_EQ(packet.data[i], 0) << i;
  EXPECT_EQ(MakePacket(std::vector<uint8_t>(kPacketSize, 1)).Blocks(), 32u);
}

TEST(PacketsForCache, StaysWithinThePacketTable) {
  EXPECT_EQ(PacketsForCache(32ull << 20), 512u);
  EXPECT_EQ(PacketsForCache(625ull << 20), kMaxPackets);
  EXPECT_EQ(PacketsForCache(4096ull << 20), kMaxPackets);
  EXPECT_EQ(PacketsForCache(0), 1u);
}

// The last session's state decides: closed or finalized is a recording, an incomplete or a
// reserved or damaged one is not.
TEST(RecordingClosed, OnlyWhenTheLastSessionIsEmptyOrComplete) {
  const std::vector<std::pair<uint8_t, bool>> states = {
      {0, true},   // empty: the next session, after a closed one
      {1, false},  // incomplete: the track is still open
      {2, false},  // reserved or damaged
      {3, true},   // complete: the disc finalized
  };
  for (const auto& [state, closed] : states)
    EXPECT_EQ(RecordingClosed(state), closed) << int{state};
}

CommandResult NotReady() {
  CommandResult r{CommandResult::Outcome::Failed, 2, {}};
  r.sense.additionalSenseCode = kAscNotReady;
  return r;
}

class Poll : public ::testing::Test {
 protected:
  platform::FakeClock fake_;
  platform::ScopedClock installed_{fake_};
};

TEST_F(Poll, EndsReadyOnlyOnAGoodStatus) {
  int calls = 0;
  EXPECT_EQ(PollWhileNotReady([&] {
              return ++calls < 4 ? NotReady() : CommandResult{CommandResult::Outcome::Done};
            }),
            PollResult::Ready);
  EXPECT_EQ(calls, 4);
  // Another sense is a failure, not the end of the wait.
  CommandResult deferred{CommandResult::Outcome::Failed, 2, {}};
  deferred.sense.additionalSenseCode = 0x0C;  // write error
  EXPECT_EQ(PollWhileNotReady([&] { return deferred; }), PollResult::Failed);
}

TEST_F(Poll, AVanishedDriveEndsAtOnceAndANeverReadyOneAtTheDeadline) {
  int calls = 0;
  EXPECT_EQ(PollWhileNotReady([&] {
              ++calls;
              return CommandResult{};
            }),
            PollResult::NotDelivered);
  EXPECT_EQ(calls, 1);
  calls = 0;
  EXPECT_EQ(PollWhileNotReady([&] {
              ++calls;
              return NotReady();
            }),
            PollResult::TimedOut);
  EXPECT_LE(calls, kPollDeadline / kPollInterval + 1);
  BurnState stopped;
  stopped.RequestStop();
  EXPECT_EQ(PollWhileNotReady(NotReady, &stopped), PollResult::Stopped);
}

// A stop requested while the poll pauses ends the pause: the pause is a wait that a stop
// wakes, never a sleep that the thread has to sit out.
class WakeableOnly final : public platform::Clock {
 public:
  platform::TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void SleepFor(platform::Duration) override { ADD_FAILURE() << "a pause that no stop can end"; }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 platform::TimePoint deadline, const std::function<bool()>& done) override {
    return cv.wait_until(lock, deadline, done);
  }
};

TEST(PollStop, AStopWakesThePauseBetweenTwoTries) {
  WakeableOnly clock;
  platform::ScopedClock installed{clock};
  BurnState state;
  std::atomic<int> calls = 0;
  std::thread poller([&] {
    EXPECT_EQ(PollWhileNotReady(
                  [&] {
                    ++calls;
                    return NotReady();
                  },
                  &state),
              PollResult::Stopped);
  });
  while (calls == 0) std::this_thread::yield();
  state.RequestStop();
  poller.join();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace multirecorder
