#pragma once
// CD audio played on a sound output of the system's sound library.
#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>

namespace quillmere_audio {

class SoundOutput {
 public:
  static std::unique_ptr<SoundOutput> Open(const char* device, uint32_t bufferFrames,
                                           int32_t* status);
  ~SoundOutput();

  int32_t Write(const uint8_t* data, size_t size);
  int32_t Drain();
  void Drop();
  uint64_t Position();

 private:
  explicit SoundOutput(snd_pcm_t* pcm) : pcm_(pcm) {}

  snd_pcm_t* pcm_;
  uint64_t written_ = 0;  // frames handed to the output since the last drop
  uint64_t dropped_ = 0;  // frames played before the last drop
};

}  // namespace quillmere_audio
