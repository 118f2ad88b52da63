#pragma once
// CD audio played on the system's default sound output through the audio module, in a ring
// of n buffers: a buffer goes to the output when it is full, and Write waits while the output
// holds all n.
#include <cstdint>
#include <vector>

namespace platform::audio {
struct Player;
}

namespace Projects {

class WaveOutPlayer {
 public:
  // n buffers of `size` bytes. Without a sound output (or the audio library) the player is not
  // open, at once: it never waits for buffers a device would return.
  WaveOutPlayer(uint32_t count, uint32_t size);
  ~WaveOutPlayer();
  WaveOutPlayer(const WaveOutPlayer&) = delete;
  WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

  bool IsOpen() const { return player_ != nullptr; }

  // The bytes taken: every byte given, those left in a partly filled buffer included; fewer
  // when the output failed.
  uint32_t Write(const void* data, uint32_t count);
  // Sends a partly filled buffer, then waits until everything sent has been played.
  bool Flush();
  // Stops the output: what was sent and not yet played is dropped, and so is a partial buffer.
  void Reset();
  // Whole seconds played.
  uint32_t GetPosition() const;

 private:
  bool Send(const uint8_t* data, uint32_t count);

  platform::audio::Player* player_ = nullptr;
  std::vector<uint8_t> buffer_;
  uint32_t fill_ = 0;
};

}  // namespace Projects
