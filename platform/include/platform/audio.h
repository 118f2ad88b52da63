#pragma once
// The audio module: decoding, encoding and playback of CD audio over the system's media and
// sound libraries. The engine loads it at run time (kModule) and binds every entry point below
// by name, so that the engine itself never links those libraries and a missing module or entry
// point is an audio library that is not there.
//
// PCM crosses this interface as CD audio only: 44,100 Hz, two channels, 16-bit signed
// little-endian samples, interleaved (four bytes a frame). Texts are UTF-8; paths are host
// paths.
#include <cstddef>
#include <cstdint>

namespace platform::audio {

inline constexpr const char* kModule = "libquillmere_audio.so";
inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBytesPerFrame = 4;

enum Status : int32_t {
  kOk = 0,
  kEnd = 1,            // the decoded stream has ended
  kNotAFile = 2,       // the path names no regular file
  kInvalidFormat = 3,  // no audio that the module decodes, or settings an encoder refuses
  kDecodeError = 4,    // the file broke off or could not be read any further
  kWriteError = 5,     // the output file could not be created or written
  kEncoderError = 6,   // the encoder failed
  kNoDevice = 7,       // no sound output could be opened
  kDeviceError = 8,    // the sound output failed
};

struct Decoder;
struct Encoder;
struct Player;

enum class EncoderKind : int32_t { Mp3 = 0, Aac = 1, Vorbis = 2, Opus = 3, Flac = 4 };
enum class BitRateMode : int32_t { Variable = 0, Constant = 1, Average = 2 };

// What an encoder is asked for. Rates are kbit/s. A mode other than the three known ones
// leaves the encoder at its defaults.
struct EncoderSettings {
  int32_t kind = 0;  // EncoderKind
  int32_t mode = 0;  // BitRateMode
  int32_t bitRate = 0;
  int32_t minBitRate = 0;
  int32_t maxBitRate = 0;
  int32_t quality = 0;  // quality, compression level or complexity, by kind
};

// One metadata entry of an encoded file, stored as the container's tag of that key.
struct Tag {
  const char* key;
  const char* value;
};

extern "C" {
// Opens the named local file for decoding; null with *status on failure. Nothing but that file
// is ever opened: no URL, no protocol other than a plain file, no playlist.
using DecoderOpenFn = Decoder* (*)(const char* path, int32_t* status);
// Fills `buffer` with up to `size` bytes of PCM, fewer only at the end of the stream. kOk with
// *got > 0; kEnd once nothing is left; an error when decoding broke off (*got then holds what
// came before it, possibly nothing).
using DecoderReadFn = int32_t (*)(Decoder* decoder, uint8_t* buffer, size_t size, size_t* got);
using DecoderCloseFn = void (*)(Decoder* decoder);
// The exact number of PCM frames the file decodes to; needs no sound device.
using MeasureFn = int32_t (*)(const char* path, uint64_t* frames);
// 1 when the named part is built in: a codec ("flac", "ape", "ac3", "alac", "wavpack",
// "wmav2"), "resampler" or "tags"; else 0.
using HasPartFn = int32_t (*)(const char* name);
// The "artist" and "title" tags of the named local file, as its container gives them (the INFO
// list of a WAVE file, ID3, Vorbis comments, MPEG-4 items, ASF attributes, APE tags), opened
// exactly as the decoder opens files: the plain file only, through the file protocol and the
// decoder's list of containers. Each text is UTF-8, cut at a whole character to fit its buffer
// of `artistSize` or `titleSize` bytes with its terminator, and empty where the file has no such
// tag. kOk, or the decoder's kNotAFile or kInvalidFormat (both texts then empty).
using ReadTagsFn = int32_t (*)(const char* path, char* artist, size_t artistSize, char* title,
                               size_t titleSize);

// Creates the output file and starts an encoder; null with *status on failure.
using EncoderOpenFn = Encoder* (*)(const char* path, const EncoderSettings* settings,
                                   const Tag* tags, size_t tagCount, int32_t* status);
// Encodes whole frames of PCM (a size that is a multiple of four).
using EncoderWriteFn = int32_t (*)(Encoder* encoder, const uint8_t* data, size_t size);
// Drains the encoder, writes the file's end and closes it: kOk only when all of it was written.
using EncoderFinishFn = int32_t (*)(Encoder* encoder);
// Frees the encoder; an encoder that was not finished leaves its file incomplete.
using EncoderCloseFn = void (*)(Encoder* encoder);

// Opens the sound output ("default" is the system's); fails at once when there is none, or
// when it is busy. `bufferFrames` is the latency the output is asked to keep queued.
using PlayerOpenFn = Player* (*)(const char* device, uint32_t bufferFrames, int32_t* status);
// Queues whole frames, waiting while the output is full.
using PlayerWriteFn = int32_t (*)(Player* player, const uint8_t* data, size_t size);
// Waits until everything queued has been played.
using PlayerDrainFn = int32_t (*)(Player* player);
// Drops what is queued; the output takes new data afterwards.
using PlayerDropFn = void (*)(Player* player);
// Frames played so far: written minus still queued.
using PlayerPositionFn = uint64_t (*)(Player* player);
using PlayerCloseFn = void (*)(Player* player);
}

inline constexpr const char* kDecoderOpen = "QuillmereAudioDecoderOpen";
inline constexpr const char* kDecoderRead = "QuillmereAudioDecoderRead";
inline constexpr const char* kDecoderClose = "QuillmereAudioDecoderClose";
inline constexpr const char* kMeasure = "QuillmereAudioMeasure";
inline constexpr const char* kHasPart = "QuillmereAudioHasPart";
inline constexpr const char* kReadTags = "QuillmereAudioReadTags";
inline constexpr const char* kEncoderOpen = "QuillmereAudioEncoderOpen";
inline constexpr const char* kEncoderWrite = "QuillmereAudioEncoderWrite";
inline constexpr const char* kEncoderFinish = "QuillmereAudioEncoderFinish";
inline constexpr const char* kEncoderClose = "QuillmereAudioEncoderClose";
inline constexpr const char* kPlayerOpen = "QuillmereAudioPlayerOpen";
inline constexpr const char* kPlayerWrite = "QuillmereAudioPlayerWrite";
inline constexpr const char* kPlayerDrain = "QuillmereAudioPlayerDrain";
inline constexpr const char* kPlayerDrop = "QuillmereAudioPlayerDrop";
inline constexpr const char* kPlayerPosition = "QuillmereAudioPlayerPosition";
inline constexpr const char* kPlayerClose = "QuillmereAudioPlayerClose";

}  // namespace platform::audio
