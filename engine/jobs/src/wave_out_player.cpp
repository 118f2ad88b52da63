/*
 * Gathers sound data into blocks of a fixed size and hands each full block to the audio library's
 * player. Write fills the buffer and sends it when full, Flush sends the rest and waits for the
 * player to drain, and Reset forgets what is buffered. Without a player, Write takes nothing and
 * Flush answers false.
 */
#include "jobs/wave_out_player.h"

#include <algorithm>
#include <cstring>

#include "jobs/audio_library.h"

namespace Projects {

namespace audio = platform::audio;

WaveOutPlayer::WaveOutPlayer(uint32_t count, uint32_t size) : buffer_(size) {
  const gBassLib::Library& library = gBassLib::GetLibrary();
  if (!library.loaded || count == 0 || size < audio::kBytesPerFrame) return;
  int32_t status = audio::kOk;
  // The size is asked for in frames: at 4 bytes a frame, 8 blocks of 4096 bytes make 8192.
  player_ = library.playerOpen("default", count * (size / audio::kBytesPerFrame), &status);
}

WaveOutPlayer::~WaveOutPlayer() {
  if (player_) gBassLib::GetLibrary().playerClose(player_);
}

bool WaveOutPlayer::Send(const uint8_t* data, uint32_t count) {
  return gBassLib::GetLibrary().playerWrite(player_, data, count) == audio::kOk;
}

uint32_t WaveOutPlayer::Write(const void* data, uint32_t count) {
  if (!player_) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t taken = 0;
  while (taken < count) {
    const uint32_t part =
        std::min<uint32_t>(count - taken, static_cast<uint32_t>(buffer_.size()) - fill_);
    std::memcpy(buffer_.data() + fill_, bytes + taken, part);
    fill_ += part;
    if (fill_ == buffer_.size()) {
      fill_ = 0;
      // A refused block is dropped, as fill_ is already 0; its last part is not counted as taken.
      if (!Send(buffer_.data(), static_cast<uint32_t>(buffer_.size()))) return taken;
    }
    taken += part;
  }
  return taken;
}

bool WaveOutPlayer::Flush() {
  if (!player_) return false;
  // Bytes of an incomplete last frame are left out.
  const uint32_t whole = fill_ / audio::kBytesPerFrame * audio::kBytesPerFrame;
  fill_ = 0;
  if (whole > 0 && !Send(buffer_.data(), whole)) return false;
  return gBassLib::GetLibrary().playerDrain(player_) == audio::kOk;
}

void WaveOutPlayer::Reset() {
  fill_ = 0;
  if (player_) gBassLib::GetLibrary().playerDrop(player_);
}

uint32_t WaveOutPlayer::GetPosition() const {
  if (!player_) return 0;
  return static_cast<uint32_t>(gBassLib::GetLibrary().playerPosition(player_) / audio::kSampleRate);
}

}  // namespace Projects
