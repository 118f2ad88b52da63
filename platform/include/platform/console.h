#pragma once
// The console of a program run from a terminal or a script: standard input read as raw bytes
// (a path need not be UTF-8, and nothing past the line asked for is taken), output written and
// flushed at once, and single keys while a long job runs.
#include <optional>
#include <string>
#include <string_view>

namespace platform::console {

bool InputIsTerminal();

// One line of standard input without its line end ("\n", or "\r\n"). Nothing at the end of
// input with no byte read; a last line without a line end is a line. When a terminal ends
// the input (Ctrl+D) a line end is written, so that what follows starts on a line of its own.
std::optional<std::string> ReadLine();

// Writes the bytes to standard output, or to standard error, and flushes. False when they
// could not all be written: the reader of a pipe has gone, or the terminal is gone.
bool Write(std::string_view bytes);
bool WriteError(std::string_view bytes);

// From here on, output whose reader has gone (a pipe into a program that ended) makes Write
// answer false instead of ending the process.
void KeepRunningWhenOutputCloses();

// What a read of the keys found.
struct Keys {
  bool escape = false;      // the Esc key alone, not the start of a cursor key's sequence
  bool endOfInput = false;  // standard input is closed: no key will come
};

// Whether a chunk of bytes that a terminal sent holds the Esc key: a lone ESC ends the chunk
// or comes before another ESC; ESC followed by anything else begins a key's sequence.
bool HoldsEscape(std::string_view chunk);

// What a line read while signals are caught found.
struct Answer {
  std::optional<std::string> line;  // as ReadLine gives it; nothing at the end of input
  bool interrupted = false;         // a caught signal came before the line
};

// While it lives, the signals that would end the program (interrupt, termination, hang-up)
// are caught instead: the first makes InterruptDescriptor readable, a second one restores the
// terminal and ends the program as the signal would. For keys, a terminal on standard input
// hands over each key at once and without echo, and its mode is restored when the watch goes;
// for lines the terminal is left as it is. One at a time per process.
class KeyWatch {
 public:
  enum class Input { Keys, Lines };
  explicit KeyWatch(Input input = Input::Keys);
  ~KeyWatch();
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  // Standard input, to wait on for keys; -1 when it is closed.
  int InputDescriptor() const { return input_; }
  // Readable once a signal was caught.
  int InterruptDescriptor() const { return interruptRead_; }

  // Reads what standard input holds now; call it when InputDescriptor is readable.
  Keys ReadKeys();
  // True once for each caught signal; call it when InterruptDescriptor is readable.
  bool TakeInterrupt();
  // Waits for one line of standard input, or for a caught signal, whichever comes first.
  Answer ReadLine();

 private:
  int input_ = -1;
  int interruptRead_ = -1;
};

}  // namespace platform::console
