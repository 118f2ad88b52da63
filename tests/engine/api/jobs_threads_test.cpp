// Jobs on the engine: one at a time, their end reported as EraseDone, BurnDone and JobDone with
// the engine free again by JobDone, the verify exports while a job runs, aborts, and erases of
// each rewritable medium on simulated drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

#include "api/pravik.h"
#include "engine_jobs.h"
#include "jobs/erase_task.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using jobtest::Narrow;

using NewSDK::DeviceChoice;
using Lines = std::vector<std::string>;

NewSDK::Pravik& Engine() { return *NewSDK::GetEngineInstance(); }

std::string Text(int32_t code) { return Narrow(Engine().Texts().GetText(code).str().c_str()); }

// The end events of the engine's jobs in the order they come. A JobDone callback may act first.
class EndEvents {
 public:
  void Register() {
    ASSERT_EQ(
        SetBurnDoneEventCallback(
            +[](const vx_char* text, void* user) {
              static_cast<EndEvents*>(user)->Add(text ? "BurnDone " + Narrow(text) : "BurnDone");
            },
            this),
        VX_OK);
    ASSERT_EQ(
        SetEraseDoneEventCallback(
            +[](const vx_char* text, void* user) {
              static_cast<EndEvents*>(user)->Add(text ? "EraseDone " + Narrow(text) : "EraseDone");
            },
            this),
        VX_OK);
    ASSERT_EQ(SetJobDoneEventCallback(
                  +[](void* user) {
                    auto& self = *static_cast<EndEvents*>(user);
                    if (self.onJobDone) self.onJobDone();
                    self.Add("JobDone");
                  },
                  this),
              VX_OK);
  }
  void WaitForJobs(size_t count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] {
      return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), "JobDone")) >= count;
    });
  }
  Lines Get() {
    std::lock_guard guard(lock_);
    return lines_;
  }

  std::function<void()> onJobDone;

 private:
  void Add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }

  std::mutex lock_;
  std::condition_variable changed_;
  Lines lines_;
};

class EngineJobs : public ::testing::Test {
 protected:
  void TearDown() override { DeInitialize(); }

  // Drive folders "a", "b", ... (D:, E:, ...), each with a disc of its type; with `data`, the
  // disc holds a closed data track. The drives do their work at once.
  void Start(std::initializer_list<const char*> types, bool data = true,
             const std::string& faults = {}) {
    char name = 'a';
    for (const char* type : types) {
      std::string ini = std::string("[disc]\ntype = ") + type + "\n";
      if (data) {
        const std::string image = drives_.path() + "/" + name + ".iso";
        std::ofstream{image}.close();
        std::filesystem::resize_file(image, 300 * 2048);
        ini += "image = " + image + "\n";
      }
      if (!faults.empty()) ini += "[faults]\n" + faults;
      ini += "[speed]\noperation_ms = 0\n";
      drives_.Add(std::string(1, name++), ini);
    }
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
  }

  // An erase job as the erase operation makes it: eject off, verify on.
  static int32_t StartErase(const char16_t* drive, bool quick) {
    auto tasks = std::make_unique<Projects::TaskList>(false, true, Engine().Callbacks());
    tasks->AddTask(Projects::CreateEraseTask(
        {.quick = quick, .speedKBs = 0, .reportProgress = true}, Engine().Callbacks()));
    return enginejobs::StartJob(Engine(), std::move(tasks), DeviceChoice::Name(drive));
  }

  static uint32_t MediumStatus(const char16_t* drive) {
    TMediumInfoData info{};
    EXPECT_EQ(DAGetMediumInformation(drive, &info), VX_OK);
    return info.MediumStatus;
  }

  enginejobs::FastClock clock_;
  platform::ScopedClock scoped_{clock_};
  simdrives::SimulatedDrives drives_;
  EndEvents events_;
};

struct EraseCase {
  const char* name;
  const char* type;
  bool data;
  bool quick;
  uint32_t status;  // the disc's status afterwards
};

const EraseCase kErases[] = {
    {"CDRWQuick", "cd-rw", true, true, VX_MEDIUM_STATUS_EMPTY},
    {"CDRWFull", "cd-rw", true, false, VX_MEDIUM_STATUS_EMPTY},
    {"DVDRWQuick", "dvd-rw", true, true, VX_MEDIUM_STATUS_EMPTY},
    {"DVDRWFull", "dvd-rw", true, false, VX_MEDIUM_STATUS_EMPTY},
    {"DVDPlusRWQuick", "dvd+rw", true, true, VX_MEDIUM_STATUS_COMPLETE},
    {"NewDVDPlusRWQuick", "dvd+rw", false, true, VX_MEDIUM_STATUS_COMPLETE},
    {"BDREQuick", "bd-re", true, true, VX_MEDIUM_STATUS_OTHER},
    {"NewBDREFull", "bd-re", false, false, VX_MEDIUM_STATUS_OTHER},
};

class EraseJobs : public EngineJobs, public ::testing::WithParamInterface<EraseCase> {};

// Each erase ends with EraseDone and BurnDone without a text and then JobDone, and the engine
// takes the next erase (a quick one) at once.
TEST_P(EraseJobs, EndWellAndLeaveTheEngineReady) {
  const EraseCase& c = GetParam();
  Start({c.type}, c.data);
  ASSERT_EQ(StartErase(u"D:", c.quick), VX_OK);
  events_.WaitForJobs(1);
  EXPECT_FALSE(Engine().IsBusy());
  EXPECT_EQ(MediumStatus(u"D:"), c.status);
  ASSERT_EQ(StartErase(u"D:", true), VX_OK);
  events_.WaitForJobs(2);
  EXPECT_EQ(events_.Get(),
            (Lines{"EraseDone", "BurnDone", "JobDone", "EraseDone", "BurnDone", "JobDone"}));
}

INSTANTIATE_TEST_SUITE_P(Media, EraseJobs, ::testing::ValuesIn(kErases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EngineJobs, AFailedBlankIsReportedByBothEnds) {
  Start({"cd-rw"}, true, "blank_error = true\n");
  ASSERT_EQ(StartErase(u"D:", true), VX_OK);
  events_.WaitForJobs(1);
  const std::string failure = Text(DrvLib::SenseToResultCode({0x03, 0x51, 0x00}));
  EXPECT_EQ(events_.Get(), (Lines{"EraseDone " + failure, "BurnDone " + failure, "JobDone"}));
  EXPECT_EQ(MediumStatus(u"D:"), VX_MEDIUM_STATUS_COMPLETE);
  // The drive is free for the next job.
  ASSERT_EQ(StartErase(u"D:", true), VX_OK);
  events_.WaitForJobs(2);
}

TEST_F(EngineJobs, AnEraseAbortedBeforeItBeganLeavesTheDisc) {
  Start({"cd-rw"});
  {
    // The job waits for the engine lock before it does anything.
    KScopedLock lock(Engine().Lock());
    ASSERT_EQ(StartErase(u"D:", false), VX_OK);
    EXPECT_EQ(Abort(), VX_OK);
  }
  events_.WaitForJobs(1);
  const std::string aborted = Text(VX_ABORTED_BY_USER);
  EXPECT_EQ(events_.Get(), (Lines{"EraseDone " + aborted, "BurnDone " + aborted, "JobDone"}));
  EXPECT_EQ(MediumStatus(u"D:"), VX_MEDIUM_STATUS_COMPLETE);
}

// By JobDone the engine is free: a JobDone callback finds no job and may start the next one.
TEST_F(EngineJobs, AJobDoneCallbackStartsTheNextJob) {
  Start({"cd-rw"});
  std::vector<VxResult> seen;  // on the callback thread until the second JobDone
  events_.onJobDone = [&] {
    uint8_t verify = 0;
    seen.push_back(GetVerify(&verify));
    seen.push_back(verify);
    if (seen.size() == 2) seen.push_back(StartErase(u"D:", true));
  };
  ASSERT_EQ(StartErase(u"D:", true), VX_OK);
  events_.WaitForJobs(2);
  EXPECT_EQ(seen, (std::vector<VxResult>{VX_NOT_ALLOWED, 255, VX_OK, VX_NOT_ALLOWED, 255}));
  EXPECT_EQ(events_.Get(),
            (Lines{"EraseDone", "BurnDone", "JobDone", "EraseDone", "BurnDone", "JobDone"}));
}

// The verify exports reach the running job; a change after its start holds.
TEST_F(EngineJobs, VerifyOfTheRunningJob) {
  Start({"cd-rw"});
  uint8_t verify = 0;
  EXPECT_EQ(SetVerify(1), VX_NOT_ALLOWED);
  EXPECT_EQ(GetVerify(&verify), VX_NOT_ALLOWED);
  EXPECT_EQ(verify, 255);

  std::latch running{1}, release{1};
  jobtest::TaskScript writes{.writes = true, .during = [&] {
                               running.count_down();
                               release.wait();
                             }};
  auto verifier = std::make_shared<jobtest::Probe>();
  auto tasks = std::make_unique<Projects::TaskList>(false, true, Engine().Callbacks());
  tasks->AddTask(std::make_unique<jobtest::ScriptedTask>("write", writes));
  tasks->SetVerifier(
      std::make_unique<jobtest::ScriptedVerifier>(jobtest::VerifierScript{}, nullptr, verifier));
  ASSERT_EQ(enginejobs::StartJob(Engine(), std::move(tasks)), VX_OK);
  running.wait();
  EXPECT_EQ(GetVerify(&verify), VX_OK);
  EXPECT_EQ(verify, 1);
  EXPECT_EQ(SetVerify(0x100), VX_OK);  // only the low byte counts
  EXPECT_EQ(GetVerify(&verify), VX_OK);
  EXPECT_EQ(verify, 0);
  EXPECT_EQ(GetVerify(nullptr), VX_BAD_PARAMETER);
  release.count_down();
  events_.WaitForJobs(1);
  EXPECT_EQ(verifier->Runs(), 0);
  EXPECT_EQ(events_.Get(), (Lines{"BurnDone", "JobDone"}));
}

// The engine's part of a job that some other owner started.
class Bystander final : public Projects::IThreadedJobCallback {
 public:
  void OnJobStarted(Projects::ThreadedJob&) override {}
  void OnJobDone(Projects::ThreadedJob&) override { done.count_down(); }
  std::latch done{1};
};

// A job whose thread cannot be started is no job: the engine stays free.
TEST_F(EngineJobs, AFailedStartLeavesTheEngineFree) {
  Start({"cd-rw"});
  Bystander other;
  std::unique_ptr<Projects::ThreadedJob> job;
  {
    KScopedLock lock(Engine().Lock());
    auto tasks = std::make_unique<Projects::TaskList>(false, false, Engine().Callbacks());
    job =
        std::make_unique<Projects::ThreadedJob>(other, Engine().OpenDevice(DeviceChoice::Index(-1)),
                                                std::move(tasks), Engine().Callbacks());
  }
  // Its thread has run and was never joined: it cannot be started again.
  ASSERT_EQ(job->Start(), VX_OK);
  other.done.wait();
  EXPECT_EQ(Engine().StartJob(std::move(job), DeviceChoice::Index(-1)), VX_GENERAL_ERROR);
  EXPECT_FALSE(Engine().IsBusy());
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);
  EXPECT_EQ(SetVerify(1), VX_NOT_ALLOWED);
  ASSERT_EQ(StartErase(u"D:", true), VX_OK);
  events_.WaitForJobs(1);
  // The other owner's job reported its own end, without JobDone.
  EXPECT_EQ(events_.Get(), (Lines{"BurnDone", "EraseDone", "BurnDone", "JobDone"}));
}

}  // namespace
