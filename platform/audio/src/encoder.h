#pragma once
// One output file encoded from CD audio, in the format and rate mode asked for.
#include <cstdint>
#include <string>

#include "media.h"

namespace quillmere_audio {

class FileEncoder {
 public:
  static std::unique_ptr<FileEncoder> Open(const char* path,
                                           const platform::audio::EncoderSettings& settings,
                                           const platform::audio::Tag* tags, size_t tagCount,
                                           int32_t* status);
  ~FileEncoder();

  int32_t Write(const uint8_t* data, size_t size);
  int32_t Finish();

 private:
  FileEncoder() = default;
  int32_t Start(const char* path, const platform::audio::EncoderSettings& settings,
                const platform::audio::Tag* tags, size_t tagCount);
  // Converts frames of CD audio (null: what the resampler still holds) into the queue.
  bool Queue(const uint8_t* data, int frames);
  // Encodes whole codec frames from the queue; with `all` also the last, shorter one.
  int32_t EncodeQueued(bool all);
  int32_t Send(AVFrame* frame);

  AVFormatContext* output_ = nullptr;
  CodecPtr codec_;
  ResamplerPtr resampler_;
  FifoPtr queue_;
  FramePtr frame_;
  PacketPtr packet_;
  AVStream* stream_ = nullptr;
  int64_t nextPts_ = 0;
  bool headerWritten_ = false;
  bool finished_ = false;
  int32_t failure_ = platform::audio::kOk;
};

}  // namespace quillmere_audio
