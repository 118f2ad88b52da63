// The job thread: what it does with its device and tasks, the order in which its end reaches
// the caller, and aborts and verify changes from another thread while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "jobs/task_list.h"
#include "jobs/threaded_job.h"
#include "scripted_tasks.h"
#include "vxdata.h"

namespace {

using jobtest::Journal;
using jobtest::Narrow;
using jobtest::ScriptedTask;
using jobtest::ScriptedVerifier;
using jobtest::TaskScript;
using jobtest::VerifierScript;
using Lines = std::vector<std::string>;

// A drive that notes what the job asks of it.
class JournalDevice final : public DrvLib::fake::Device {
 public:
  // Each line begins with `prefix`.
  explicit JournalDevice(std::shared_ptr<Journal> journal, std::string prefix = {})
      : journal_(std::move(journal)), prefix_(std::move(prefix)) {}
  // Each of these overrides reports success, so the job never meets a refused lock here; what the
  // tests check is the order of the noted lines.
  int32_t LockExclusiveAccess() override {
    Add("exclusive");
    return VX_OK;
  }
  // The flag is kept in the line because the eject decision shows here first: "release for eject"
  // comes before "eject", while a disc that stays in the drive gives a plain "release".
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override {
    Add(ejectAfterJob ? "release for eject" : "release");
    return VX_OK;
  }
  bool LockMedium(bool lock) override {
    Add(lock ? "tray locked" : "tray unlocked");
    return true;
  }
  bool LoadMedium(bool eject) override {
    Add(eject ? "eject" : "load");
    return true;
  }

 private:
  // With the prefix "source ", "tray locked" is noted as "source tray locked", so two drives can
  // share one journal and still be told apart.
  void Add(const std::string& line) { journal_->Add(prefix_ + line); }

  // Shared with the scripted tasks and the owner, which gives one sequence over everything the job
  // does.
  std::shared_ptr<Journal> journal_;
  std::string prefix_;
};

// The engine's part: it posts JobDone when the job is done, as the engine object does.
class Owner final : public Projects::IThreadedJobCallback {
 public:
  // The callbacks are held by reference and must outlive this object.
  Owner(CallBacks& callbacks, std::shared_ptr<Journal> journal)
      : callbacks_(callbacks), journal_(std::move(journal)) {}
  void OnJobStarted(Projects::ThreadedJob&) override { journal_->Add("started"); }
  // "done" goes into the journal of steps at once, while JobDone is only posted and reaches the
  // journal of events when the callbacks are delivered.
  void OnJobDone(Projects::ThreadedJob&) override {
    journal_->Add("done");
    callbacks_.PostJobDone();
  }

 private:
  CallBacks& callbacks_;
  std::shared_ptr<Journal> journal_;
};

// The defaults ask for both verification and eject, so a case names only what it switches.
struct Options {
  bool eject = true;
  bool verify = true;
  bool testBurn = false;
};

class Jobs : public ::testing::Test {
 protected:
  // The unary plus turns each captureless lambda into the plain function pointer that is
  // registered; the journal travels as the user pointer. A null text is noted as a bare
  // "BurnDone", which is how a successful burn reads in the expectations.
  void SetUp() override {
    using R = CallBacks::Registrations;
    callbacks_.Set<&R::burnDone>(
        +[](const vx_char* text, void* user) {
          static_cast<Journal*>(user)->Add(text ? "BurnDone " + Narrow(text) : "BurnDone");
        },
        events_.get());
    callbacks_.Set<&R::startVerify>(
        +[](void* user) { static_cast<Journal*>(user)->Add("StartVerify"); }, events_.get());
    callbacks_.Set<&R::jobDone>(
        +[](void* user) { static_cast<Journal*>(user)->Add("JobDone"); }, events_.get());
  }

  // `held`: a drive that the job holds besides its own.
  std::unique_ptr<Projects::ThreadedJob> MakeJob(const Options& options,
                                                 const std::vector<TaskScript>& tasks,
                                                 std::optional<VerifierScript> verifier,
                                                 DrvLib::MMDevice* held = nullptr) {
    // Value-initialised, so every option other than the three set below is zero.
    PravikProjectOptions record{};
    record.EjectAfterBurn = options.eject;
    record.VerifyAfterBurn = options.verify;
    record.TestBurn = options.testBurn;
    auto list = std::make_unique<Projects::TaskList>(record, callbacks_);
    // Tasks are named in list order: the first is noted as "run a", the second as "run b".
    char name = 'a';
    for (const TaskScript& task : tasks) {
      auto scripted = std::make_unique<ScriptedTask>(std::string(1, name++), task, steps_);
      // The probe must be taken before the task is moved into the list; being shared, it can still
      // be asked once the job owns the task. Probes are appended, so a test that makes several
      // jobs and reads them clears probes_ first.
      probes_.push_back(scripted->GetProbe());
      list->AddTask(std::move(scripted));
    }
    if (verifier) {
      // Replaces any hook the script came with: the scripted verifier posts StartVerify through
      // it, so that the event appears only if the verifier really ran.
      verifier->during = [this] { callbacks_.PostStartVerify(); };
      list->SetVerifier(std::make_unique<ScriptedVerifier>(*verifier, steps_, verifierProbe_));
    }
    // Handed over by reference: the caller keeps the drive alive for as long as the job.
    if (held) list->HoldDrive(*held);
    return std::make_unique<Projects::ThreadedJob>(owner_, std::make_unique<JournalDevice>(steps_),
                                                   std::move(list), callbacks_);
  }

  // Runs the job to its end; the events it posted are then delivered.
  void Finish(Projects::ThreadedJob& job) {
    // Joining comes first, so that everything the job thread posted is waiting when the single
    // delivery pass runs.
    job.Join();
    callbacks_.DeliverPass();
  }

  // Looked up in the same text table as the job's callbacks use, so expectations do not depend on
  // the wording.
  std::string Text(int32_t code) { return Narrow(callbacks_.Texts().GetText(code).str().c_str()); }

  KLogger logger_;
  CallBacks callbacks_{logger_};
  // steps_ records what happens while the job runs, events_ what the registered callbacks receive.
  // owner_ is built from callbacks_ and steps_ and so has to be declared after both.
  const std::shared_ptr<Journal> steps_ = std::make_shared<Journal>();
  const std::shared_ptr<Journal> events_ = std::make_shared<Journal>();
  std::vector<std::shared_ptr<jobtest::Probe>> probes_;
  std::shared_ptr<jobtest::Probe> verifierProbe_ = std::make_shared<jobtest::Probe>();
  Owner owner_{callbacks_, steps_};
};

// Whether a task wrote matters apart from its result: with the same default options a job of
// kWrites is verified and ejected, a job of kReads neither.
const TaskScript kWrites{.result = VX_OK, .writes = true};
const TaskScript kReads{.result = VX_OK, .writes = false};

struct EndCase {
  const char* name;
  Options options;
  std::vector<TaskScript> tasks;
  std::optional<VerifierScript> verifier;
  Lines steps;   // besides "exclusive", "started", "tray locked" first and "done" last
  Lines events;  // "BurnDone" with its text ("%d" stands for a code's), then the rest
};

// All but the case without an error text bring a verifier, so a missing "verify" is the job's own
// decision. Verification needs the option, a written disc and no test burn, and comes after the
// tray is unlocked. A failed task ends the task list, yet what it wrote is still verified and
// ejected; a failed verification leaves out the eject.
const EndCase kEnds[] = {
    {"WrittenVerifiedAndEjected",
     {},
     {kWrites, kWrites},
     VerifierScript{},
     {"run a", "run b", "tray unlocked", "verify", "release for eject", "eject"},
     {"BurnDone", "StartVerify", "JobDone"}},
    {"FailingTaskThatWroteIsVerified",
     {},
     {{.result = VX_WRITE_ERROR, .writes = true}, kWrites},
     VerifierScript{},
     {"run a", "tray unlocked", "verify", "release for eject", "eject"},
     {"BurnDone 142", "StartVerify", "JobDone"}},
    {"FailingTaskThatWroteNothingEndsTheJob",
     {},
     {{.result = VX_WRITE_ERROR}, kWrites},
     VerifierScript{},
     {"run a", "tray unlocked", "release"},
     {"BurnDone 142", "JobDone"}},
    {"CodeWithoutTextStillFails",
     {.eject = false},
     {{.result = 9999}},
     std::nullopt,
     {"run a", "tray unlocked", "release"},
     {"BurnDone Error 9999", "JobDone"}},
    {"TestBurnIsNeverVerified",
     {.testBurn = true},
     {kWrites},
     VerifierScript{},
     {"run a", "tray unlocked", "release for eject", "eject"},
     {"BurnDone", "JobDone"}},
    {"FailedVerificationKeepsTheDisc",
     {},
     {kWrites},
     VerifierScript{.passes = false},
     {"run a", "tray unlocked", "verify", "release"},
     {"BurnDone", "StartVerify", "JobDone"}},
    {"ReadingJobNeverEjects",
     {},
     {kReads},
     VerifierScript{},
     {"run a", "tray unlocked", "release"},
     {"BurnDone", "JobDone"}},
    {"VerifyOffEjectsUnverified",
     {.verify = false},
     {kWrites},
     VerifierScript{},
     {"run a", "tray unlocked", "release for eject", "eject"},
     {"BurnDone", "JobDone"}},
};

class JobEnds : public Jobs, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEnds, DeviceStepsAndEventsFollowInOrder) {
  const EndCase& c = GetParam();
  auto job = MakeJob(c.options, c.tasks, c.verifier);
  ASSERT_EQ(job->Start(), VX_OK);
  Finish(*job);

  Lines steps{"exclusive", "started", "tray locked"};
  steps.insert(steps.end(), c.steps.begin(), c.steps.end());
  steps.push_back("done");
  EXPECT_EQ(steps_->Lines(), steps);
  Lines events = c.events;
  // "BurnDone 142" in the table is a marker, since the text can only be looked up once the fixture
  // exists. "BurnDone Error 9999" is compared as it stands: that is the message for a code without
  // a text.
  if (events.front() == "BurnDone 142") events.front() = "BurnDone " + Text(VX_WRITE_ERROR);
  EXPECT_EQ(events_->Lines(), events);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Jobs, JobEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Jobs, AbortDuringATaskSkipsTheRestAndTheVerification) {
  auto job = MakeJob({}, {{.writes = true, .waitForAbort = true}, kWrites}, VerifierScript{});
  ASSERT_EQ(job->Start(), VX_OK);
  // Without this wait the abort could come before the first task, and "run a" would be missing
  // from the steps. Unlike a task that fails with a write error, an aborted one is not verified,
  // although the disc is still ejected.
  probes_[0]->WaitUntilStarted();
  job->Abort();
  Finish(*job);
  EXPECT_EQ(steps_->Lines(), (Lines{"exclusive", "started", "tray locked", "run a", "tray unlocked",
                                    "release for eject", "eject", "done"}));
  EXPECT_EQ(events_->Lines(), (Lines{"BurnDone " + Text(VX_ABORTED_BY_USER), "JobDone"}));
  EXPECT_EQ(probes_[1]->Runs(), 0);
}

TEST_F(Jobs, AbortBetweenTasksFailsTheJob) {
  Projects::ThreadedJob* running = nullptr;
  // The first task ends well, and the abort comes as it returns.
  auto job = MakeJob({.eject = false},
                     {{.writes = true, .during = [&running] { running->Abort(); }}, kWrites},
                     std::nullopt);
  // The hook captured the pointer by reference, so it is enough to set it now, but it must be set
  // before Start lets the task run.
  running = job.get();
  ASSERT_EQ(job->Start(), VX_OK);
  Finish(*job);
  EXPECT_EQ(probes_[1]->Runs(), 0);
  EXPECT_EQ(events_->Lines(), (Lines{"BurnDone " + Text(VX_ABORTED_BY_USER), "JobDone"}));
}

TEST_F(Jobs, AbortDuringVerificationKeepsTheDiscOfACompleteBurn) {
  auto job = MakeJob({}, {kWrites}, VerifierScript{.waitForAbort = true});
  ASSERT_EQ(job->Start(), VX_OK);
  // By now the burn has succeeded, so BurnDone carries no error. The abort only makes the
  // verification count as not passed, hence "release" without an eject although the options ask
  // for one.
  verifierProbe_->WaitUntilStarted();
  job->Abort();
  Finish(*job);
  EXPECT_TRUE(verifierProbe_->IsAborted());
  EXPECT_EQ(steps_->Lines(), (Lines{"exclusive", "started", "tray locked", "run a", "tray unlocked",
                                    "verify", "release", "done"}));
  EXPECT_EQ(events_->Lines(), (Lines{"BurnDone", "StartVerify", "JobDone"}));
}

// Aborts that meet the job anywhere: it ends every time, the tray unlocked, and a job that
// reports success ran every task.
TEST_F(Jobs, AbortsAtAnyMomentEndTheJobCleanly) {
  for (int round = 0; round < 50; ++round) {
    // Journals and probes collect across jobs; left uncleared, the counts below would include
    // earlier rounds.
    steps_->Clear();
    events_->Clear();
    probes_.clear();
    auto job = MakeJob({.eject = false}, {kWrites, kWrites, kWrites}, VerifierScript{});
    ASSERT_EQ(job->Start(), VX_OK);
    std::this_thread::yield();
    job->Abort();
    Finish(*job);
    const Lines steps = steps_->Lines();
    EXPECT_EQ(steps.back(), "done");
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "tray unlocked"), 1);
    const Lines events = events_->Lines();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "JobDone");
    // Both outcomes are valid, as the scheduler decides where the abort lands. If it comes after
    // the last task, the burn is a success and all three tasks must have run once.
    if (events.front() == "BurnDone") {
      for (const auto& probe : probes_) EXPECT_EQ(probe->Runs(), 1);
    } else {
      EXPECT_EQ(events.front(), "BurnDone " + Text(VX_ABORTED_BY_USER));
    }
  }
}

// The job takes its task list's verify flag when it is made, so that a change made after it
// started holds.
TEST_F(Jobs, VerifyChangedWhileTheJobRunsHolds) {
  for (const bool listVerifies : {true, false}) {
    steps_->Clear();
    // The first latch shows that the task is running, the second keeps it there until the flag has
    // been changed, so the change falls before the job decides on verifying. A latch cannot be
    // reset, so each round needs new ones.
    std::latch running{1}, release{1};
    const TaskScript waits{.writes = true, .during = [&] {
                             running.count_down();
                             release.wait();
                           }};
    auto job = MakeJob({.eject = false, .verify = listVerifies}, {waits}, VerifierScript{});
    ASSERT_EQ(job->Start(), VX_OK);
    running.wait();
    EXPECT_EQ(job->GetVerify(), listVerifies);
    job->SetVerify(!listVerifies);
    EXPECT_EQ(job->GetVerify(), !listVerifies);
    release.count_down();
    job->Join();
    const Lines steps = steps_->Lines();
    // The changed flag decides: a list that said true was switched to false and gives no "verify",
    // one that said false gives one.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "verify"), listVerifies ? 0 : 1);
  }
}

// A drive that the job reads besides its own (a copy's source) is held before the first task
// and let go after the verification, however the job ends.
TEST_F(Jobs, ADriveReadBesidesItsOwnIsHeldFromTheStartToTheEnd) {
  struct Case {
    const char* name;
    TaskScript task;
    bool abort;
    Lines steps;  // between "run a" and the source's release
  };
  const Case cases[] = {
      {"verified", kWrites, false, {"tray unlocked", "verify", "release"}},
      {"failed", {.result = VX_UNRECOVERED_READ_ERROR}, false, {"tray unlocked", "release"}},
      {"cancelled", {.writes = true, .waitForAbort = true}, true, {"tray unlocked", "release"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps_->Clear();
    probes_.clear();
    // Declared before the job and so destroyed after it, as the job only refers to this drive.
    JournalDevice source(steps_, "source ");
    auto job = MakeJob({.eject = false}, {c.task}, VerifierScript{}, &source);
    ASSERT_EQ(job->Start(), VX_OK);
    if (c.abort) {
      probes_[0]->WaitUntilStarted();
      job->Abort();
    }
    Finish(*job);
    // The source is taken after the job's own drive but before "started", and given back after
    // that drive's release and before "done". It is therefore still held while the verification
    // runs.
    Lines steps{"exclusive", "source exclusive", "source tray locked",
                "started",   "tray locked",      "run a"};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.insert(steps.end(), {"source tray unlocked", "source release", "done"});
    EXPECT_EQ(steps_->Lines(), steps);
  }
}

TEST_F(Jobs, WithoutATaskListThereIsNoJob) {
  // The constructor itself throws, so no Start is needed to find the missing list.
  EXPECT_THROW(
      Projects::ThreadedJob(owner_, std::make_unique<JournalDevice>(steps_), nullptr, callbacks_),
      KException);
}

}  // namespace
