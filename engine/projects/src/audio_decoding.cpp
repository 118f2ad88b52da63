// The audio decoding of the compilations: uncompressed CD-format WAVE files, read directly.
#include "audio_decoding.h"

#include <array>
#include <cstring>

#include "core/byte_order.h"
#include "core/file.h"

namespace Projects::audio {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kBitsPerSample = 16;

struct ChunkHeader {
  std::array<char, 4> id;
  Le32 size;
};
static_assert(sizeof(ChunkHeader) == 8);

// The start and length of the data chunk of a 44,100 Hz stereo 16-bit PCM WAVE file.
struct WaveData {
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

template <typename T>
bool ReadRecord(KFile& file, T& record) {
  const auto got = file.Read(std::span(reinterpret_cast<uint8_t*>(&record), sizeof record));
  return got && *got == sizeof record;
}

std::optional<WaveData> FindWaveData(KFile& file) {
  struct {
    std::array<char, 4> riff;
    Le32 size;
    std::array<char, 4> wave;
  } head{};
  if (!ReadRecord(file, head)) return std::nullopt;
  if (std::memcmp(head.riff.data(), "RIFF", 4) != 0 || std::memcmp(head.wave.data(), "WAVE", 4)) {
    return std::nullopt;
  }
  bool formatSeen = false;
  const uint64_t fileSize = file.GetSize();
  for (;;) {
    ChunkHeader chunk{};
    if (!ReadRecord(file, chunk)) return std::nullopt;
    const uint64_t size = chunk.size;
    const auto at = file.Tell();
    if (!at) return std::nullopt;
    if (std::memcmp(chunk.id.data(), "fmt ", 4) == 0) {
      struct {
        Le16 format;
        Le16 channels;
        Le32 rate;
        Le32 byteRate;
        Le16 blockAlign;
        Le16 bits;
      } fmt{};
      if (size < sizeof fmt || !ReadRecord(file, fmt)) return std::nullopt;
      if (fmt.format != kPcmFormat || fmt.channels != 2 || fmt.rate != kSampleRate ||
          fmt.bits != kBitsPerSample) {
        return std::nullopt;
      }
      formatSeen = true;
    } else if (std::memcmp(chunk.id.data(), "data", 4) == 0) {
      if (!formatSeen) return std::nullopt;
      // A data chunk that claims more than the file holds is taken as far as it goes.
      const uint64_t bytes = std::min(size, fileSize - *at);
      return WaveData{*at, bytes / kFrameBytes * kFrameBytes};
    }
    // Chunks are padded to even lengths.
    if (!file.Seek(static_cast<int64_t>(*at + size + (size & 1)), SeekOrigin::Begin)) {
      return std::nullopt;
    }
  }
}

class WaveStream final : public PcmStream {
 public:
  WaveStream(KFile file, WaveData data) : file_(std::move(file)), left_(data.bytes) {}

  Status Read(std::span<uint8_t> buffer, size_t& got) override {
    got = 0;
    if (left_ == 0) return Status::End;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), left_));
    const auto read = file_.Read(buffer.first(want));
    if (!read) return Status::Failed;
    got = *read;
    left_ -= got;
    if (got < want) return Status::Failed;  // the file is shorter than its header says
    return Status::Data;
  }

 private:
  KFile file_;
  uint64_t left_;
};

}  // namespace

bool IsLibraryLoaded() { return true; }

std::optional<uint64_t> MeasureFrames(const KWideString& path) {
  KFile file(path, KFile::Mode::Read);
  if (!file.IsOpen()) return std::nullopt;
  const auto data = FindWaveData(file);
  if (!data) return std::nullopt;
  return data->bytes / kFrameBytes;
}

void StopPlayback() {}

std::unique_ptr<PcmStream> OpenPcm(const KWideString& path, CallBacks&) {
  KFile file(path, KFile::Mode::Read);
  if (!file.IsOpen()) return nullptr;
  const auto data = FindWaveData(file);
  if (!data || !file.Seek(static_cast<int64_t>(data->offset), SeekOrigin::Begin)) return nullptr;
  return std::make_unique<WaveStream>(std::move(file), *data);
}

}  // namespace Projects::audio
