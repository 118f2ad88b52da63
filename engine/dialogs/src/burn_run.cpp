/*
 * Decides what follows each step of a burn job and makes no engine call itself. A start goes
 * through PlanStart and then StartAccepted or StartRefused, and RunStarting clears the flags of
 * the single run. A run whose start succeeded ends once the start call has answered and the job
 * has reported done, in either order; EndOfRun then picks the next step. The caller has to act on
 * the Next value it gets back, and Leave resets the whole series to idle.
 */
#include "dialogs/burn_run.h"

#include <algorithm>

#include "dialogs/settings_pages.h"

namespace dialogs {
namespace {

constexpr uint8_t kUnchanged = 255;

// 255 is not a yes: a record with TestBurn at 255 plans a real burn.
bool IsSet(uint8_t flag) { return flag != 0 && flag != kUnchanged; }

}  // namespace

void BurnRun::PlanStart(PravikProjectOptions& options, bool toImageRecorder) {
  if (simulation_ != 0) {
    // After a simulation the 1 becomes 2, so EndOfRun asks no second time and RunStarting counts
    // the real burn as a copy.
    plannedSimulation_ = simulation_ + 1;
    options.TestBurn = 0;
  } else if (IsSet(options.TestBurn) && !toImageRecorder) {
    // The disc stays in the drive for the real burn that may follow.
    plannedSimulation_ = 1;
    options.EjectAfterBurn = 0;
  } else {
    plannedSimulation_ = 0;
  }
}

void BurnRun::StartRefused() { Leave(); }

void BurnRun::StartAccepted(int32_t copies) {
  simulation_ = plannedSimulation_;
  copiesWanted_ = std::max<int32_t>(copies, 1);
  busy_ = true;
  muted_ = false;
}

BurnRun::Next BurnRun::Cancelled() { return Leave(); }

void BurnRun::RunStarting() {
  running_ = true;
  lastRunFailed_ = false;
  startAnswered_ = false;
  jobDone_ = false;
  burnDoneSeen_ = false;
  burnFailed_ = false;
  verifyFailed_ = false;
  verifying_ = false;
  verifyFileSeen_ = false;
  verifyDone_ = false;
  muted_ = false;
  // A simulation is no copy.
  if (simulation_ != 1) ++copiesStarted_;
}

BurnRun::Next BurnRun::StartReturned(VxResult result) {
  if (!running_) return Next::Nothing;
  if (result == VX_OK) {
    startAnswered_ = true;
    return jobDone_ ? EndOfRun() : Next::Nothing;
  }
  running_ = false;
  // With 3 copies wanted and 1 started, this start raised the count to 2; a missing disc takes it
  // back to 1, and furtherCopy_ stays set for the next try.
  if (furtherCopy_ && result == VX_NO_MEDIUM) {
    --copiesStarted_;  // it never ran
    return Next::AskNextCopy;
  }
  return Leave();
}

void BurnRun::BurnDone(const std::u16string& errorText) {
  if (!running_) return;
  burnDoneSeen_ = true;
  burnFailed_ = !errorText.empty();
  // The next disc would fail alike.
  if (errorText == kDecodeFailure) noMoreCopies_ = true;
}

void BurnRun::StartVerify() {
  if (!running_) return;
  verifying_ = true;
  verifyFileSeen_ = false;
}

void BurnRun::VerifyFile() {
  if (running_) verifyFileSeen_ = true;
}

void BurnRun::VerifyDone(int32_t errorCount) {
  if (!running_) return;
  verifying_ = false;
  verifyDone_ = true;
  if (errorCount != 0) verifyFailed_ = true;
}

BurnRun::Next BurnRun::JobDone() {
  if (!running_) return Next::Nothing;
  jobDone_ = true;
  return startAnswered_ ? EndOfRun() : Next::Nothing;
}

BurnRun::Next BurnRun::EndOfRun() {
  running_ = false;
  muted_ = true;
  furtherCopy_ = false;
  // A job that ends without a burn-done event counts as failed.
  const bool failed = !burnDoneSeen_ || burnFailed_ || verifyFailed_;
  lastRunFailed_ = failed;
  if (simulation_ == 1) return failed ? Leave() : Next::AskBurnNow;
  // A burn error alone does not end the series: it uses up one copy, and the next disc is asked
  // for while copies remain.
  if (verifyFailed_ || noMoreCopies_ || copiesStarted_ >= copiesWanted_) return Leave();
  return Next::AskNextCopy;
}

BurnRun::Next BurnRun::BurnNowAnswered(bool yes) { return yes ? Next::StartAgain : Leave(); }

BurnRun::Next BurnRun::NextCopyAnswered(bool ok) {
  if (!ok) return Leave();
  furtherCopy_ = true;
  return Next::StartNextCopy;
}

PravikProjectOptions BurnRun::OverridesUndone(const PravikProjectOptions& before) {
  PravikProjectOptions record = UnchangedOptions();
  record.TestBurn = before.TestBurn;
  record.EjectAfterBurn = before.EjectAfterBurn;
  record.NCopies = before.NCopies;
  record.VerifyAfterBurn = before.VerifyAfterBurn;
  return record;
}

void BurnRun::Stop() {
  if (!running_) return;
  muted_ = true;
  // Stopping a verification still allows further copies; stopping earlier gives them up.
  if (verifying_) {
    verifying_ = false;
  } else {
    noMoreCopies_ = true;
  }
}

BurnRun::Next BurnRun::EngineGone() { return Leave(); }

bool BurnRun::StopShown() const { return running_ && !verifyDone_; }

bool BurnRun::StopEnabled() const {
  return StopShown() && startAnswered_ && !jobDone_ && !(verifying_ && !verifyFileSeen_);
}

BurnRun::Next BurnRun::Leave() {
  busy_ = false;
  muted_ = true;
  simulation_ = 0;
  plannedSimulation_ = 0;
  copiesStarted_ = 0;
  noMoreCopies_ = false;
  furtherCopy_ = false;
  running_ = false;
  verifying_ = false;
  return Next::Idle;
}

}  // namespace dialogs
