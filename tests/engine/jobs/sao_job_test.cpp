// Session at once: where the job starts writing, what stops it, and a data session recorded
// on the simulated CD recorders.
#include <gtest/gtest.h>

#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using DrvLib::MediumType::Code;

constexpr uint8_t kData = 4;  // CTL of a data track
constexpr uint8_t kMode1 = 0x10, kGeneratedMode1 = 0x14, kPackedRW = 1;

DAOCueSheetEntry At(DAOCueSheetEntry entry, int32_t frames) {
  entry.SetMSF(MSFTime(frames, 150));
  return entry;
}

// A Mode 1 session of `sectors` sectors from 00:02:00, its pre-gap sent by the host when
// `pregap`. The lead-in's form is a data form, as the data track's control says.
DAOCueSheet DataSession(uint32_t sectors, bool pregap, bool leadInData = false) {
  DAOCueSheet sheet;
  sheet.Add(DAOCueSheetEntry(kData, DAOCueSheetEntry::kLeadIn, 0, kGeneratedMode1,
                             leadInData ? kPackedRW : 0));
  if (pregap) sheet.Add(At(DAOCueSheetEntry(kData, 1, 0, kMode1, 0), -150));
  sheet.Add(At(DAOCueSheetEntry(kData, 1, 1, kMode1, 0), 0));
  sheet.Add(At(DAOCueSheetEntry(kData, DAOCueSheetEntry::kLeadOut, 1, kGeneratedMode1, 0),
               static_cast<int32_t>(sectors)));
  return sheet;
}

// The pre-gap's zero sectors, then the data.
std::vector<uint8_t> WithPregap(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> stream(150 * 2048, 0);
  stream.insert(stream.end(), data.begin(), data.end());
  return stream;
}

class SessionAtOnce : public SimulatedRecorder {
 protected:
  int32_t Burn(DrvLib::MMDevice& device, const DAOCueSheet& sheet, std::vector<uint8_t> stream,
               Projects::WriteTaskParams params = {}) {
    auto task = Projects::CreateDAOJob(sheet, std::make_unique<FakeCacher>(std::move(stream)),
                                       params, callbacks, Projects::WriteMethod::kSessionAtOnce);
    return task->Run(device);
  }
};

TEST_F(SessionAtOnce, TheCueSheetSaysWhereWritingStarts) {
  struct Case {
    const char* name;
    DAOCueSheet sheet;
    int32_t first;
  };
  const Case cases[] = {
      {"first track at 00:02:00", DataSession(64, false), 0},
      {"pre-gap at 00:00:00", DataSession(64, true), -150},
      // CD-Text in the lead-in: from the start of the last session's lead-in, 97:26:66.
      {"lead-in data", DataSession(64, true, true), -11634},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(Code::kCDR);
    EXPECT_EQ(Burn(recorder, c.sheet, Pattern(64)), VX_OK) << c.name;
    ASSERT_FALSE(recorder.writes.empty()) << c.name;
    EXPECT_EQ(recorder.writes.front().lba, c.first) << c.name;
    EXPECT_EQ(recorder.commands.front(), "ModeSelect") << c.name;
  }
}

TEST_F(SessionAtOnce, FailuresEndTheJobWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(FakeRecorder&)> fault;
    bool leadInData;
    int32_t result;
    bool dataSent;
  };
  const Case cases[] = {
      {"closed last session", [](FakeRecorder& r) { r.leadIn = 0x00FFFFFF; }, true, 456, false},
      {"disc not writable", [](FakeRecorder& r) { r.discStatus = 2; }, false, VX_DISC_NOT_WRITABLE,
       false},
      {"cue sheet refused", [](FakeRecorder& r) { r.refuseCueSheet = true; }, false,
       VX_SEND_CUE_SHEET_FAILED, false},
      {"write error",
       [](FakeRecorder& r) {
         r.failingWrites = -1;
         r.writeError = {0x03, 0x0C, 0x00};
       },
       false, DrvLib::SenseToResultCode({0x03, 0x0C, 0x00}), false},
      {"busy", [](FakeRecorder& r) { r.busyWrites = -1; }, false, VX_DEVICE_BUSY, false},
      {"busy a while", [](FakeRecorder& r) { r.busyWrites = 20; }, false, VX_OK, true},
      {"failed flush",
       [](FakeRecorder& r) {
         r.flushError = DrvLib::SenseCode{0x03, 0x73, 0x00};
       },
       false, DrvLib::SenseToResultCode({0x03, 0x73, 0x00}), true},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(Code::kCDR);
    c.fault(recorder);
    EXPECT_EQ(Burn(recorder, DataSession(64, false, c.leadInData), Pattern(64)), c.result)
        << c.name;
    EXPECT_EQ(recorder.Written().size(), c.dataSent ? 64u * 2048 : 0u) << c.name;
  }
  // An abort stops the packets.
  FakeRecorder recorder(Code::kCDR);
  auto cacher = std::make_unique<FakeCacher>(Pattern(64));
  Projects::WriteTaskBase* task = nullptr;
  cacher->onRelease = [&](int) { task->Abort(); };
  auto job = Projects::CreateSAOJob(DataSession(64, false), std::move(cacher), {}, callbacks);
  task = job.get();
  EXPECT_EQ(job->Run(recorder), VX_ABORTED_BY_USER);
  EXPECT_EQ(recorder.writes.size(), 1u);
}

// A refused packet is retried by the rule every write task shares: a busy recorder for 10000
// tries, 10 ms apart on the clock; a write error ends the session at once.
TEST_F(SessionAtOnce, RefusedPacketsFollowTheSharedRetryLimits) {
  for (const bool busy : {true, false}) {
    FakeRecorder recorder(Code::kCDR);
    if (busy) {
      recorder.busyWrites = -1;
    } else {
      recorder.failingWrites = -1;
      recorder.writeError = {0x03, 0x0C, 0x00};
    }
    const auto start = clock.Now();
    EXPECT_EQ(Burn(recorder, DataSession(64, false), Pattern(64)),
              busy ? VX_DEVICE_BUSY : DrvLib::SenseToResultCode({0x03, 0x0C, 0x00}));
    const auto attempts =
        std::count(recorder.commands.begin(), recorder.commands.end(), std::string("Write10"));
    EXPECT_EQ(attempts, busy ? DrvLib::WriteRetries::kBusy : 1) << busy;
    if (busy) {
      EXPECT_GE(clock.Now() - start, std::chrono::seconds(100));
    }
  }
}

// Without a kept test bit no cue sheet goes out and nothing is written.
TEST_F(SessionAtOnce, ATestWriteTheRecorderWouldRecordSendsNothing) {
  for (const bool keeps : {false, true}) {
    FakeRecorder recorder(Code::kCDR);
    recorder.keepsTestBit = keeps;
    Projects::WriteTaskParams params;
    params.testWrite = true;
    EXPECT_EQ(Burn(recorder, DataSession(64, false), Pattern(64), params), VX_OK);
    const bool sent = std::find(recorder.commands.begin(), recorder.commands.end(), "CueSheet") !=
                      recorder.commands.end();
    EXPECT_EQ(sent, keeps);
    EXPECT_EQ(recorder.writes.empty(), !keeps);
    // A test write never asks for a next session.
    EXPECT_EQ(recorder.page[3] & 0xC0, 0);
  }
}

TEST_F(SessionAtOnce, ADataSessionOnTheSimulatedRecorders) {
  for (const char* type : {"cd-r", "cd-rw"}) {
    for (const bool finalize : {false, true}) {
      DrvLib::MMDevice& device = Drive(type);
      const auto data = Pattern(300, 2048, 3);
      Projects::WriteTaskParams params;
      params.finalize = finalize;
      ASSERT_EQ(Burn(device, DataSession(300, true), WithPregap(data), params), VX_OK)
          << type << "\n"
          << Log();
      EXPECT_EQ(Recorded(0, 300), data) << type;
      DrvLib::MediumInfo info;
      ASSERT_EQ(DrvLib::GetMediumInformation(device, info), VX_OK);
      EXPECT_EQ(info.status, finalize ? VX_MEDIUM_STATUS_COMPLETE : VX_MEDIUM_STATUS_INCOMPLETE)
          << type;
      EXPECT_EQ(info.lastTrack, 1) << type;
    }
  }
  // A drive that drops the test bit gets nothing at all.
  DrvLib::MMDevice& device = Drive("cd-r", "[faults]\nignores_test_write = true\n");
  const std::string before = State();
  Projects::WriteTaskParams params;
  params.testWrite = true;
  EXPECT_EQ(Burn(device, DataSession(300, true), WithPregap(Pattern(300)), params), VX_OK);
  EXPECT_EQ(RecordedBytes(), 0u);
  EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace jobtest
