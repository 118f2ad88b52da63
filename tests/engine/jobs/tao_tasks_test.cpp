// What each track-at-once task asks of the recorder: reserving, formatting and closing by
// medium, the buffer poll by speed, and what a test write leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/write_tasks.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using DrvLib::MediumType::Code;

class TAOTasks : public ::testing::Test {
 protected:
  int32_t Burn(FakeRecorder& recorder, uint32_t sectors, Projects::WriteTaskParams params = {}) {
    params.startAddress = 0;
    auto task = Projects::CreateTAOTask(
        recorder.code, std::make_unique<FakeCacher>(Pattern(sectors)), params, callbacks);
    if (!task) return -1;
    return task->Run(recorder);
  }
  // The commands that change the disc beyond its data.
  static std::vector<std::string> DiscCommands(const FakeRecorder& recorder) {
    std::vector<std::string> out;
    for (const auto& c : recorder.commands) {
      if (c.starts_with("Close") || c.starts_with("Reserve") || c == "Format") out.push_back(c);
    }
    return out;
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log.Contents()); }

  platform::FakeClock clock;
  platform::ScopedClock scoped{clock};
  KLogger log;
  CallBacks callbacks{log};
};

using Commands = std::vector<std::string>;

TEST_F(TAOTasks, EachMediumReservesFormatsAndClosesItsOwnWay) {
  struct Case {
    const char* name;
    uint8_t medium;
    bool finalize;
    Commands expected;
  };
  const Case cases[] = {
      {"CD-R", Code::kCDR, false, {"Close 1", "Close 2"}},
      {"DVD-R open", Code::kDVDR, false, {"Close 1", "Close 2"}},
      // Finalized on an empty disc: disc at once into a reserved track, closed as it fills.
      {"DVD-R finalized", Code::kDVDR, true, {"Reserve 100"}},
      {"DVD-R DL finalized", Code::kDVDRDL, true, {"Reserve 100"}},
      {"DVD+R open", Code::kDVDPlusR, false, {"Close 1", "Close 2"}},
      {"DVD+R finalized", Code::kDVDPlusR, true, {"Close 1", "Close 5"}},
      {"DVD+RW never formatted", Code::kDVDPlusRW, false, {"Format", "Close 2"}},
      {"DVD-RW sequential, formatted first", Code::kDVDRWSequential, false, {"Format", "Close 2"}},
      {"DVD-RW sequential finalized", Code::kDVDRWSequential, true, {"Reserve 100"}},
      {"DVD-RAM", Code::kDVDRAM, false, {}},
      {"BD-R open", Code::kBDR, false, {"Close 2"}},
      {"BD-R finalized", Code::kBDR, true, {"Close 6"}},
      {"BD-RE never formatted", Code::kBDRE, false, {"Format"}},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(c.medium);
    Projects::WriteTaskParams params;
    params.finalize = c.finalize;
    EXPECT_EQ(Burn(recorder, 100, params), VX_OK) << c.name << "\n" << Log();
    EXPECT_EQ(DiscCommands(recorder), c.expected) << c.name;
    EXPECT_FALSE(recorder.writes.empty()) << c.name;
  }
  // BD-R data goes out with WRITE (12).
  FakeRecorder bd(Code::kBDR);
  EXPECT_EQ(Burn(bd, 100), VX_OK);
  EXPECT_NE(std::find(bd.commands.begin(), bd.commands.end(), "Write12"), bd.commands.end());
  EXPECT_EQ(std::find(bd.commands.begin(), bd.commands.end(), "Write10"), bd.commands.end());
}

// The write parameters page each medium is written with (bytes 2-5: BUFE, LS_V, test bit and
// write type; multi-session, fixed packet and track mode; data block type; link size), over
// the page the recorder gave, and whether power calibration is asked for.
TEST_F(TAOTasks, EachMediumGetsItsWriteParameters) {
  struct Case {
    const char* name;
    uint8_t medium;
    bool testWrite, underrun, finalize;
    std::array<uint8_t, 4> bytes;  // as given: the page stays as the recorder gave it
    bool opc;
  };
  const std::array<uint8_t, 4> given{0x41, 0x3A, 0x0A, 0x07};
  const Case cases[] = {
      {"CD-R open", Code::kCDR, false, true, false, {0x41, 0xC4, 0x08, 0}, true},
      // A test write never sets up a next session.
      {"CD-R test write", Code::kCDR, true, false, false, {0x11, 0x04, 0x08, 0}, false},
      {"CD-RW finalized", Code::kCDRW, false, false, true, {0x01, 0x04, 0x08, 0}, true},
      // Finalized on an empty disc: disc at once, no fixed packets.
      {"DVD-R finalized", Code::kDVDR, false, true, true, {0x42, 0x05, 0x08, 16}, true},
      {"DVD-R open, test write", Code::kDVDR, true, false, false, {0x10, 0xE5, 0x08, 16}, false},
      {"DVD-R DL layer jump", Code::kDVDRDL, false, false, false, {0x04, 0xE5, 0x08, 16}, true},
      // No test writing and no underrun setting on DVD+R(W).
      {"DVD+R open", Code::kDVDPlusR, true, true, false, {0x02, 0xC4, 0x08, 0}, false},
      {"DVD+RW finalized", Code::kDVDPlusRW, false, true, true, {0x02, 0x04, 0x08, 0}, true},
      {"DVD-RAM", Code::kDVDRAM, true, false, false, {0x60, 0xE5, 0x08, 16}, false},
      // Underrun protection whether asked or not.
      {"DVD-RW final", Code::kDVDRWSequential, false, false, true, {0x42, 0x05, 0x08, 16}, true},
      {"DVD-RW test", Code::kDVDRWSequential, true, false, false, {0x70, 0xE5, 0x08, 16}, false},
      {"DVD-RW restricted overwrite", Code::kDVDRWRestrictedOverwrite, false, true, false, given,
       true},
      {"BD-R", Code::kBDR, false, true, false, given, true},
      {"BD-RE", Code::kBDRE, false, true, false, given, true},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(c.medium);
    recorder.discValidity = 0x03;                          // a DVD+RW formatted already
    if (c.medium == Code::kBDRE) recorder.discStatus = 1;  // formatted, with data
    // The page as read: what the task clears is set.
    recorder.page.fill(0xEE);
    std::copy(given.begin(), given.end(), recorder.page.begin() + 2);
    recorder.page[2] |= 0x80;
    recorder.page[4] |= 0xF0;
    Projects::WriteTaskParams params;
    params.testWrite = c.testWrite;
    params.underrunProtection = c.underrun;
    params.finalize = c.finalize;
    params.performOPC = true;
    EXPECT_EQ(Burn(recorder, 100, params), VX_OK) << c.name << "\n" << Log();
    ASSERT_FALSE(recorder.pages.empty()) << c.name;
    const DrvLib::WriteParametersPage& page = recorder.pages.front();
    EXPECT_EQ((std::array<uint8_t, 4>{page[2], page[3], page[4], page[5]}), c.bytes) << c.name;
    // Application code, session format and packet size cleared; the pause of a CD track.
    EXPECT_TRUE(std::all_of(page.begin() + 6, page.begin() + 14, [](uint8_t b) { return b == 0; }))
        << c.name;
    EXPECT_EQ(page[14] << 8 | page[15], 150) << c.name;
    EXPECT_EQ(std::count(recorder.commands.begin(), recorder.commands.end(), "OPC"), c.opc ? 1 : 0)
        << c.name;
  }
}

// Without a kept test bit nothing that would change the disc is sent, yet the whole stream is
// walked and the task ends as a test write that went well.
TEST_F(TAOTasks, ATestWriteThatTheRecorderWouldRecordSendsNothing) {
  for (const uint8_t medium : {Code::kCDR, Code::kDVDR, Code::kDVDRWSequential, Code::kDVDPlusRW,
                               Code::kBDRE, Code::kBDR, Code::kDVDRAM}) {
    for (const bool finalize : {false, true}) {
      FakeRecorder recorder(medium);
      recorder.keepsTestBit = false;
      Projects::WriteTaskParams params;
      params.testWrite = true;
      params.finalize = finalize;
      params.performOPC = true;
      EXPECT_EQ(Burn(recorder, 100, params), VX_OK) << int{medium};
      EXPECT_TRUE(recorder.writes.empty()) << int{medium};
      EXPECT_TRUE(DiscCommands(recorder).empty()) << int{medium};
      // No power calibration for a test write either.
      EXPECT_EQ(std::count(recorder.commands.begin(), recorder.commands.end(), "OPC"), 0);
    }
  }
  // A recorder that keeps the bit simulates: it gets the data.
  FakeRecorder keeps(Code::kCDR);
  Projects::WriteTaskParams params;
  params.testWrite = true;
  EXPECT_EQ(Burn(keeps, 100, params), VX_OK);
  EXPECT_EQ(keeps.Written(), Pattern(100));
}

// A DVD+RW that turns out to want a format gets it once; a recorder that still refuses the
// data after it is a write error, not a loop.
TEST_F(TAOTasks, ADVDPlusRWIsFormattedOnceForAWriteError) {
  FakeRecorder recorder(Code::kDVDPlusRW);
  recorder.discValidity = 0x03;  // formatted: nothing to do before writing
  recorder.failingWrites = -1;
  recorder.writeError = {0x03, 0x30, 0x05};
  EXPECT_EQ(Burn(recorder, 100), VX_WRITE_ERROR);
  EXPECT_EQ(std::count(recorder.commands.begin(), recorder.commands.end(), "Format"), 1);
  // Formatted once, the refusal was taken back.
  FakeRecorder recovers(Code::kDVDPlusRW);
  recovers.discValidity = 0x03;
  recovers.failingWrites = 1;
  recovers.writeError = {0x03, 0x30, 0x06};
  EXPECT_EQ(Burn(recovers, 100), VX_OK);
  EXPECT_EQ(recovers.Written(), Pattern(100));
}

TEST_F(TAOTasks, ARefusedCloseFailsTheTask) {
  for (const uint8_t medium : {Code::kCDR, Code::kDVDR, Code::kDVDPlusR, Code::kBDR}) {
    FakeRecorder recorder(medium);
    recorder.closeError = DrvLib::SenseCode{0x05, 0x2C, 0x00};
    EXPECT_EQ(Burn(recorder, 100), DrvLib::SenseToResultCode({0x05, 0x2C, 0x00})) << int{medium};
  }
  FakeRecorder flush(Code::kDVDPlusR);
  flush.flushError = DrvLib::SenseCode{0x03, 0x0C, 0x00};
  EXPECT_EQ(Burn(flush, 100), DrvLib::SenseToResultCode({0x03, 0x0C, 0x00}));
  // An image recorder that does not offer a close has nothing to close.
  FakeRecorder image(Code::kDVDPlusR, u"#:");
  image.closeError = DrvLib::SenseCode{0x00, 0x20, 0x00};
  EXPECT_EQ(Burn(image, 100), VX_OK);
}

// The recorder's buffer is read on every n-th progress update: n by medium and speed.
TEST_F(TAOTasks, TheBufferIsPolledByMediumAndSpeed) {
  struct Case {
    uint8_t medium;
    uint32_t speed;
    uint32_t period;
  };
  const Case cases[] = {
      {Code::kDVDPlusR, 1385, 5},   {Code::kDVDPlusR, 2770, 14}, {Code::kDVDPlusR, 5540, 27},
      {Code::kDVDPlusR, 11080, 40}, {Code::kCDR, 7056, 5},       {Code::kBDR, 8991, 30},
      {Code::kBDRE, 8991, 10},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(c.medium);
    recorder.writeSpeed = c.speed;
    // 70 blocks: one update before each and one at the end of the data.
    EXPECT_EQ(Burn(recorder, 70 * 32), VX_OK);
    EXPECT_EQ(uint32_t(recorder.bufferReads), (71 + c.period - 1) / c.period)
        << int{c.medium} << " " << c.speed;
  }
}

}  // namespace
}  // namespace jobtest
