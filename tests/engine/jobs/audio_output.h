#pragma once
// A private sound configuration for the test's process: the default output is either a file
// that captures every frame played (behind an output that takes data as fast as it comes), or
// a device that does not exist.
#include <cstdlib>
#include <fstream>
#include <string>

#include "audio_fixture.h"

namespace audiotest {

class SoundConfig {
 public:
  // Captures into `capture`; with an empty path there is no sound device at all.
  explicit SoundConfig(const fs::path& folder, const fs::path& capture = {}) {
    // A new file each time: the sound library reads a configuration again only when the list
    // of its files changes.
    static int counter = 0;
    const fs::path config = folder / ("asound-" + std::to_string(counter++) + ".conf");
    std::ofstream out(config);
    if (capture.empty()) {
      out << "pcm.!default { type hw card 99 device 0 }\n";
    } else {
      out << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" << capture.string()
          << "\"\n  format \"raw\"\n}\n";
    }
    out.close();
    const char* old = std::getenv("ALSA_CONFIG_PATH");
    if (old) previous_ = old;
    hadPrevious_ = old != nullptr;
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  }
  ~SoundConfig() {
    if (hadPrevious_)
      ::setenv("ALSA_CONFIG_PATH", previous_.c_str(), 1);
    else
      ::unsetenv("ALSA_CONFIG_PATH");
  }

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace audiotest
