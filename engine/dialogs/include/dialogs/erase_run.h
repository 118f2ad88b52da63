#pragma once
// One erase of the erase dialog, from the user's start to its end. The engine answers the start
// on the dialog's worker and reports the erase's end (EraseDone) on its own thread, in either
// order: a quick erase can end before its start has been answered. The run is over when both
// are in, or with a start the engine refused. What the end showed stays: it is later news than
// the answer to the start.
#include <cstdint>

namespace dialogs {

class EraseRun {
 public:
  // The user's start: false while a run is on.
  bool Start();
  // The engine's answer to the start; true when it is to be shown: a refusal, which ends the
  // run.
  bool Answered(int32_t result);
  // The engine's EraseDone; true when it is this run's end, to be shown. One that comes while
  // no run of ours is on is someone else's.
  bool Done();

  // The run given up: the engine that ran it has gone (another thread ended it), so its end
  // never comes.
  void Abandon() { state_ = State::Idle; }

  // Between a start and the run's end, when the dialog may not close nor start again.
  bool Busy() const { return state_ != State::Idle; }

 private:
  enum class State { Idle, Starting, Erasing, DoneBeforeAnswer };
  State state_ = State::Idle;
};

}  // namespace dialogs
