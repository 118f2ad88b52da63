#pragma once
// What the audio compilations ask of the engine's audio decoder (jobs/audio_decoder.h): whether
// it is there, how many frames a file decodes to, and the file's PCM (44,100 Hz, two channels,
// 16-bit little-endian, four bytes a frame), with the end of a stream told apart from a
// failure.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/wide_string.h"

class CallBacks;

namespace Projects::audio {

inline constexpr uint32_t kFrameBytes = 4;
inline constexpr uint32_t kSectorBytes = 2352;
inline constexpr uint32_t kFramesPerSector = kSectorBytes / kFrameBytes;  // 588
inline constexpr uint32_t kSampleRate = 44100;

// The decoder can be used (VX_AUDIO_LIBRARY_MISSING otherwise).
bool IsLibraryLoaded();
// The PCM frames the file decodes to; none when the file cannot be measured.
std::optional<uint64_t> MeasureFrames(const KWideString& path);
// Ends a file's playback, if one plays.
void StopPlayback();

// A file's PCM, read from its start.
class PcmStream {
 public:
  enum class Status { Data, End, Failed };
  virtual ~PcmStream() = default;
  // Fills `buffer` from the front; `got` bytes came. Data: more may follow; End: the stream
  // ended normally; Failed: decoding broke off.
  virtual Status Read(std::span<uint8_t> buffer, size_t& got) = 0;
};

// Null when the file cannot be opened for decoding.
std::unique_ptr<PcmStream> OpenPcm(const KWideString& path, CallBacks& callbacks);

}  // namespace Projects::audio
