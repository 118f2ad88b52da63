/*
 * Reads lines and keys from standard input, writes to the standard streams, and turns Escape and
 * termination signals into answers a running job can poll. A KeyWatch fills the global `watch`,
 * changes the terminal and installs OnSignal; the handler then reaches the watch through a pipe,
 * which TakeInterrupt and KeyWatch::ReadLine read. Since `watch` is a single object, only one
 * KeyWatch may live at a time.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace platform::console {
namespace {

constexpr char kEscape = '\x1b';
constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the signal handler needs; written before the handlers are installed.
struct WatchState {
  // Holds usable settings only while `terminalChanged` is true.
  termios saved{};
  bool terminalChanged = false;
  int interruptWrite = -1;
  std::atomic<int> caught{0};  // lock-free, so safe in a handler
  struct sigaction previous[std::size(kCaughtSignals)] = {};
};
WatchState watch;
static_assert(std::atomic<int>::is_always_lock_free);

// A write may take only part of the bytes, so the rest is offered again; empty input succeeds
// without a call.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool InputIsOpen() { return ::fcntl(STDIN_FILENO, F_GETFD) != -1; }

// Only async-signal-safe calls: the first signal is handed to the program through the pipe; a
// second one means the user insists, and ends the program as the signal does by default.
void OnSignal(int signal) {
  // The count is shared by the caught signals: a SIGTERM after a SIGINT is already the second.
  if (watch.caught.fetch_add(1) == 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(watch.interruptWrite, &byte, 1);
    return;
  }
  // No destructor runs when the signal ends the process, so the terminal is restored here.
  if (watch.terminalChanged) ::tcsetattr(STDIN_FILENO, TCSANOW, &watch.saved);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

// Reads byte by byte so that nothing after the newline is taken from later readers. Input "ab"
// without a newline gives "ab", an empty line gives "", and only an end before the first byte
// gives nullopt.
std::optional<std::string> ReadLine() {
  std::string line;
  bool any = false;
  for (;;) {
    char byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (InputIsTerminal()) Write("\n");
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    if (byte == '\n') break;
    line.push_back(byte);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool Write(std::string_view bytes) { return WriteAll(STDOUT_FILENO, bytes); }
bool WriteError(std::string_view bytes) { return WriteAll(STDERR_FILENO, bytes); }

// The write then fails with EPIPE, which WriteAll reports.
void KeepRunningWhenOutputCloses() { ::signal(SIGPIPE, SIG_IGN); }

// An Escape key sends a lone escape byte, while arrow keys send it as a prefix: "\x1b[A" is false,
// "\x1b" and "\x1b\x1b" are true.
bool HoldsEscape(std::string_view chunk) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    if (chunk[i] == kEscape && (i + 1 == chunk.size() || chunk[i + 1] == kEscape)) return true;
  }
  return false;
}

KeyWatch::KeyWatch(Input input) {
  if (InputIsOpen()) input_ = STDIN_FILENO;
  int pipe[2] = {-1, -1};
  if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    interruptRead_ = pipe[0];
    watch.interruptWrite = pipe[1];
  }
  watch.caught = 0;
  watch.terminalChanged = false;
  if (input == Input::Keys && input_ >= 0 && InputIsTerminal() &&
      ::tcgetattr(STDIN_FILENO, &watch.saved) == 0) {
    termios keys = watch.saved;
    // ISIG stays set, so Ctrl+C still raises SIGINT.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    watch.terminalChanged = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
  }
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restarts interrupted reads, but poll still returns EINTR, hence the retry in
  // KeyWatch::ReadLine.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kCaughtSignals); ++i) {
    ::sigaction(kCaughtSignals[i], &action, &watch.previous[i]);
  }
}

// The old handlers come back first, so OnSignal cannot run once the pipe is closed.
KeyWatch::~KeyWatch() {
  for (size_t i = 0; i < std::size(kCaughtSignals); ++i) {
    ::sigaction(kCaughtSignals[i], &watch.previous[i], nullptr);
  }
  if (watch.terminalChanged) {
    // Keys typed during the job are dropped: they were meant for the job, not for what follows.
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &watch.saved);
    watch.terminalChanged = false;
  }
  if (interruptRead_ >= 0) ::close(interruptRead_);
  if (watch.interruptWrite >= 0) ::close(watch.interruptWrite);
  watch.interruptWrite = -1;
}

Keys KeyWatch::ReadKeys() {
  Keys keys;
  if (input_ < 0) {
    keys.endOfInput = true;
    return keys;
  }
  char chunk[64];
  ssize_t n;
  do {
    n = ::read(input_, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    keys.endOfInput = true;
    // Later calls then report the end at once, without reading.
    input_ = -1;
    return keys;
  }
  keys.escape = HoldsEscape(std::string_view(chunk, static_cast<size_t>(n)));
  return keys;
}

// OnSignal writes one byte per watch, so this is true at most once; the non-blocking pipe makes it
// return at once otherwise.
bool KeyWatch::TakeInterrupt() {
  char byte = 0;
  return interruptRead_ >= 0 && ::read(interruptRead_, &byte, 1) == 1;
}

Answer KeyWatch::ReadLine() {
  if (input_ < 0) return {};
  for (;;) {
    pollfd waits[] = {{input_, POLLIN, 0}, {interruptRead_, POLLIN, 0}};
    const nfds_t count = interruptRead_ >= 0 ? 2 : 1;
    if (::poll(waits, count, -1) < 0) {
      if (errno == EINTR) continue;
      return {console::ReadLine(), false};
    }
    // Checked before the input, so an interrupt wins over a line that is also waiting.
    if (count == 2 && (waits[1].revents & POLLIN) != 0 && TakeInterrupt()) {
      // What follows starts on a line of its own, as after Enter.
      if (InputIsTerminal()) Write("\n");
      return {std::nullopt, true};
    }
    // Any event counts, also a hang-up, so that ReadLine gets to see the end of input.
    if (waits[0].revents != 0) return {console::ReadLine(), false};
  }
}

}  // namespace platform::console
