#include "dialogs/erase_run.h"

#include "vxdata.h"

namespace dialogs {

bool EraseRun::Start() {
  if (state_ != State::Idle) return false;
  state_ = State::Starting;
  return true;
}

bool EraseRun::Answered(int32_t result) {
  switch (state_) {
    case State::Starting:
      state_ = result == VX_OK ? State::Erasing : State::Idle;
      return result != VX_OK;
    case State::DoneBeforeAnswer:
      state_ = State::Idle;
      return false;
    case State::Idle:
    case State::Erasing:
      break;
  }
  return false;
}

bool EraseRun::Done() {
  switch (state_) {
    case State::Starting:
      state_ = State::DoneBeforeAnswer;
      return true;
    case State::Erasing:
      state_ = State::Idle;
      return true;
    case State::Idle:
    case State::DoneBeforeAnswer:
      break;
  }
  return false;
}

}  // namespace dialogs
