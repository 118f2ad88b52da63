#pragma once
// CD audio (44,100 Hz, 16-bit, stereo PCM) encoded into MP3, AAC, Ogg Vorbis, Opus or FLAC
// files through the audio module. Tags are the file's metadata, stored as they stand: a text
// from CD-Text or an online database can hold any character without changing what the
// encoder is asked to do.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/wide_string.h"

namespace platform::audio {
struct Encoder;
}

namespace Projects {

enum class AudioEncoderKind : uint8_t { MP3 = 0, AAC = 1, OGG = 2, OPUS = 3, FLAC = 4 };
enum class AudioBitRateMode : uint8_t { Variable = 0, Constant = 1, Average = 2 };

// The first 18 bytes of the grabbing record, as they stand there.
#pragma pack(push, 1)
struct AudioEncoderSettings {
  int32_t bitRate;      // kbit/s, constant and average modes
  int32_t minBitRate;   // kbit/s, variable mode
  int32_t maxBitRate;   // kbit/s, variable mode
  int32_t quality;      // quality, compression level or complexity
  uint8_t bitRateMode;  // AudioBitRateMode
  uint8_t encoderKind;  // AudioEncoderKind
};
#pragma pack(pop)
static_assert(sizeof(AudioEncoderSettings) == 18);

// Nine texts, counted 1 to 9; the encoder uses 2 (artist), 4 (title), 6 (comment), 8 (genre)
// and 9 (year).
struct AudioEncoderTags {
  std::array<KWideString, 9> texts;
  KWideString& operator[](int number) { return texts.at(static_cast<size_t>(number - 1)); }
  const KWideString& operator[](int number) const {
    return texts.at(static_cast<size_t>(number - 1));
  }
};

class AudioEncoder {
 public:
  AudioEncoder(const AudioEncoderSettings& settings, AudioEncoderTags tags);
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // The audio library is there (bound on first use).
  static bool IsAvailable();

  // Creates the output file (a host path) and starts the encoder: true when it started.
  bool Start(const KWideString& path);
  // 0, or a code of the audio library (platform::audio::Status) when the data was refused.
  int32_t Write(const void* data, uint32_t count);
  // Finishes the file: true only when the encoder drained and all of the file was written.
  // An encoder that never started finishes nothing and fails.
  bool Stop();

  // The metadata the encoder stores: the container's keys and the texts, in UTF-8.
  struct Tag {
    const char* key;
    std::string value;
  };
  static std::vector<Tag> TagsFor(const AudioEncoderSettings& settings,
                                  const AudioEncoderTags& tags);

 private:
  AudioEncoderSettings settings_;
  AudioEncoderTags tags_;
  platform::audio::Encoder* encoder_ = nullptr;
};

}  // namespace Projects
