/*
 * Writes a WAVE file whose sizes are known only at the end. The first Write puts out a header with
 * zero sizes, each Write adds its data to the byte count, and Close goes back to the start and
 * overwrites the header with the real sizes. A failed write is remembered until the next Open:
 * later writes return 0, and Close leaves the header as it is and answers false.
 */
#include "jobs/wave_file.h"

#include <cstring>

#include "core/exception.h"

namespace Projects {
namespace {

constexpr uint32_t kHeaderSize = sizeof(WaveHeader);

// The first match wins: "wb+" creates, "ab" appends, "rb+" opens for reading and writing.
KFile::Mode ModeOf(std::string_view mode) {
  if (mode.find('w') != std::string_view::npos) return KFile::Mode::Create;
  if (mode.find('a') != std::string_view::npos) return KFile::Mode::Append;
  if (mode.find('+') != std::string_view::npos) return KFile::Mode::ReadWrite;
  return KFile::Mode::Read;
}

}  // namespace

WaveHeader WaveFile::MakeHeader(uint32_t dataSize) {
  WaveHeader header{};
  std::memcpy(header.riff, "RIFF", 4);
  // RIFF leaves its own tag and size field out of the count: 44 header bytes less 8 make 36.
  header.riffSize = dataSize + 36;
  std::memcpy(header.wave, "WAVE", 4);
  std::memcpy(header.fmt, "fmt ", 4);
  header.fmtSize = 16;
  header.formatTag = 1;
  header.channels = 2;
  header.sampleRate = 44100;
  header.bytesPerSecond = 176400;
  header.blockAlign = 4;
  header.bitsPerSample = 16;
  std::memcpy(header.data, "data", 4);
  header.dataSize = dataSize;
  return header;
}

WaveFile::~WaveFile() { Close(); }

bool WaveFile::Open(const KWideString& path, std::string_view mode) {
  if (mode.find('b') == std::string_view::npos)
    throw KException(0, u"Opening WAVE file is allowed in binary mode only.");
  written_ = 0;
  headerWritten_ = false;
  failed_ = false;
  return file_.Open(path, ModeOf(mode));
}

uint32_t WaveFile::Write(const void* data, uint32_t count) {
  if (!file_.IsOpen() || failed_) return 0;
  if (!headerWritten_) {
    // Sizes of 0 until the file is finished.
    WaveHeader header = MakeHeader(0);
    header.riffSize = 0;
    headerWritten_ = true;
    // The header is counted too, which is why Close subtracts it again.
    written_ = kHeaderSize;
    if (!file_.Write({reinterpret_cast<const uint8_t*>(&header), sizeof header})) {
      failed_ = true;
      return 0;
    }
  }
  if (!file_.Write({static_cast<const uint8_t*>(data), count})) {
    failed_ = true;
    return 0;
  }
  written_ += count;
  return count;
}

bool WaveFile::Close() {
  if (!file_.IsOpen()) return !failed_;
  if (headerWritten_ && !failed_) {
    const WaveHeader header = MakeHeader(written_ - kHeaderSize);
    failed_ =
        !file_.Rewind() || !file_.Write({reinterpret_cast<const uint8_t*>(&header), sizeof header});
  }
  headerWritten_ = false;
  const bool closed = file_.Close();
  return closed && !failed_;
}

}  // namespace Projects
