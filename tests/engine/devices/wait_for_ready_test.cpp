/*
 * Checks how long a physical drive is waited for and which commands are used to find out, with
 * scripted replies and a fake clock, so that waits of minutes take no real time. The wait moves
 * through stages: GET CONFIGURATION, then disc information, then TEST UNIT READY, and REQUEST
 * SENSE when that ends in another error. Each test scripts replies by operation code to hold the
 * wait at one stage or push it to the next, then checks the result, the commands sent and the time
 * passed on the clock.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "scripted_drive.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::Check;
using testing::Good;
using testing::NotReady;
using testing::ScriptedDevice;
using Bytes = std::vector<uint8_t>;

// A REQUEST SENSE reply with this ASC.
Answer SenseReply(uint8_t asc, uint8_t first = 0x70) {
  Bytes data(18);
  data[0] = first;
  // The additional length counts the bytes after byte 7, so 10 makes 8 + 10 = 18, the whole reply.
  // The code itself is in byte 12, and a shorter reply cannot carry it.
  data[7] = 10;
  data[12] = asc;
  return Good(data);
}

constexpr uint8_t kGetConfiguration = 0x46, kDiscInfo = 0x51, kTestUnitReady = 0x00,
                  kRequestSense = 0x03;

class WaitForReady : public ::testing::Test {
 protected:
  platform::FakeClock clock;
  // Declared after the clock it refers to, so it is built later and destroyed first; the order of
  // these two members matters.
  platform::ScopedClock installed{clock};

  std::chrono::milliseconds Elapsed(const platform::TimePoint& since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - since);
  }
};

TEST_F(WaitForReady, ReadyDriveAnswersAtOnce) {
  ScriptedDevice drive;
  const auto start = clock.Now();
  EXPECT_TRUE(drive.device->WaitForReady(3000ms, 5000ms));
  EXPECT_EQ(Elapsed(start), 0ms);
  EXPECT_EQ(drive.state->OperationCodes(), (Bytes{kGetConfiguration, kDiscInfo, kTestUnitReady}));
  EXPECT_TRUE(drive.log.Has(u"WaitForReady..."));
}

TEST_F(WaitForReady, GivesUpAfterTheFirstStepWhenTheBudgetIsSmaller) {
  ScriptedDevice drive;
  drive.state->responder = [](const testing::Sent& s) {
    return s.cdb[0] == kGetConfiguration ? Check(5, 0x20, 0) : NotReady();
  };
  // One step of 5 s already exceeds the budget of 3 s, so disc information is asked once and the
  // next stage is never reached.
  EXPECT_FALSE(drive.device->WaitForReady(3000ms, 5000ms));
  EXPECT_EQ(drive.state->Count(kDiscInfo), 1u);
  EXPECT_EQ(drive.state->Count(kTestUnitReady), 0u);
  EXPECT_TRUE(drive.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::WaitForReady failed : time is out"));
}

TEST_F(WaitForReady, LongWaitsRunOnTheClock) {
  // Not ready for a while, then ready: a 100-second budget at one-second steps.
  ScriptedDevice drive;
  int notReadyLeft = 30;
  drive.state->responder = [&](const testing::Sent& s) {
    if (s.cdb[0] == kGetConfiguration) return Check(5, 0x20, 0);
    if (s.cdb[0] == kDiscInfo && notReadyLeft > 0) {
      --notReadyLeft;
      return NotReady();
    }
    return Good(Bytes(56));
  };
  const auto start = clock.Now();
  EXPECT_TRUE(drive.device->WaitForReady(100s, 1s));
  // Thirty refusals at one step each make exactly 30 s.
  EXPECT_EQ(Elapsed(start), 30s);

  // A drive that never gets ready stops at the budget.
  ScriptedDevice stuck;
  stuck.state->responder = [](const testing::Sent&) { return NotReady(); };
  const auto again = clock.Now();
  EXPECT_FALSE(stuck.device->WaitForReady(100s, 1s));
  // The budget is checked between steps, so the wait may run over by up to one step of 1 s.
  EXPECT_LE(Elapsed(again), 101s);
  EXPECT_GE(Elapsed(again), 100s);
}

TEST_F(WaitForReady, PollingModelsSleepBeforeAnyCommand) {
  ScriptedDevice drive("PIONEER ", "DVD-RW  DVR-104 ");
  const auto start = clock.Now();
  EXPECT_TRUE(drive.device->WaitForReady(10s, 1s));
  ASSERT_FALSE(drive.state->sent.empty());
  // These models get TEST UNIT READY first, not GET CONFIGURATION, and only after a pause of at
  // least 1.5 s.
  EXPECT_EQ(drive.state->sent[0].cdb[0], kTestUnitReady);
  EXPECT_GE(drive.state->sent[0].at - start, 1500ms);
}

struct SenseCase {
  const char* name;
  std::vector<Answer> requestSense;  // answers to REQUEST SENSE, in order
  bool ready;
};

TEST_F(WaitForReady, RequestSenseDecidesTheEnd) {
  // Where a good reply follows a bad one, the result shows whether the wait went on. A failed
  // command ends it at once, leaving the good reply unused, while a reply of 8 bytes only leads to
  // another try.
  const SenseCase cases[] = {
      {"ready after not ready", {SenseReply(0x04), SenseReply(0x00)}, true},
      {"F0h counts as not ready", {SenseReply(0x00, 0xF0), SenseReply(0x00)}, true},
      // Neither may pass for ready.
      {"command fails", {Check(5, 0x20, 0), SenseReply(0x00)}, false},
      {"too short to carry a code", {Good({0x70, 0, 0, 0, 0, 0, 0, 0}), SenseReply(0x00)}, true},
      {"never ready", {}, false},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    size_t next = 0;
    int tests = 0;
    // The first two TEST UNIT READY commands get "not ready" and later ones get 06/28. Once a
    // row's sense replies are used up, 04h repeats until the budget ends, which is how the row
    // with none times out.
    drive.state->responder = [&](const testing::Sent& s) -> Answer {
      switch (s.cdb[0]) {
        case kGetConfiguration:
          return Check(5, 0x20, 0);
        case kDiscInfo:
          return Check(2, 0x3A, 0);  // not "not ready": on to TEST UNIT READY
        case kTestUnitReady:
          // Not ready once, then an error of another kind: on to REQUEST SENSE.
          return ++tests <= 2 ? NotReady() : Check(6, 0x28, 0);
        case kRequestSense:
          return next < c.requestSense.size() ? c.requestSense[next++] : SenseReply(0x04);
      }
      return Good();
    };
    EXPECT_EQ(drive.device->WaitForReady(60s, 1s), c.ready) << c.name;
    // Proves that the row really reached REQUEST SENSE and did not get its result from an earlier
    // stage.
    EXPECT_GE(drive.state->Count(kRequestSense), 1u) << c.name;
  }
}

}  // namespace
}  // namespace DrvLib
