// Commands with the immediate bit report "in progress" until they are done; faults of
// drive.ini show as a real drive would show them.
#include "fixture.h"
#include "platform/clock.h"

namespace simtest {
namespace {

// Both are key 2, not ready. The last byte tells a running format (04) from another long operation
// (07), so the table below names the expected one for each case.
const SenseCode kInProgress{2, 0x04, 0x07}, kFormatting{2, 0x04, 0x04};

// The tests run on a fake clock; this moves it on.
void Wait(std::chrono::milliseconds d) { platform::GetClock().SleepFor(d); }

// Each case prepares a disc, starts one long operation with the immediate bit, and checks the
// drive before, during and after it. Setup results aren't checked; a broken setup shows up in the
// start or in the final check.
TEST(Immediate, InProgressUntilDoneThenTheNewState) {
  const struct {
    const char* name;
    const char* type;
    std::function<void(Mmc&)> setup;
    std::function<Result(Mmc&)> start;
    SenseCode busy;
    std::function<void(Mmc&)> check;
  } cases[] = {
      {"blank", "cd-rw",
       [](Mmc& m) {
         m.Write(0, 10, 2048, 1);
         m.Close(1, 1);
         m.Close(2, 0);
       },
       [](Mmc& m) { return m.Blank(1, true); }, kInProgress,
       [](Mmc& m) { EXPECT_EQ(m.ReadDiscInfo().discStatus, 0); }},
      {"format", "dvd+rw", [](Mmc&) {}, [](Mmc& m) { return m.Format(0x26, 2295104, true); },
       kFormatting, [](Mmc& m) { EXPECT_TRUE(m.Write(0, 16, 2048, 1).good()); }},
      {"close session", "dvd+r", [](Mmc& m) { m.Write(0, 16, 2048, 1); },
       [](Mmc& m) { return m.Close(2, 0, true); }, kInProgress,
       [](Mmc& m) { EXPECT_EQ(m.ReadDiscInfo().sessions, 2); }},
      {"disc at once flush", "dvd-r",
       [](Mmc& m) {
         Mmc::WriteParameters p;
         p.writeType = 2;
         m.SetWriteParameters(p);
         m.Reserve(16);
         m.Write(0, 16, 2048, 1);
       },
       [](Mmc& m) { return m.Synchronize(true); }, kInProgress,
       [](Mmc& m) { EXPECT_EQ(m.ReadDiscInfo().discStatus, 2); }},
  };
  for (const auto& c : cases) {
    // One second per operation gives the waits below a known point to hit: 400 ms is inside it,
    // 400 + 700 = 1100 ms is past it.
    DriveFolder folder(std::string("[disc]\ntype = ") + c.type + "\n[speed]\noperation_ms = 1000\n",
                       "immediate");
    auto device = folder.Open();
    Mmc mmc(*device);
    c.setup(mmc);
    // Good here means that the command was accepted; the work is still running.
    ASSERT_TRUE(c.start(mmc).good()) << c.name;
    EXPECT_EQ(mmc.TestUnitReady().sense(), c.busy) << c.name;
    // Other commands wait for the drive too.
    EXPECT_EQ(mmc.Read(0, 1).sense(), c.busy) << c.name;
    Wait(std::chrono::milliseconds(400));
    // REQUEST SENSE itself succeeds and brings the condition as data, so the sense is decoded from
    // the data below and not with sense(), which would give 0/00/00.
    const auto sense = mmc.RequestSense();
    ASSERT_TRUE(sense.good()) << c.name;
    EXPECT_EQ(
        SenseCode({static_cast<uint8_t>(sense.data[2] & 0x0F), sense.data[12], sense.data[13]}),
        c.busy)
        << c.name;
    // Progress runs from 0 to 65535 over the operation's time.
    EXPECT_GT(sense.progress(), 0x5000) << c.name;
    // After 400 of 1000 ms progress should be near 0.4 * 65536, about 0x6666. The bounds leave
    // room on both sides.
    EXPECT_LT(sense.progress(), 0x8000) << c.name;
    Wait(std::chrono::milliseconds(700));
    EXPECT_TRUE(mmc.TestUnitReady().good()) << c.name;
    c.check(mmc);
  }
}

// Even with a duration of 0 the first poll reports the operation and the second is good. Code that
// waits for "in progress" to appear can count on seeing it.
TEST(Immediate, EvenAQuickOperationIsSeenInProgressOnce) {
  DriveFolder folder("[disc]\ntype = dvd+r\n[speed]\noperation_ms = 0\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  ASSERT_TRUE(mmc.Close(1, 1, true).good());
  EXPECT_EQ(mmc.TestUnitReady().sense(), kInProgress);
  EXPECT_TRUE(mmc.TestUnitReady().good());
}

// The same fault is tried both ways. Without the immediate bit the close itself fails; with it the
// close is accepted, one poll says "in progress", and the next one delivers the error.
TEST(Faults, AFailedImmediateCloseComesBackAsADeferredError) {
  DriveFolder folder(
      "[disc]\ntype = dvd+r\n[faults]\nclose_error = true\n[speed]\noperation_ms = 0\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  EXPECT_EQ(mmc.Close(2, 0).sense(), (SenseCode{3, 0x72, 0x00}));
  ASSERT_TRUE(mmc.Close(2, 0, true).good());
  EXPECT_EQ(mmc.TestUnitReady().sense(), kInProgress);
  const auto deferred = mmc.TestUnitReady();
  EXPECT_EQ(deferred.sense(), (SenseCode{3, 0x72, 0x00}));
  // Response code 0x71 marks a deferred error, one that belongs to an earlier command; 0x70 would
  // blame the TEST UNIT READY. The mask removes the valid bit.
  EXPECT_EQ(deferred.reply.sense[0] & 0x7F, 0x71);
  // Nothing was closed: a burn that failed is not shown as good.
  EXPECT_EQ(mmc.ReadDiscInfo().sessions, 1);
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 1);
}

TEST(Faults, AFailedBlankKeepsTheDisc) {
  DriveFolder folder(
      "[disc]\ntype = dvd-rw\n[faults]\nblank_error = true\n[speed]\noperation_ms = 0\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  ASSERT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  EXPECT_EQ(mmc.Blank(1).sense(), (SenseCode{3, 0x51, 0x00}));
  ASSERT_TRUE(mmc.Blank(1, true).good());
  EXPECT_EQ(mmc.TestUnitReady().sense(), kInProgress);
  const auto deferred = mmc.TestUnitReady();
  EXPECT_EQ(deferred.sense(), (SenseCode{3, 0x51, 0x00}));
  EXPECT_EQ(deferred.reply.sense[0] & 0x7F, 0x71);
  // Status 1 is a disc with data that can still be appended to. A blank that had worked would give
  // 0.
  EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 1);
}

// The write error is set at block 20 of a 32-block write, so one command shows both the recorded
// part and the failure. The reads then use that recorded part.
TEST(Faults, UnreadableBlocksAndTheWriteError) {
  DriveFolder folder("[disc]\ntype = dvd+r\n[faults]\nunreadable = 4-5, 9\nwrite_error = 20\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  // The blocks before the failing one are recorded; the error names the failing block.
  const auto failed = mmc.Write(0, 32, Pattern(0, 32));
  EXPECT_EQ(failed.sense(), (SenseCode{3, 0x0C, 0x00}));
  // The valid bit says that bytes 3 to 6 hold the failing address. The addresses here fit in the
  // last of them, byte 6.
  EXPECT_EQ(failed.reply.sense[0] & 0x80, 0x80);
  EXPECT_EQ(failed.reply.sense[6], 20);
  // Blocks 0 to 19 were recorded, so a retry would go on at the failing block itself.
  EXPECT_EQ(mmc.ReadTrackInfo(1).nwa, 20u);
  for (const int64_t lba : {0, 3, 6, 8, 10}) EXPECT_TRUE(mmc.Read(lba, 1).good()) << lba;
  for (const int64_t lba : {4, 5, 9}) {
    const auto r = mmc.Read(lba, 1);
    EXPECT_EQ(r.sense(), (SenseCode{3, 0x11, 0x00})) << lba;
    EXPECT_EQ(r.reply.sense[6], lba);
  }
  // Blocks 4 and 5 lie inside the range, and one unreadable block is enough to fail the whole
  // read.
  EXPECT_EQ(mmc.Read(0, 8).sense(), (SenseCode{3, 0x11, 0x00}));
}

// Busy is a status of its own, 0x08, and not a check condition, so it comes without sense data.
// The setting counts commands: two are turned away and the third gets through.
TEST(Faults, BusyThenReady) {
  DriveFolder folder("[disc]\ntype = cd-r\n[faults]\nbusy = 2\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  for (int i = 0; i < 2; ++i) {
    const auto r = mmc.TestUnitReady();
    EXPECT_EQ(r.reply.status, 0x08);
    EXPECT_EQ(r.reply.senseLength, 0);
  }
  EXPECT_TRUE(mmc.TestUnitReady().good());
}

// The third write finds no disc, and the drive stays that way afterwards: the plain readiness
// check gives the same 2/3A/02.
TEST(Faults, TheDiscLeavesDuringTheBurn) {
  DriveFolder folder("[disc]\ntype = dvd+r\n[faults]\nremoved_after_writes = 2\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_TRUE(mmc.Write(0, 16, 2048, 1).good());
  EXPECT_TRUE(mmc.Write(16, 16, 2048, 1).good());
  EXPECT_EQ(mmc.Write(32, 16, 2048, 1).sense(), (SenseCode{2, 0x3A, 0x02}));
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{2, 0x3A, 0x02}));
}

TEST(Faults, ASlowDriveTakesItsTimeOnTheClock) {
  DriveFolder folder("[disc]\ntype = bd-r\n[speed]\nwrite_delay_ms = 250\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  const auto before = platform::GetClock().Now();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(mmc.Write(i * 32, 32, 2048, 1).good());
  // Four writes of 250 ms make exactly 1000. Equality can be asked for because the fake clock
  // moves only when someone sleeps on it.
  EXPECT_EQ(platform::GetClock().Now() - before, std::chrono::milliseconds(1000));
}

TEST(Faults, NoDiscInTheDrive) {
  DriveFolder folder("[disc]\ntype = none\n");
  auto device = folder.Open();
  Mmc mmc(*device);
  EXPECT_EQ(mmc.TestUnitReady().sense(), (SenseCode{2, 0x3A, 0x01}));
  // Sent as a raw command because ReadDiscInfo would record a failure for the error expected here.
  EXPECT_EQ(mmc.In({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34).sense(), (SenseCode{2, 0x3A, 0x01}));
  // The configuration can be read without a disc; profile 0 means that none is current.
  // CurrentProfile also checks that the command succeeded.
  EXPECT_EQ(mmc.CurrentProfile(), 0);
}

}  // namespace
}  // namespace simtest
