// The completion event of ASPI requests: an eventfd, whose descriptor is the handle that the
// request block carries. Reading it empties its count, which resets the event.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/aspi.h"
#include "platform/clock.h"

namespace platform::aspi {

CompletionEvent::CompletionEvent() : handle_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CompletionEvent::~CompletionEvent() {
  if (Valid()) ::close(handle_);
}

bool CompletionEvent::Wait(std::chrono::milliseconds timeout) {
  if (!Valid()) return false;
  Clock& clock = GetClock();
  return clock.PollUntil(clock.Now() + timeout, [this](Duration slice) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
    pollfd watched{handle_, POLLIN, 0};
    const int ms = static_cast<int>(std::clamp<int64_t>(wait, 0, std::numeric_limits<int>::max()));
    return ::poll(&watched, 1, ms) > 0 && (watched.revents & POLLIN) != 0;
  });
}

void CompletionEvent::Reset() {
  uint64_t count = 0;
  if (Valid()) (void)!::read(handle_, &count, sizeof count);
}

void CompletionEvent::Signal(uint32_t handle) {
  const uint64_t one = 1;
  (void)!::write(static_cast<int>(handle), &one, sizeof one);
}

}  // namespace platform::aspi
