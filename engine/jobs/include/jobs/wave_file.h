#pragma once
// A RIFF WAVE file of CD audio: the 44-byte header, then the PCM as it comes. The sizes in the
// header are written when the file is finished.
#include <cstdint>
#include <string_view>

#include "core/byte_order.h"
#include "core/file.h"

namespace Projects {

#pragma pack(push, 1)
struct WaveHeader {
  char riff[4];
  Le32 riffSize;  // data size + 36
  char wave[4];
  char fmt[4];
  Le32 fmtSize;    // 16
  Le16 formatTag;  // 1: PCM
  Le16 channels;
  Le32 sampleRate;
  Le32 bytesPerSecond;
  Le16 blockAlign;
  Le16 bitsPerSample;
  char data[4];
  Le32 dataSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveHeader) == 44);

class WaveFile {
 public:
  WaveFile() = default;
  // Finishes a file that was not closed.
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  // `mode` as a C library's: "wb" creates or truncates. A mode without "b" throws KException 0.
  bool Open(const KWideString& path, std::string_view mode);
  // The bytes written: all of them, or 0 when the file refused them. The header goes first.
  uint32_t Write(const void* data, uint32_t count);
  // Writes the sizes into the header and closes: true when all of the file reached the disk.
  // A file that never received data gets no header and stays empty.
  bool Close();

  static WaveHeader MakeHeader(uint32_t dataSize);

 private:
  KFile file_;
  uint32_t written_ = 0;  // header included
  bool headerWritten_ = false;
  bool failed_ = false;
};

}  // namespace Projects
