#pragma once
// IReader: every byte that the engine writes to a disc or an image file reaches the write task
// through a reader, a pull-style source of bytes. Readers may wrap other readers; a wrapping
// reader owns the one it wraps. A reader is used by one thread at a time and holds no lock.
#include <cstdint>
#include <span>

class IReader {
 public:
  // Read's answer when the source failed (a stream error).
  static constexpr int64_t kReadError = -1;

  virtual ~IReader() = default;
  // Delivers at most buffer.size() bytes and advances: the number of bytes delivered, 0 once
  // the reader is exhausted, kReadError when the source failed. Readers fill a request
  // completely until their end unless their contract says otherwise.
  virtual int64_t Read(std::span<uint8_t> buffer) = 0;
  // The unit in which the reader thinks of its data; callers ask for whole multiples of it.
  virtual uint32_t GetBlockSize() const = 0;
  // What went wrong with the source, as a result code (VX_CANNOT_OPEN_FILE for a source that
  // could not be opened, VX_UNRECOVERED_READ_ERROR for one that failed or ended early); 0 while all
  // is well. A reader that failed this way still delivers its declared length, as zeros.
  virtual int32_t GetError() const { return 0; }
};
