#pragma once
// The rules of the burn dialog's runs, apart from its window: when a start may go ahead, when a
// run simulates, how many copies are made, when a run has ended and whether it was good, what
// comes after it (the question after a simulation, the prompt for the next disc, or idle), what
// Stop and Exit may do.
//
// A run is one job of the engine: a simulation, the burn, or one further copy. Its start call
// (Prepare and Burn, or BurnISO) answers once the job runs, and the job's end (BurnDone, the
// verification, JobDone) may reach the dialog before that answer does; so a run ends only once
// both are in: the start answered VX_OK and JobDone came. A run whose BurnDone told a failure
// (or never came), or whose verification found errors, failed, and the text it ended with stays
// in the status line. After a failed simulation nothing is burned; after verification errors,
// or a failure to decode the audio, no further copy is made; after any other failed burn the
// next copy is still offered while copies remain, since the next disc may well burn.
//
// Every call is made on the dialog's thread; the window shows what the state answers.
#include <cstdint>
#include <string>

#include "vxdata.h"

namespace dialogs {

class BurnRun {
 public:
  // What the dialog does next.
  enum class Next {
    Nothing,        // the run goes on, or the event did not concern a run of this dialog
    Idle,           // the runs are over: controls back, the status line keeps its text
    AskBurnNow,     // the simulation was good: ask whether to burn the disc now
    AskNextCopy,    // copies are left: ask for the next disc
    StartAgain,     // the simulation was confirmed: start the real burn (as Start does)
    StartNextCopy,  // the next disc is in: start the next copy
  };

  // A start, in its steps: the record the pages made is given the start's overrides; then the
  // Other page is applied; then the start goes ahead or is refused.
  //
  // The simulation rule on the record of a start: after a simulation the burn is real (TestBurn
  // cleared); otherwise a start with TestBurn set and a disc as target simulates and ejects
  // nothing. Nothing is decided before StartAccepted.
  void PlanStart(PravikProjectOptions& options, bool toImageRecorder);
  // The start was refused before anything ran (the Other page): nothing of it stays, and a
  // simulation that was under way is over, so the next Start simulates again.
  void StartRefused();
  // The start goes ahead with `copies` copies wanted (the project's NCopies; less than 1 is
  // one): the dialog is busy from here.
  void StartAccepted(int32_t copies);
  // The choice of the image file was cancelled: nothing was started.
  Next Cancelled();

  // Just before the start call of each run (the first, the real burn after a simulation and
  // each further copy): the run is counted before it can end.
  void RunStarting();
  // The start call's answer. A failure ends the runs, except VX_NO_MEDIUM for a further copy,
  // which asks for the disc again.
  Next StartReturned(VxResult result);

  // The text BurnDone ends a job with: empty when it went well, else its failure.
  static constexpr char16_t kDecodeFailure[] = u"Error while decode audio file.";

  // The job's events; those that come while no run of this dialog is under way are ignored.
  // BurnDone's `errorText` is empty for a good burn; kDecodeFailure also ends the copies.
  void BurnDone(const std::u16string& errorText);
  void StartVerify();
  void VerifyFile();
  void VerifyDone(int32_t errorCount);
  Next JobDone();

  // The answers to the two questions.
  Next BurnNowAnswered(bool yes);
  Next NextCopyAnswered(bool ok);

  // The record that gives the project back the fields a start overrides (into the image
  // recorder, for a simulation: TestBurn, EjectAfterBurn, NCopies, VerifyAfterBurn) as
  // `before` held them, every other field left unchanged. The dialog sends it as soon as the
  // runs are over (or a start is refused), and each start and closing send it before the pages'
  // values, so that the project keeps what the user chose and nothing of a run.
  static PravikProjectOptions OverridesUndone(const PravikProjectOptions& before);

  // Stop: no further copy, unless it stops a verification; the dialog then calls Abort.
  void Stop();

  // The engine has gone (another thread ended it): no event of the run under way will come, so
  // the runs are over and the dialog may close.
  Next EngineGone();

  // Whether the dialog may close: not while busy.
  bool CanClose() const { return !busy_; }
  bool Busy() const { return busy_; }
  // Stop is shown while a run is under way, and enabled once its job runs, except between the
  // start of a verification and its first file.
  bool StopShown() const;
  bool StopEnabled() const;
  // Progress reports are not shown after Stop and once the run has ended.
  bool ProgressMuted() const { return muted_; }
  bool Verifying() const { return verifying_; }
  // 0: no simulation; 1: the run under way is the simulation; 2 and more: the real burn after it.
  int32_t SimulationState() const { return simulation_; }
  // The real runs started: the burn and its further copies.
  int32_t CopiesStarted() const { return copiesStarted_; }
  // The run that ended last failed: its text is left in the status line, also when the next
  // copy is asked for.
  bool LastRunFailed() const { return lastRunFailed_; }

 private:
  Next EndOfRun();
  Next Leave();

  bool busy_ = false;
  bool muted_ = true;
  int32_t simulation_ = 0;
  int32_t plannedSimulation_ = 0;
  int32_t copiesWanted_ = 1;
  int32_t copiesStarted_ = 0;
  bool noMoreCopies_ = false;
  bool furtherCopy_ = false;  // the run being started is a further copy

  // The run under way: between RunStarting and its end.
  bool running_ = false;
  bool startAnswered_ = false;
  bool jobDone_ = false;
  bool burnDoneSeen_ = false;  // a job that never told its end counts as failed
  bool burnFailed_ = false;
  bool verifyFailed_ = false;
  bool verifying_ = false;
  bool verifyFileSeen_ = false;
  bool verifyDone_ = false;
  bool lastRunFailed_ = false;
};

}  // namespace dialogs
