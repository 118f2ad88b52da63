#include "player.h"

#include <algorithm>
#include <mutex>

#include "platform/audio.h"

namespace quillmere_audio {
namespace {

using namespace platform::audio;

// The sound library's own messages would go to the terminal; results say what failed.
void Silent(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<SoundOutput> SoundOutput::Open(const char* device, uint32_t bufferFrames,
                                               int32_t* status) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(Silent); });
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting, so that a busy or missing device fails at once; written blocking.
  if (snd_pcm_open(&pcm, device && *device ? device : "default", SND_PCM_STREAM_PLAYBACK,
                   SND_PCM_NONBLOCK) < 0) {
    *status = kNoDevice;
    return nullptr;
  }
  std::unique_ptr<SoundOutput> output(new SoundOutput(pcm));
  const unsigned latency = static_cast<unsigned>(uint64_t{bufferFrames} * 1000000 / kSampleRate);
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels,
                         kSampleRate, 1, latency > 0 ? latency : 100000) < 0) {
    *status = kNoDevice;
    return nullptr;
  }
  *status = kOk;
  return output;
}

SoundOutput::~SoundOutput() {
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

int32_t SoundOutput::Write(const uint8_t* data, size_t size) {
  snd_pcm_uframes_t left = size / kBytesPerFrame;
  while (left > 0) {
    const snd_pcm_sframes_t done = snd_pcm_writei(pcm_, data, left);
    if (done < 0) {
      // An underrun or a suspend is recovered; anything else is a failed output.
      if (snd_pcm_recover(pcm_, static_cast<int>(done), 1) < 0) return kDeviceError;
      continue;
    }
    written_ += static_cast<uint64_t>(done);
    left -= static_cast<snd_pcm_uframes_t>(done);
    data += static_cast<size_t>(done) * kBytesPerFrame;
  }
  return kOk;
}

int32_t SoundOutput::Drain() {
  const int drained = snd_pcm_drain(pcm_);
  // Everything written has been played (or, after a failure, never will be).
  dropped_ += written_;
  written_ = 0;
  snd_pcm_prepare(pcm_);
  return drained < 0 ? kDeviceError : kOk;
}

void SoundOutput::Drop() {
  dropped_ = Position();
  written_ = 0;
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
}

uint64_t SoundOutput::Position() {
  // Frames still queued: what the output says it holds, before it has started too (an output
  // that takes data as it comes may never start); none after it ran dry.
  uint64_t still = 0;
  switch (snd_pcm_state(pcm_)) {
    case SND_PCM_STATE_PREPARED:
    case SND_PCM_STATE_RUNNING:
    case SND_PCM_STATE_DRAINING: {
      snd_pcm_sframes_t queued = 0;
      if (snd_pcm_delay(pcm_, &queued) == 0 && queued > 0) still = static_cast<uint64_t>(queued);
      break;
    }
    default:
      break;
  }
  return dropped_ + written_ - std::min(still, written_);
}

}  // namespace quillmere_audio
