// The burn loop of every write task: packets, retries, pacing, waits and the result codes that
// end a task, over a cacher and a recorder of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/write_task_base.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using namespace std::chrono_literals;
using DrvLib::MediumType::Code;

// The loop with nothing around it: data from `start`, closing waits for the recorder.
class LoopTask : public Projects::WriteTaskBase {
 public:
  LoopTask(std::unique_ptr<Projects::ICacher> cacher, const Projects::WriteTaskParams& params,
           CallBacks& callbacks, uint32_t start)
      : WriteTaskBase(std::move(cacher), params, callbacks), start_(start) {}

  int closes = 0, finishes = 0;
  std::function<void()> onPrepare, onClose;  // may throw

 protected:
  void Prepare() override {
    if (onPrepare) onPrepare();
    startAddress_ = firstWriteAddress_ = start_;
  }
  void Close() override {
    ++closes;
    if (onClose) onClose();
    WaitForDeviceReady(30min);
  }
  void Finish() override { ++finishes; }

 private:
  uint32_t start_;
};

class BurnLoop : public ::testing::Test {
 protected:
  // Runs a task over `cacher` on `recorder`; the cacher stays readable through `cacher_`.
  int32_t Run(FakeRecorder& recorder, std::unique_ptr<FakeCacher> cacher,
              Projects::WriteTaskParams params = {}, uint32_t start = 100) {
    cacher_ = cacher.get();
    task_ = std::make_unique<LoopTask>(std::move(cacher), params, callbacks, start);
    task_->onPrepare = onPrepare_;
    task_->onClose = onClose_;
    if (abortAtWrite_ >= 0) {
      recorder.onWrite = [this, n = 0]() mutable {
        if (n++ == abortAtWrite_) task_->Abort();
      };
    }
    return task_->Run(recorder);
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log.Contents()); }

  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
  FakeCacher* cacher_ = nullptr;
  std::unique_ptr<LoopTask> task_;
  int abortAtWrite_ = -1;
  std::function<void()> onPrepare_, onClose_;
};

TEST_F(BurnLoop, EveryUnitOfTheStreamReachesTheRecorder) {
  struct Case {
    const char* name;
    uint8_t medium;
    uint32_t units;
    uint32_t unitSize;
    bool finishesLate;
    std::vector<std::pair<int32_t, uint16_t>> packets;
  };
  const Case cases[] = {
      {"data", Code::kDVDPlusR, 70, 2048, false, {{100, 32}, {132, 32}, {164, 6}}},
      // The worker finishes between the loop's two questions: the short block still goes out.
      {"late finish", Code::kDVDPlusR, 70, 2048, true, {{100, 32}, {132, 32}, {164, 6}}},
      {"audio", Code::kCDR, 60, 2352, true, {{100, 27}, {127, 27}, {154, 6}}},
      // Whole packets only: 26 zero sectors follow the last 6.
      {"BD-R", Code::kBDR, 38, 2048, true, {{100, 32}, {132, 32}}},
      {"DVD-RW", Code::kDVDRWRestrictedOverwrite, 6, 2048, false, {{100, 32}}},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(c.medium);
    const auto data = Pattern(c.units, c.unitSize);
    auto cacher = std::make_unique<FakeCacher>(data, c.unitSize);
    cacher->finishesLate = c.finishesLate;
    ASSERT_EQ(Run(recorder, std::move(cacher)), VX_OK) << c.name;
    ASSERT_EQ(recorder.writes.size(), c.packets.size()) << c.name;
    for (size_t i = 0; i < c.packets.size(); ++i) {
      EXPECT_EQ(recorder.writes[i].lba, c.packets[i].first) << c.name << i;
      EXPECT_EQ(recorder.writes[i].count, c.packets[i].second) << c.name << i;
    }
    auto written = recorder.Written();
    ASSERT_GE(written.size(), data.size()) << c.name;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin())) << c.name;
    EXPECT_TRUE(std::all_of(written.begin() + static_cast<ptrdiff_t>(data.size()), written.end(),
                            [](uint8_t b) { return b == 0; }))
        << c.name;
    EXPECT_EQ(cacher_->startAddress, 100u) << c.name;
    EXPECT_EQ(cacher_->stops, 1) << c.name;
    EXPECT_EQ(task_->closes, 1) << c.name;
    EXPECT_EQ(task_->finishes, 1) << c.name;
    EXPECT_TRUE(task_->HasWrittenMedium()) << c.name;
  }
}

TEST_F(BurnLoop, AnEmptyStreamWritesNothingAndStillCloses) {
  FakeRecorder recorder(Code::kDVDPlusR);
  EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(std::vector<uint8_t>{})), VX_OK);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(task_->closes, 1);
  EXPECT_EQ(task_->finishes, 1);
  // A stream that should have had data but brought none (no cache memory) is no success.
  auto none = std::make_unique<FakeCacher>(std::vector<uint8_t>{});
  none->totalSize_ = 2048 * 10;
  EXPECT_EQ(Run(recorder, std::move(none)), VX_GENERAL_ERROR);
}

// What the sources could not give ends the task, wherever in the stream it happened; the
// disc is closed all the same.
TEST_F(BurnLoop, SourceFailuresBecomeTheResult) {
  struct Case {
    const char* name;
    uint32_t units;
    int64_t readErrorAt;
    bool failsAtEnd;
    int32_t dataError;
    bool abort;
    size_t packets;
    int32_t result;
  };
  const Case cases[] = {
      {"read error at the first block", 0, -1, true, 0, false, 0, VX_UNRECOVERED_READ_ERROR},
      {"read error at the last block", 70, -1, true, 0, false, 3, VX_UNRECOVERED_READ_ERROR},
      {"read error in the middle", 70, 40, false, 0, false, 2, VX_UNRECOVERED_READ_ERROR},
      {"aborted after a read error", 70, 32, false, 0, true, 1, VX_UNRECOVERED_READ_ERROR},
      {"file that could not be opened", 70, -1, false, VX_CANNOT_OPEN_FILE, false, 3,
       VX_CANNOT_OPEN_FILE},
      {"file that shrank", 70, -1, false, VX_UNRECOVERED_READ_ERROR, false, 3,
       VX_UNRECOVERED_READ_ERROR},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(Code::kDVDPlusR);
    auto cacher = std::make_unique<FakeCacher>(Pattern(c.units));
    cacher->readErrorAtUnit = c.readErrorAt;
    cacher->failsAtEnd = c.failsAtEnd;
    cacher->dataError = c.dataError;
    abortAtWrite_ = c.abort ? 0 : -1;
    EXPECT_EQ(Run(recorder, std::move(cacher)), c.result) << c.name;
    EXPECT_EQ(recorder.writes.size(), c.packets) << c.name;
    EXPECT_EQ(task_->closes, 1) << c.name;
    EXPECT_EQ(task_->finishes, 1) << c.name;
  }
}

TEST_F(BurnLoop, DataPastTheEndAddressLimitIsTooMuchData) {
  FakeRecorder recorder(Code::kDVDPlusR);
  Projects::WriteTaskParams params;
  params.endAddressLimit = 164;
  EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70)), params), VX_TOO_MUCH_DATA);
  ASSERT_EQ(recorder.writes.size(), 2u);  // 100-131 and 132-163; 164-169 would pass the limit
  // Up to the limit exactly is fine.
  params.endAddressLimit = 170;
  FakeRecorder fits(Code::kDVDPlusR);
  EXPECT_EQ(Run(fits, std::make_unique<FakeCacher>(Pattern(70)), params), VX_OK);
}

// A recorder that keeps refusing a packet: 100 write errors, or 10000 times 10 ms busy or not
// ready. A recorder that recovers in time loses nothing.
TEST_F(BurnLoop, RefusedPacketsAreRetriedUpToTheirLimit) {
  struct Case {
    const char* name;
    int busy;
    int failing;
    DrvLib::SenseCode sense;
    int32_t result;
    size_t attempts;
  };
  const Case cases[] = {
      {"busy for ever", -1, 0, {}, VX_DEVICE_BUSY, 10000},
      {"not ready for ever", 0, -1, {0x02, 0x04, 0x08}, VX_DEVICE_BUSY, 10000},
      {"write error", 0, -1, {0x03, 0x0C, 0x00}, VX_WRITE_ERROR, 100},
      {"busy a while", 50, 0, {}, VX_OK, 53},
      {"write error twice", 0, 2, {0x03, 0x0C, 0x00}, VX_OK, 5},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(Code::kDVDPlusR);
    recorder.busyWrites = c.busy;
    recorder.failingWrites = c.failing;
    recorder.writeError = c.sense;
    const auto start = clock.Now();
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), c.result) << c.name;
    const auto attempts =
        std::count(recorder.commands.begin(), recorder.commands.end(), std::string("Write10"));
    EXPECT_EQ(size_t(attempts), c.attempts) << c.name;
    if (c.result == VX_DEVICE_BUSY) {
      EXPECT_GE(clock.Now() - start, 100s) << c.name;
    }
    if (c.result == VX_OK) {
      EXPECT_EQ(recorder.Written(), Pattern(70)) << c.name;
    }
  }
  EXPECT_NE(Log().find("Write error occured: 03/0C/00"), std::string::npos);
}

TEST_F(BurnLoop, AnAbortEndsTheLoopAndTheWaits) {
  {
    FakeRecorder recorder(Code::kDVDPlusR);
    abortAtWrite_ = 1;
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_ABORTED_BY_USER);
    EXPECT_EQ(recorder.writes.size(), 2u);
    abortAtWrite_ = -1;
  }
  // The recorder reports "in progress" while it closes: the wait ends at its next step.
  FakeRecorder recorder(Code::kDVDPlusR);
  recorder.notReady = -1;
  int steps = 0;
  recorder.onNotReady = [&] {
    if (++steps == 3) task_->Abort();
  };
  const auto start = clock.Now();
  EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_ABORTED_BY_USER);
  EXPECT_EQ(steps, 3);
  EXPECT_LT(clock.Now() - start, 5s);
}

TEST_F(BurnLoop, WaitsForTheRecorderEndInTime) {
  {
    FakeRecorder recorder(Code::kDVDPlusR);
    recorder.notReady = -1;
    const auto start = clock.Now();
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_DEVICE_BUSY);
    EXPECT_GE(clock.Now() - start, 30min);
    EXPECT_NE(Log().find("Timeout waiting for device to become ready."), std::string::npos);
  }
  {
    // Ready, but the disc cannot be asked about: the same time limit.
    FakeRecorder recorder(Code::kDVDPlusR);
    recorder.notReady = 2;
    recorder.discInfoRefusals = -1;
    const auto start = clock.Now();
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_DEVICE_BUSY);
    EXPECT_GE(clock.Now() - start, 30min);
    EXPECT_NE(Log().find("Timeout reading disc information after device became ready."),
              std::string::npos);
  }
  {
    // The close ran in the background and failed: the recorder says so when it is done.
    FakeRecorder recorder(Code::kDVDPlusR);
    recorder.notReady = 3;
    recorder.deferredError = DrvLib::SenseCode{0x03, 0x72, 0x00};
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))),
              DrvLib::SenseToResultCode({0x03, 0x72, 0x00}));
  }
  FakeRecorder recorder(Code::kDVDPlusR);
  recorder.notReady = 3;
  EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_OK);
}

// A drive is paced by its buffer; an image recorder and DVD-RAM are not asked for one.
TEST_F(BurnLoop, PacingFollowsTheRecordersBuffer) {
  {
    FakeRecorder recorder(Code::kDVDPlusR, u"#:");
    recorder.buffer = {65536, 0};  // what an image recorder answers: always full
    auto cacher = std::make_unique<FakeCacher>(Pattern(700));
    cacher->fill = 0.2f;
    const auto start = clock.Now();
    EXPECT_EQ(Run(recorder, std::move(cacher)), VX_OK);
    EXPECT_EQ(clock.Now(), start);
    EXPECT_EQ(recorder.bufferReads, 0);
    EXPECT_EQ(recorder.Written(), Pattern(700));
  }
  {
    FakeRecorder recorder(Code::kDVDRAM);
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(700))), VX_OK);
    EXPECT_EQ(recorder.bufferReads, 0);
  }
  {
    // A full buffer and a cache a fifth full: 20 ms a block.
    FakeRecorder recorder(Code::kDVDPlusR);
    recorder.buffer = {65536, 0};
    auto cacher = std::make_unique<FakeCacher>(Pattern(700));
    cacher->fill = 0.2f;
    cacher->finishesLate = true;
    const auto start = clock.Now();
    EXPECT_EQ(Run(recorder, std::move(cacher)), VX_OK);
    EXPECT_GE(clock.Now() - start, 21 * 20ms);
    EXPECT_GT(recorder.bufferReads, 5);
  }
  // A buffer a quarter full lets the cacher wait (1 - 0.25) x 100 ms when it is full.
  FakeRecorder recorder(Code::kDVDPlusR);
  recorder.buffer = {65536, 49152};
  auto cacher = std::make_unique<FakeCacher>(Pattern(700));
  cacher->finishesLate = true;
  EXPECT_EQ(Run(recorder, std::move(cacher)), VX_OK);
  EXPECT_NE(std::find(cacher_->pollIntervals.begin(), cacher_->pollIntervals.end(), 75u),
            cacher_->pollIntervals.end());
}

// Whatever prepare or close throws ends the task: a KException with its code, anything else
// with 4 and its log line. The cacher is stopped on every path, and the burn was announced.
TEST_F(BurnLoop, WhatIsThrownEndsTheTask) {
  std::vector<std::string> infoTexts;
  callbacks.Set<&CallBacks::Registrations::infoText>(
      +[](const vx_char* text, int32_t level, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + " " +
                                                                platform::text::Utf16ToUtf8(text));
      },
      &infoTexts);
  const std::function<void()> throwCode = [] { throw KException(VX_TOO_MUCH_DATA); };
  const std::function<void()> throwStd = [] { throw std::runtime_error("no laser"); };
  const std::function<void()> throwOther = [] { throw 7; };
  struct Case {
    const char* name;
    std::function<void()> prepare, close;
    int32_t result;
    size_t packets;
    const char* logged;
  };
  const Case cases[] = {
      {"code in prepare", throwCode, {}, VX_TOO_MUCH_DATA, 0, ""},
      {"standard in prepare",
       throwStd,
       {},
       VX_GENERAL_ERROR,
       0,
       "Exception occured while burning: no laser"},
      {"other in prepare", throwOther, {}, VX_GENERAL_ERROR, 0, "Unhandled exception"},
      {"code in close", {}, throwCode, VX_TOO_MUCH_DATA, 3, ""},
      {"standard in close",
       {},
       throwStd,
       VX_GENERAL_ERROR,
       3,
       "Exception occured while burning: no laser"},
  };
  for (const Case& c : cases) {
    log.Clear();
    infoTexts.clear();
    onPrepare_ = c.prepare;
    onClose_ = c.close;
    FakeRecorder recorder(Code::kDVDPlusR);
    EXPECT_EQ(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), c.result) << c.name;
    EXPECT_EQ(recorder.writes.size(), c.packets) << c.name;
    EXPECT_EQ(cacher_->stops, 1) << c.name;
    EXPECT_EQ(task_->HasWrittenMedium(), c.packets != 0) << c.name;
    EXPECT_EQ(task_->finishes, 0) << c.name;
    EXPECT_NE(Log().find(c.logged), std::string::npos) << c.name << Log();
    callbacks.DeliverPass();
    EXPECT_EQ(infoTexts, std::vector<std::string>{"0 Burning CD/DVD ..."}) << c.name;
  }
}

TEST_F(BurnLoop, NoMediumEndsTheTaskBeforeAnything) {
  FakeRecorder recorder(Code::kUnknown);
  EXPECT_NE(Run(recorder, std::make_unique<FakeCacher>(Pattern(70))), VX_OK);
  EXPECT_TRUE(recorder.commands.empty());
  EXPECT_FALSE(task_->HasWrittenMedium());
}

}  // namespace
}  // namespace jobtest
