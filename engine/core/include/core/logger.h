#pragma once
// The engine log: one per process, kept in memory as UTF-16 and written to a file only when a
// caller asks (SaveLogToFile). Entries below the log's level are dropped. A block groups lines:
// its title carries the time, its lines are indented by one tab per level of nesting, and one
// thread at a time writes a block, so blocks of different threads never interleave.
//
// Lock order: the dispatcher's lock may be held when the log lock is taken, never the
// reverse; code inside a block does not post callback events or store progress.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/format.h"
#include "core/wide_string.h"

class ILogger {
 public:
  virtual ~ILogger() = default;

  virtual void Clear() = 0;
  // Writes everything logged so far to a host file as UTF-16LE without a byte-order mark:
  // VX_OK, VX_CANNOT_OPEN_FILE when the file cannot be created, VX_BAD_REQUEST when not every
  // byte reached it. The log itself stays as it is.
  virtual int32_t SaveToFile(const KWideString& path) = 0;

  // Opens a block when `level` reaches the log's level (true then). The calling thread holds
  // the log until the block is closed by EndBlock with the same level; KLogBlock does both.
  virtual bool BeginBlock(int32_t level, std::u16string_view title) = 0;
  bool BeginBlock(std::u16string_view title) { return BeginBlock(1, title); }
  // Closes the calling thread's innermost open block when it was opened with `level`; nothing
  // otherwise (a block opened below the log's level was never opened).
  virtual void EndBlock(int32_t level) = 0;
  void EndBlock() { EndBlock(1); }

  // One line: outside blocks with the time, inside with the block's indentation.
  virtual void Line(int32_t level, std::u16string_view text) = 0;
  void Line(std::u16string_view text) { Line(1, text); }
  // One line of `head` followed by `text`, put together only when the log keeps it.
  virtual void Line(int32_t level, std::u16string_view head, std::u16string_view text);

  // "name : value", the value as given, as "%f" or as "%i".
  void NameValue(int32_t level, std::u16string_view name, std::u16string_view value);
  void NameValue(int32_t level, std::u16string_view name, double value);
  void NameValue(int32_t level, std::u16string_view name, int32_t value);
  void NameValue(std::u16string_view name, std::u16string_view value) { NameValue(1, name, value); }
  void NameValue(std::u16string_view name, double value) { NameValue(1, name, value); }
  void NameValue(std::u16string_view name, int32_t value) { NameValue(1, name, value); }

  // A line made by the typed formatter; a text that came from outside goes in as an argument,
  // never as the format.
  template <typename... Args>
  void Printf(int32_t level, std::u16string_view format, const Args&... args) {
    if (level >= GetLevel()) Line(level, core::Format(format, args...));
  }
  // (Constrained so that a level of literal 0 is not taken for a null format.)
  template <typename Format, typename... Args>
  requires(
      !std::integral<Format> &&
      std::convertible_to<const Format&, std::u16string_view>) void Printf(const Format& format,
                                                                           const Args&... args) {
    Printf(1, std::u16string_view(format), args...);
  }

  // A block of lines of 16 bytes each, as upper-case hexadecimal digits without separators;
  // the bytes after the last whole group make a shorter last line.
  void HexDump(int32_t level, std::u16string_view title, std::span<const uint8_t> bytes);
  void HexDump(std::u16string_view title, std::span<const uint8_t> bytes) {
    HexDump(1, title, bytes);
  }

  virtual int32_t GetLevel() const = 0;
  virtual void SetLevel(int32_t level) = 0;
};

// A block for the life of the guard, closed however the scope is left.
class KLogBlock {
 public:
  KLogBlock(ILogger& logger, int32_t level, std::u16string_view title)
      : logger_(logger), level_(level), open_(logger.BeginBlock(level, title)) {}
  KLogBlock(ILogger& logger, std::u16string_view title) : KLogBlock(logger, 1, title) {}
  ~KLogBlock() {
    if (open_) logger_.EndBlock(level_);
  }
  KLogBlock(const KLogBlock&) = delete;
  KLogBlock& operator=(const KLogBlock&) = delete;

 private:
  ILogger& logger_;
  const int32_t level_;
  const bool open_;
};

class KLogger final : public ILogger {
 public:
  // The process's log, made on first use; it lives until the library is unloaded, so a later
  // Initialize appends to the same log.
  static KLogger& Instance();

  KLogger() = default;
  KLogger(const KLogger&) = delete;
  KLogger& operator=(const KLogger&) = delete;

  using ILogger::BeginBlock;
  using ILogger::EndBlock;
  using ILogger::Line;

  void Clear() override;
  int32_t SaveToFile(const KWideString& path) override;
  bool BeginBlock(int32_t level, std::u16string_view title) override;
  void EndBlock(int32_t level) override;
  void Line(int32_t level, std::u16string_view text) override;
  void Line(int32_t level, std::u16string_view head, std::u16string_view text) override;
  int32_t GetLevel() const override { return level_.load(std::memory_order_relaxed); }
  void SetLevel(int32_t level) override { level_.store(level, std::memory_order_relaxed); }

  // The block "System information": the kernel, the processors and the memory.
  void WriteSystemInformation();
  // The text logged so far.
  std::u16string Contents() const;

 private:
  // Under lock_: the time or the indentation, the head, the text, and "\r\n".
  void Append(std::u16string_view head, std::u16string_view text = {});

  mutable std::recursive_mutex lock_;
  // The text as UTF-8 (a lone surrogate as the three bytes of its code, so that every unit
  // comes back as it was logged) in chunks that are filled and never moved: a long log takes
  // about half the memory of UTF-16 and grows without copying what it holds.
  std::vector<std::string> chunks_;
  std::string line_;  // the line being added
  // The time of the last line outside a block, and its text.
  int64_t stampTime_ = INT64_MIN;
  std::u16string stamp_;
  // The levels of the open blocks, innermost last; only their owner touches them.
  std::vector<int32_t> blocks_;
  std::atomic<std::thread::id> owner_{};
  std::atomic<int32_t> level_{1};
};

// Formats and writes one line on the process's log.
template <typename... Args>
void KLogPrintf(int32_t level, std::u16string_view format, const Args&... args) {
  KLogger::Instance().Printf(level, format, args...);
}

// The same at level 0: seen only once the log's level has been lowered to 0.
template <typename... Args>
void KLogDebugPrintf(std::u16string_view format, const Args&... args) {
  KLogger::Instance().Printf(0, format, args...);
}
