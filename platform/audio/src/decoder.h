#pragma once
// One local audio file decoded to CD audio: the file's best audio stream, decoded and
// converted (rate, channels and sample format) to 44,100 Hz stereo 16-bit.
#include <cstdint>
#include <vector>

#include "media.h"

namespace quillmere_audio {

// The named regular file opened for reading, as the decoder opens every file: through the file
// protocol alone and with the demuxers of the suite's audio containers only. Null with *status
// (kNotAFile, kInvalidFormat or kDecodeError) when it cannot be.
InputPtr OpenAudioInput(const char* path, int32_t* status);

class FileDecoder {
 public:
  // Null with *status set when the file cannot be decoded.
  static std::unique_ptr<FileDecoder> Open(const char* path, int32_t* status);

  // As platform::audio::DecoderReadFn.
  int32_t Read(uint8_t* buffer, size_t size, size_t* got);

 private:
  FileDecoder() = default;
  bool Configure(int32_t* status);
  // Appends the next converted frames to pending_; false when nothing more comes.
  bool Produce();
  bool Convert(const AVFrame* frame);

  InputPtr input_;
  CodecPtr codec_;
  ResamplerPtr resampler_;
  PacketPtr packet_;
  FramePtr frame_;
  int stream_ = -1;
  std::vector<uint8_t> pending_;
  size_t pendingStart_ = 0;
  bool inputEnded_ = false;
  bool decoderDrained_ = false;
  bool resamplerDrained_ = false;
  bool failed_ = false;
};

}  // namespace quillmere_audio
