// The burn dialog's runs as scripts of steps: the dialog's calls in the order the window and the
// engine make them, and what the state answers.
#include "dialogs/burn_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dialogs::BurnRun;

const char* NameOf(BurnRun::Next next) {
  switch (next) {
    case BurnRun::Next::Nothing:
      return "";
    case BurnRun::Next::Idle:
      return "Idle";
    case BurnRun::Next::AskBurnNow:
      return "AskBurnNow";
    case BurnRun::Next::AskNextCopy:
      return "AskNextCopy";
    case BurnRun::Next::StartAgain:
      return "StartAgain";
    case BurnRun::Next::StartNextCopy:
      return "StartNextCopy";
  }
  return "?";
}

// Runs a script of steps, separated by ";", and answers the trace of what came back: every
// answer other than Nothing, and the answers of the queries.
//   plan [sim] [image]  PlanStart on a record with TestBurn (sim) and EjectAfterBurn set, into
//                       the image recorder (image); traces "test=T eject=E" of the record after
//   refused             StartRefused
//   accept N            StartAccepted with N copies
//   cancel              Cancelled
//   run                 RunStarting
//   returned R          StartReturned(R)
//   done ok|fail|decode BurnDone: no text, a failure, the audio that could not be decoded
//   verify              StartVerify;  file: VerifyFile;  verified N: VerifyDone(N)
//   job                 JobDone
//   yes | no            the answer after a simulation;  ok | cancel-copy: the next-disc prompt
//   stop                Stop;  gone: EngineGone
//   ?stop ?close ?sim ?copies ?failed   the queries: "stop=hidden|disabled|enabled",
//                       "close=yes|no", ...
std::string RunScript(const std::string& script) {
  BurnRun run;
  std::vector<std::string> trace;
  const auto answer = [&](BurnRun::Next next) {
    if (next != BurnRun::Next::Nothing) trace.emplace_back(NameOf(next));
  };
  std::stringstream steps(script);
  std::string step;
  while (std::getline(steps, step, ';')) {
    std::stringstream words(step);
    std::string verb, argument, more;
    words >> verb >> argument >> more;
    if (verb == "plan") {
      PravikProjectOptions options;
      std::memset(&options, 0, sizeof options);
      options.TestBurn = argument == "sim" ? 1 : 0;
      options.EjectAfterBurn = 1;
      run.PlanStart(options, argument == "image" || more == "image");
      trace.push_back("test=" + std::to_string(options.TestBurn) +
                      " eject=" + std::to_string(options.EjectAfterBurn));
    } else if (verb == "refused") {
      run.StartRefused();
    } else if (verb == "accept") {
      run.StartAccepted(std::stoi(argument));
    } else if (verb == "cancel") {
      answer(run.Cancelled());
    } else if (verb == "run") {
      run.RunStarting();
    } else if (verb == "returned") {
      answer(run.StartReturned(std::stoi(argument)));
    } else if (verb == "done") {
      run.BurnDone(argument == "ok"       ? u""
                   : argument == "decode" ? std::u16string(BurnRun::kDecodeFailure)
                                          : u"Write error");
    } else if (verb == "verify") {
      run.StartVerify();
    } else if (verb == "file") {
      run.VerifyFile();
    } else if (verb == "verified") {
      run.VerifyDone(std::stoi(argument));
    } else if (verb == "job") {
      answer(run.JobDone());
    } else if (verb == "yes" || verb == "no") {
      answer(run.BurnNowAnswered(verb == "yes"));
    } else if (verb == "ok" || verb == "cancel-copy") {
      answer(run.NextCopyAnswered(verb == "ok"));
    } else if (verb == "stop") {
      run.Stop();
    } else if (verb == "gone") {
      answer(run.EngineGone());
    } else if (verb == "?stop") {
      trace.push_back(std::string("stop=") + (!run.StopShown()    ? "hidden"
                                              : run.StopEnabled() ? "enabled"
                                                                  : "disabled"));
    } else if (verb == "?close") {
      trace.push_back(std::string("close=") + (run.CanClose() ? "yes" : "no"));
    } else if (verb == "?sim") {
      trace.push_back("sim=" + std::to_string(run.SimulationState()));
    } else if (verb == "?failed") {
      trace.push_back(std::string("failed=") + (run.LastRunFailed() ? "yes" : "no"));
    } else if (verb == "?copies") {
      trace.push_back("copies=" + std::to_string(run.CopiesStarted()));
    } else if (!verb.empty()) {
      ADD_FAILURE() << "unknown step: " << step;
    }
  }
  std::string joined;
  for (const auto& t : trace) joined += (joined.empty() ? "" : ", ") + t;
  return joined;
}

struct Case {
  const char* name;
  const char* script;
  const char* trace;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// One good job: the start answers, then its end comes.
#define GOOD_JOB "run; returned 0; done ok; job; "

const Case kCases[] = {
    {"OneBurnEndsIdle", "plan; accept 1;" GOOD_JOB "?close; ?failed",
     "test=0 eject=1, Idle, close=yes, failed=no"},

    // A job fast enough to end before its start call has answered ends once, when the answer
    // comes: no prompt for a disc that is not wanted, and no Stop left enabled while idle.
    {"AFastJobEndsWhenItsStartHasAnswered",
     "plan; accept 1; run; done ok; job; ?stop; ?close; returned 0; ?stop; ?close",
     "test=0 eject=1, stop=disabled, close=no, Idle, stop=hidden, close=yes"},
    {"AFastJobOfTwoCopiesAsksOnce", "plan; accept 2; run; done ok; job; returned 0; ok;" GOOD_JOB,
     "test=0 eject=1, AskNextCopy, StartNextCopy, Idle"},

    // Three copies give two prompts; a disc missing at a prompt is asked for again; a start
    // that fails for another reason ends the runs, and Cancel does too.
    {"ThreeCopiesGiveTwoPrompts",
     "plan; accept 3;" GOOD_JOB "?copies; ok;" GOOD_JOB "?copies; ok;" GOOD_JOB "?copies",
     "test=0 eject=1, AskNextCopy, copies=1, StartNextCopy, AskNextCopy, copies=2, "
     "StartNextCopy, Idle, copies=0"},
    {"NoMediumAtAPromptAsksAgain",
     "plan; accept 2;" GOOD_JOB "ok; run; returned 23; ?copies; ok;" GOOD_JOB,
     "test=0 eject=1, AskNextCopy, StartNextCopy, AskNextCopy, copies=1, StartNextCopy, Idle"},
    {"AnotherFailureAtAPromptEnds", "plan; accept 3;" GOOD_JOB "ok; run; returned 1; ?close",
     "test=0 eject=1, AskNextCopy, StartNextCopy, Idle, close=yes"},
    {"CancelAtAPromptEnds", "plan; accept 3;" GOOD_JOB "cancel-copy; ?close",
     "test=0 eject=1, AskNextCopy, Idle, close=yes"},
    {"AFirstStartThatFailsEndsEvenWithoutADisc", "plan; accept 3; run; returned 23; ?close",
     "test=0 eject=1, Idle, close=yes"},

    // A failed burn still offers the next copy, and its failure stays shown; a failure to decode
    // the audio or verification errors end the copies; a failed simulation burns nothing.
    {"AFailedBurnStillOffersTheNextCopy",
     "plan; accept 3; run; returned 0; done fail; job; ?failed; ok;" GOOD_JOB "?failed",
     "test=0 eject=1, AskNextCopy, failed=yes, StartNextCopy, AskNextCopy, failed=no"},
    {"AJobWithoutBurnDoneCountsAsFailed",
     "plan; accept 2; run; returned 0; job; ?failed; plan sim; accept 2; run; returned 0; job",
     "test=0 eject=1, AskNextCopy, failed=yes, test=1 eject=0, Idle"},
    {"AFailureToDecodeTheAudioEndsTheCopies",
     "plan; accept 3; run; returned 0; done decode; job; ?failed",
     "test=0 eject=1, Idle, failed=yes"},
    {"VerifyErrorsFailTheRunAndEndTheCopies",
     "plan; accept 3; run; returned 0; done ok; verify; file; verified 2; job; ?failed",
     "test=0 eject=1, Idle, failed=yes"},
    {"AFailedBurnAfterASimulationOffersTheNextCopy",
     "plan sim; accept 2;" GOOD_JOB "yes; plan sim; accept 2; run; returned 0; done fail; job",
     "test=1 eject=0, AskBurnNow, StartAgain, test=0 eject=1, AskNextCopy"},
    {"AGoodVerificationGoesOn", "plan; accept 2; run; returned 0; done ok; verify; verified 0; job",
     "test=0 eject=1, AskNextCopy"},
    {"AFailedSimulationBurnsNothing", "plan sim; accept 3; run; returned 0; done fail; job; ?sim",
     "test=1 eject=0, Idle, sim=0"},

    // Simulation: only onto a disc; the real burn after it asks first, simulates no more and
    // ejects as the pages say; copies follow it.
    {"TheImageRecorderNeverSimulates", "plan sim image; accept 1; ?sim;" GOOD_JOB,
     "test=1 eject=1, sim=0, Idle"},
    {"SimulationThenYesBurnsForReal",
     "plan sim; accept 1; ?sim; run; returned 0; done ok; job; ?close; yes; plan sim; accept 1; "
     "?sim;" GOOD_JOB "?sim",
     "test=1 eject=0, sim=1, AskBurnNow, close=no, StartAgain, test=0 eject=1, sim=2, Idle, sim=0"},
    {"SimulationThenNoBurnsNothing", "plan sim; accept 3;" GOOD_JOB "no; ?close; ?sim",
     "test=1 eject=0, AskBurnNow, Idle, close=yes, sim=0"},
    {"TheSimulationIsNoCopy",
     "plan sim; accept 2;" GOOD_JOB "yes; plan sim; accept 2;" GOOD_JOB "?copies; ok;" GOOD_JOB,
     "test=1 eject=0, AskBurnNow, StartAgain, test=0 eject=1, AskNextCopy, copies=1, "
     "StartNextCopy, Idle"},

    // A start the Other page refuses leaves nothing behind: the next Start with Simulate ticked
    // simulates, also when the refused one was the real burn after a simulation.
    {"ARefusalThenStartStillSimulates", "plan sim; refused; ?sim; ?close; plan sim; accept 1; ?sim",
     "test=1 eject=0, sim=0, close=yes, test=1 eject=0, sim=1"},
    {"ARefusedBurnAfterASimulationSimulatesAgain",
     "plan sim; accept 1;" GOOD_JOB "yes; plan sim; refused; ?close; plan sim; accept 1; ?sim",
     "test=1 eject=0, AskBurnNow, StartAgain, test=0 eject=1, close=yes, test=1 eject=0, sim=1"},

    // Stop: no further copy, unless it stops a verification.
    {"StopEndsTheCopies", "plan; accept 3; run; returned 0; stop; done ok; job",
     "test=0 eject=1, Idle"},
    {"StopDuringAVerificationKeepsTheCopies",
     "plan; accept 2; run; returned 0; done ok; verify; file; stop; verified 0; job",
     "test=0 eject=1, AskNextCopy"},

    // Stop is shown while a run is under way and enabled once its job runs, but not between the
    // start of a verification and its first file; it goes with the verification's end.
    {"StopFollowsTheRun",
     "?stop; plan; accept 1; ?stop; run; ?stop; returned 0; ?stop; done ok; verify; ?stop; file; "
     "?stop; verified 0; ?stop; job; ?stop",
     "stop=hidden, test=0 eject=1, stop=hidden, stop=disabled, stop=enabled, stop=disabled, "
     "stop=enabled, stop=hidden, Idle, stop=hidden"},

    // Closing is refused from the start until the runs are over, prompts included.
    {"CloseIsRefusedWhileBusy",
     "plan; accept 2; ?close; run; returned 0; ?close; done ok; job; ?close; cancel-copy; ?close",
     "test=0 eject=1, close=no, close=no, AskNextCopy, close=no, Idle, close=yes"},
    // An engine that has gone ends the runs: no JobDone will come.
    {"AGoneEngineEndsTheRuns", "plan; accept 2; run; returned 0; ?close; gone; ?close; ?stop",
     "test=0 eject=1, close=no, Idle, close=yes, stop=hidden"},
    {"ACancelledImageChoiceIsIdle", "plan image; accept 1; ?close; cancel; ?close",
     "test=0 eject=1, close=no, Idle, close=yes"},

    // Events of a job this dialog did not start change nothing.
    {"EventsOfAnotherJobAreIgnored", "done fail; verified 3; job; plan; accept 2;" GOOD_JOB,
     "test=0 eject=1, AskNextCopy"},
};

class BurnRunScript : public ::testing::TestWithParam<Case> {};

TEST_P(BurnRunScript, AnswersAsTheRulesSay) {
  EXPECT_EQ(RunScript(GetParam().script), GetParam().trace) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(Cases, BurnRunScript, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
